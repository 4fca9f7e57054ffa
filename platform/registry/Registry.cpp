/*
 * Provides read-only registry calls over a hive file. HKEY_LOCAL_MACHINE is resolved by loading
 * the file afresh each time. RegOpenKeyExA records each opened subkey in a process-wide table that
 * maps a new handle to the loaded hive and the key's path; RegQueryValueExA reads values through
 * such a record, and RegCloseKey removes it. A handle therefore keeps the hive it was opened on,
 * even if the file changes later, until it is closed.
 */
#include "platform/registry/Registry.h"

#include "platform/registry/RegistryHive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <cstring>
#include <memory>

#ifndef VELLUMARK_REGISTRY_DIR
#define VELLUMARK_REGISTRY_DIR "../share/vellumark/registry"
#endif

namespace Registry {

namespace {

constexpr DWORD DELETE_RIGHT = 0x00010000;
constexpr DWORD WRITE_DAC = 0x00040000;
constexpr DWORD WRITE_OWNER = 0x00080000;
// Any of these bits in samDesired makes RegOpenKeyExA refuse the key. KEY_READ holds none of them;
// KEY_READ_WRITE does.
constexpr DWORD WriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE_RIGHT | WRITE_DAC
    | WRITE_OWNER;

const QString RootName = QStringLiteral("HKEY_LOCAL_MACHINE");

struct OpenKey
{
    std::shared_ptr<const RegistryHive> hive;
    QString path;
};

// Function-local statics, so the handle table and the path override exist on first use whatever
// the order of static initialization.
QHash<HKEY, OpenKey> &openKeys()
{
    static QHash<HKEY, OpenKey> keys;
    return keys;
}

QString &hivePathOverride()
{
    static QString path;
    return path;
}

// A hive that is not there is an empty registry; one that is there but
// cannot be read is one we may not look into.
LONG loadHive(std::shared_ptr<const RegistryHive> &hive)
{
    QFile file(hivePath());
    if (!file.exists()) {
        // A missing file still gives a hive, parsed from no bytes, in which every lookup finds
        // nothing.
        hive = std::make_shared<const RegistryHive>(RegistryHive::fromBytes({}, RootName));
        return ERROR_SUCCESS;
    }
    if (!file.open(QIODevice::ReadOnly))
        return ERROR_ACCESS_DENIED;
    hive = std::make_shared<const RegistryHive>(RegistryHive::fromBytes(file.readAll(), RootName));
    return ERROR_SUCCESS;
}

// What a handle stands for: the predefined root, read afresh, or a key opened
// earlier, which keeps the hive as it was when it was opened.
LONG resolve(HKEY hKey, OpenKey &key)
{
    if (hKey == HKEY_LOCAL_MACHINE) {
        key.path.clear();
        return loadHive(key.hive);
    }
    const auto it = openKeys().constFind(hKey);
    if (it == openKeys().cend())
        return ERROR_INVALID_HANDLE;
    key = *it;
    return ERROR_SUCCESS;
}

// Returns the full path of subKey under base; null or "" gives base itself. One trailing backslash
// is dropped, but a doubled or leading backslash leaves an empty part and gives nullopt.
std::optional<QString> joinPath(const QString &base, const char *subKey)
{
    QString sub = subKey ? QString::fromLocal8Bit(subKey) : QString();
    if (sub.endsWith(u'\\'))
        sub.chop(1);
    if (sub.isEmpty())
        return base;
    for (const QString &part : sub.split(u'\\')) {
        if (part.isEmpty())
            return std::nullopt;
    }
    return base.isEmpty() ? sub : base + u'\\' + sub;
}

HKEY newHandle()
{
    // Small multiples of four, like the system's own handles, and never one
    // of the predefined roots, which are negative.
    static HKEY next = 0x100;
    do {
        // Stepping by four from 0x100 and wrapping before 0x7FFFFF00 keeps handles positive in the
        // signed HKEY, while the predefined root is negative; the loop skips any value still open.
        next = next >= 0x7FFFFF00 ? 0x100 : next + 4;
    } while (openKeys().contains(next));
    return next;
}

} // namespace

LONG RegOpenKeyExA(HKEY hKey, const char *lpSubKey, DWORD ulOptions, DWORD samDesired, HKEY *phkResult)
{
    if (!phkResult)
        return ERROR_INVALID_PARAMETER;
    *phkResult = 0;
    if (ulOptions != 0)
        return ERROR_INVALID_PARAMETER;
    OpenKey parent;
    if (const LONG result = resolve(hKey, parent); result != ERROR_SUCCESS)
        return result;
    const std::optional<QString> path = joinPath(parent.path, lpSubKey);
    if (!path || !parent.hive->hasKey(*path))
        return ERROR_FILE_NOT_FOUND;
    // Existence is checked before rights, so a missing key reports not found even when write
    // rights were asked for.
    if (samDesired & WriteRights)
        return ERROR_ACCESS_DENIED;
    const HKEY handle = newHandle();
    openKeys().insert(handle, OpenKey{parent.hive, *path});
    *phkResult = handle;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY hKey, const char *lpValueName, DWORD *lpReserved, DWORD *lpType, BYTE *lpData,
                      DWORD *lpcbData)
{
    if (lpReserved || (lpData && !lpcbData))
        return ERROR_INVALID_PARAMETER;
    OpenKey key;
    if (const LONG result = resolve(hKey, key); result != ERROR_SUCCESS)
        return result;
    const QString name = lpValueName ? QString::fromLocal8Bit(lpValueName) : QString();
    const std::optional<RegistryValue> value = key.hive->value(key.path, name);
    if (!value)
        return ERROR_FILE_NOT_FOUND;
    if (lpType)
        *lpType = value->type;
    if (!lpcbData)
        return ERROR_SUCCESS;
    const DWORD size = DWORD(value->data.size());
    // For example, a 10-byte value with *lpcbData set to 8 gives ERROR_MORE_DATA and sets
    // *lpcbData to 10; with lpData null, the size is reported and the call succeeds.
    if (lpData && *lpcbData < size) {
        *lpcbData = size;
        return ERROR_MORE_DATA;
    }
    if (lpData && size > 0)
        std::memcpy(lpData, value->data.constData(), size);
    *lpcbData = size;
    return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey)
{
    if (hKey == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    // Closing the root is accepted and changes nothing; closing the same handle a second time
    // gives ERROR_INVALID_HANDLE.
    return openKeys().remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

QString hivePath()
{
    if (!hivePathOverride().isEmpty())
        return hivePathOverride();
    // The build-time directory is taken relative to the executable's folder, and cleanPath
    // resolves the "..", giving HKEY_LOCAL_MACHINE.reg inside it.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/" VELLUMARK_REGISTRY_DIR "/")
                           + RootName + QStringLiteral(".reg"));
}

void setHivePath(const QString &path)
{
    hivePathOverride() = path;
}

} // namespace Registry
