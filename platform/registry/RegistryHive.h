#pragma once

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <optional>

struct RegistryValue
{
    quint32 type = 0;
    QByteArray data;
};

// One registry root's keys and values, read from a registry export file
// ("REGEDIT4" or "Windows Registry Editor Version 5.00", in UTF-16LE with a
// byte order mark or in an 8-bit encoding). Key and value names are compared
// without regard to case. Whatever part of the file cannot be read is simply
// missing: a hive is never refused as a whole unless its header is wrong.
class RegistryHive
{
public:
    // rootName is the root key that the file's sections must begin with, such
    // as "HKEY_LOCAL_MACHINE"; sections for other roots are passed over.
    static RegistryHive fromBytes(const QByteArray &bytes, const QString &rootName);

    // path is below the root, its parts joined by '\'; "" is the root itself.
    bool hasKey(const QString &path) const;
    // name "" is the key's default value.
    std::optional<RegistryValue> value(const QString &path, const QString &name) const;

    int keyCount() const { return int(m_keys.size()); }

private:
    using Values = QHash<QString, RegistryValue>;

    void addKey(const QString &foldedPath);
    void removeKey(const QString &foldedPath);

    // Keys sorted by their folded path, so that a key's subkeys follow it.
    QMap<QString, Values> m_keys;

    friend class RegistryHiveReader;
};
