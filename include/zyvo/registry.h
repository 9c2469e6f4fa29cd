// The registry: a user hive and a machine hive, each a SQLite database, with
// the platform's function shapes and result codes (ERROR_* from types.h).
//
// The user hive is $XDG_CONFIG_HOME/zyvo/registry.db, the machine hive
// $ZYVO_MACHINE_ROOT/registry.db. A hive file is made by the first write to
// it; until then reads find its root key empty.
//
// Key and value names compare without regard to case (full Unicode case
// folding) and keep the case they were created with. The unnamed value (a null
// or empty name) is the key's default value. Strings (REG_SZ, REG_EXPAND_SZ)
// are stored as UTF-16 code units with their terminating null, exactly as the
// caller passes them; every value's bytes come back as they were written.
//
// HKEY_CLASSES_ROOT is the merged view of HKEY_CURRENT_USER\Software\Classes
// and HKEY_LOCAL_MACHINE\Software\Classes, and so is every key opened below
// it: a key exists when either side has it, reads find the user's value first,
// enumerations list both sides (the user's entry where both have the same
// name), and writes and deletes go to the machine's side (a write creates the
// machine's key when only the user's exists).
//
// Handles: the three roots are constants that need no closing; every other
// handle stays valid until RegCloseKey, on any thread, and is never reused.
// A closed or made-up handle gives ERROR_INVALID_HANDLE. A handle carries the
// rights it was opened with: queries and value enumeration need
// KEY_QUERY_VALUE, value writes and deletes KEY_SET_VALUE, creating a subkey
// KEY_CREATE_SUB_KEY, subkey enumeration KEY_ENUMERATE_SUB_KEYS, otherwise
// ERROR_ACCESS_DENIED; deleting keys needs no right of the handle. A handle
// whose key another caller has deleted gives ERROR_KEY_DELETED.
//
// Every write is one transaction; several threads and processes may use a
// hive at once and the last writer of a value wins. A hive that is corrupt
// gives ERROR_BADDB (the file is left as it is), one that stays locked past
// the busy timeout ERROR_BUSY, one that cannot be created or written
// ERROR_ACCESS_DENIED (ERROR_CANTWRITE for other write failures such as a full
// disk); nothing else in the hive is lost. The busy timeout is 5 seconds, or
// ZYVO_REGISTRY_BUSY_MS milliseconds when that variable is set (read at each
// call).
#pragma once

#include "zyvo/types.h"

struct ZyvoRegistryKey;
using HKEY = ZyvoRegistryKey*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u)))

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_QWORD = 11;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Subkey paths are names joined by backslashes (one trailing backslash is
// allowed); an empty name or one longer than 255 characters gives
// ERROR_INVALID_PARAMETER.

// Opens an existing key. ERROR_FILE_NOT_FOUND when it does not exist. A null or
// empty subKey opens another handle to hKey itself. ulOptions is ignored.
ZYVO_API LONG RegOpenKeyEx(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
// Opens a key, creating it and its missing parents; *lpdwDisposition (when
// given) tells REG_CREATED_NEW_KEY or REG_OPENED_EXISTING_KEY. lpClass,
// dwOptions and lpSecurityAttributes are ignored.
ZYVO_API LONG RegCreateKeyEx(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                             REGSAM samDesired, void* lpSecurityAttributes, PHKEY phkResult,
                             DWORD* lpdwDisposition);
// Reads a value: ERROR_FILE_NOT_FOUND when there is none. lpType and lpcbData
// may be null; lpData may be null to ask for the size. When *lpcbData is too
// small: ERROR_MORE_DATA, *lpcbData set to the size needed, nothing written
// into lpData.
ZYVO_API LONG RegQueryValueEx(HKEY hKey, LPCWSTR lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                              DWORD* lpcbData);
// Adds or replaces a value with cbData bytes from lpData (any type number is
// kept as given); a replaced value keeps the case of its first name.
ZYVO_API LONG RegSetValueEx(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType, const BYTE* lpData,
                            DWORD cbData);
// ERROR_FILE_NOT_FOUND when there is no such value.
ZYVO_API LONG RegDeleteValue(HKEY hKey, LPCWSTR lpValueName);
// Deletes a key without subkeys (ERROR_ACCESS_DENIED when it has some, or when
// it is a root); a null or empty subKey deletes hKey's own key.
ZYVO_API LONG RegDeleteKey(HKEY hKey, LPCWSTR lpSubKey);
// Deletes a key with all its subkeys and values (ERROR_FILE_NOT_FOUND when it
// does not exist); with a null or empty subKey, deletes the subkeys and values
// of hKey but keeps hKey.
ZYVO_API LONG RegDeleteTree(HKEY hKey, LPCWSTR lpSubKey);
// Subkey names in ascending order of their case-folded names; *lpcchName holds
// the buffer size in characters on entry and the name's length (without the
// null) on return. ERROR_NO_MORE_ITEMS past the end; ERROR_MORE_DATA when the
// buffer cannot hold the name and its null (nothing written; *lpcchName is the
// length). No class names are kept: *lpcchClass comes back 0.
// lpftLastWriteTime is not filled.
ZYVO_API LONG RegEnumKeyEx(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD* lpcchName, DWORD* lpReserved,
                           LPWSTR lpClass, DWORD* lpcchClass, void* lpftLastWriteTime);
// Values in ascending order of their case-folded names, the default value
// first. Name buffer as for RegEnumKeyEx, data as for RegQueryValueEx: when
// either is too small, ERROR_MORE_DATA with both sizes set and nothing written.
ZYVO_API LONG RegEnumValue(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, DWORD* lpcchValueName, DWORD* lpReserved,
                           DWORD* lpType, BYTE* lpData, DWORD* lpcbData);
// Ends a handle; closing a root does nothing.
ZYVO_API LONG RegCloseKey(HKEY hKey);
