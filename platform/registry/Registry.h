#pragma once

#include <QString>
#include <QtGlobal>

// The registry functions that the About box relies on, with their Windows
// names, arguments and result codes. HKEY_LOCAL_MACHINE is read from a hive
// file installed beside the program (see hivePath()); the registry is read
// only, so asking for any right to change it is refused.
namespace Registry {

using HKEY = qint32;
using LONG = qint32;
using DWORD = quint32;
using BYTE = quint8;

constexpr HKEY HKEY_LOCAL_MACHINE = HKEY(0x80000002u);

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr DWORD KEY_QUERY_VALUE = 0x0001;
constexpr DWORD KEY_SET_VALUE = 0x0002;
constexpr DWORD KEY_CREATE_SUB_KEY = 0x0004;
constexpr DWORD KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr DWORD KEY_NOTIFY = 0x0010;
constexpr DWORD KEY_CREATE_LINK = 0x0020;
constexpr DWORD READ_CONTROL = 0x00020000;
constexpr DWORD KEY_READ = READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
constexpr DWORD KEY_READ_WRITE = KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK;

// lpSubKey null or "" opens the key itself again. ulOptions must be 0.
LONG RegOpenKeyExA(HKEY hKey, const char *lpSubKey, DWORD ulOptions, DWORD samDesired, HKEY *phkResult);

// lpValueName null or "" is the default value. lpReserved must be null. With
// lpData null only the type and size are reported; data longer than
// *lpcbData gives ERROR_MORE_DATA, the needed size in *lpcbData and the
// buffer untouched.
LONG RegQueryValueExA(HKEY hKey, const char *lpValueName, DWORD *lpReserved, DWORD *lpType, BYTE *lpData,
                      DWORD *lpcbData);

LONG RegCloseKey(HKEY hKey);

// The hive file of HKEY_LOCAL_MACHINE: the one set by setHivePath(), or else
// the one installed with the program.
QString hivePath();
// An empty path goes back to the installed hive.
void setHivePath(const QString &path);

} // namespace Registry
