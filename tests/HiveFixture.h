#pragma once

#include "platform/registry/Registry.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

// A registry hive of the test's own in a temporary folder, read in place of
// the installed one while the fixture lives.
class HiveFixture
{
public:
    HiveFixture() { Registry::setHivePath(path()); }
    ~HiveFixture() { Registry::setHivePath({}); }
    HiveFixture(const HiveFixture &) = delete;
    HiveFixture &operator=(const HiveFixture &) = delete;

    QString path() const { return m_dir.filePath(QStringLiteral("HKEY_LOCAL_MACHINE.reg")); }

    bool write(const QByteArray &bytes) const
    {
        QFile file(path());
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

    // An 8-bit export, as the build writes it.
    static QByteArray regedit4(const QString &body) { return QStringLiteral("REGEDIT4\r\n\r\n%1").arg(body).toUtf8(); }

    // A Unicode export, as the Windows registry editor writes it.
    static QByteArray unicode(const QString &body)
    {
        QStringEncoder encoder(QStringEncoder::Utf16LE);
        const QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n%1").arg(body);
        return QByteArray("\xFF\xFE") + QByteArray(encoder.encode(text));
    }

private:
    QTemporaryDir m_dir;
};
