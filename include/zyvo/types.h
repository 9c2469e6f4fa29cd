// Basic types, status codes and the component-model base interfaces of the
// platform runtime (libzyvoplatform). Hosts include this through
// MivoraFileHelper.h or on its own.
#pragma once

#include <cstddef>
#include <cstdint>

#define ZYVO_API extern "C" __attribute__((visibility("default")))

using LONG = std::int32_t;
using ULONG = std::uint32_t;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BYTE = std::uint8_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using INT = int;
using UINT = unsigned int;
using BOOL = int;
using DOUBLE = double;
using HRESULT = std::int32_t;
using VARIANT_BOOL = std::int16_t;
using WCHAR = char16_t;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPVOID = void*;
using LPCVOID = const void*;

struct ZyvoWindow;
using HWND = ZyvoWindow*;
struct ZyvoModule;
using HMODULE = ZyvoModule*;
using HINSTANCE = HMODULE;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Status codes. Failures have the top bit set.
inline constexpr HRESULT MAKE_ZYVO_HRESULT(std::uint32_t value) { return static_cast<HRESULT>(value); }
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = MAKE_ZYVO_HRESULT(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = MAKE_ZYVO_HRESULT(0x80004002u);
inline constexpr HRESULT E_POINTER = MAKE_ZYVO_HRESULT(0x80004003u);
inline constexpr HRESULT E_ABORT = MAKE_ZYVO_HRESULT(0x80004004u);
inline constexpr HRESULT E_FAIL = MAKE_ZYVO_HRESULT(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = MAKE_ZYVO_HRESULT(0x8000FFFFu);
inline constexpr HRESULT E_PENDING = MAKE_ZYVO_HRESULT(0x8000000Au);
inline constexpr HRESULT E_ACCESSDENIED = MAKE_ZYVO_HRESULT(0x80070005u);
inline constexpr HRESULT E_OUTOFMEMORY = MAKE_ZYVO_HRESULT(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = MAKE_ZYVO_HRESULT(0x80070057u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = MAKE_ZYVO_HRESULT(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = MAKE_ZYVO_HRESULT(0x80040111u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = MAKE_ZYVO_HRESULT(0x80040154u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = MAKE_ZYVO_HRESULT(0x80020005u);
inline constexpr HRESULT DISP_E_OVERFLOW = MAKE_ZYVO_HRESULT(0x8002000Au);
inline constexpr HRESULT DISP_E_BADVARTYPE = MAKE_ZYVO_HRESULT(0x80020008u);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = MAKE_ZYVO_HRESULT(0x8002000Du);
inline constexpr HRESULT DISP_E_BADINDEX = MAKE_ZYVO_HRESULT(0x8002000Bu);
inline constexpr HRESULT CO_E_CLASSSTRING = MAKE_ZYVO_HRESULT(0x800401F3u);
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = MAKE_ZYVO_HRESULT(0x8002802Bu);
inline constexpr HRESULT TYPE_E_CANTLOADLIBRARY = MAKE_ZYVO_HRESULT(0x80029C4Au);

inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Error codes of the platform's plain functions (registry and the like).
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_PATH_NOT_FOUND = 3;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr LONG ERROR_OUTOFMEMORY = 14;
inline constexpr LONG ERROR_WRITE_PROTECT = 19;
inline constexpr LONG ERROR_LOCK_VIOLATION = 33;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr LONG ERROR_BUSY = 170;
inline constexpr LONG ERROR_ALREADY_EXISTS = 183;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;
inline constexpr LONG ERROR_BADDB = 1009;
inline constexpr LONG ERROR_BADKEY = 1010;
inline constexpr LONG ERROR_CANTOPEN = 1011;
inline constexpr LONG ERROR_CANTREAD = 1012;
inline constexpr LONG ERROR_CANTWRITE = 1013;
inline constexpr LONG ERROR_REGISTRY_CORRUPT = 1015;
inline constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;
inline constexpr LONG ERROR_KEY_DELETED = 1018;
inline constexpr LONG ERROR_INTERNAL_ERROR = 1359;

// A plain error code as a status code (facility 7), as the platform maps them.
inline constexpr HRESULT HRESULT_FROM_WIN32(LONG error) {
  return error <= 0 ? static_cast<HRESULT>(error)
                    : static_cast<HRESULT>((static_cast<std::uint32_t>(error) & 0xFFFFu) | 0x80070000u);
}

// Globally unique identifiers.
struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr bool IsEqualGUID(REFGUID a, REFGUID b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
inline constexpr bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }
inline constexpr bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return IsEqualGUID(a, b); }
inline constexpr bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_NULL = GUID_NULL;
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IDispatch = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Interfaces are abstract classes with only pure virtual methods in slot order
// and no virtual destructor, so that their vtable is the slot table.
struct IUnknown {
  virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
};

struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
  virtual HRESULT LockServer(BOOL fLock) = 0;
};

// A new random (version 4) identifier.
ZYVO_API HRESULT CoCreateGuid(GUID* pguid);
// Writes "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper case, with the null,
// 39 characters); returns the characters written including the null, or 0
// when cchMax is too small.
ZYVO_API int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);
// The reverse of StringFromGUID2: braces required, hex digits in either case.
// CO_E_CLASSSTRING for anything else.
ZYVO_API HRESULT CLSIDFromString(LPCOLESTR lpsz, CLSID* pclsid);
ZYVO_API HRESULT IIDFromString(LPCOLESTR lpsz, IID* lpiid);

// The identifier of an interface type, for templates that query interfaces:
// InterfaceIdOf<IUnknown>::value is IID_IUnknown. Generated headers add one
// for each interface they declare.
template <class Interface>
struct InterfaceIdOf;
template <>
struct InterfaceIdOf<IUnknown> {
  static constexpr const IID& value = IID_IUnknown;
};
template <>
struct InterfaceIdOf<IClassFactory> {
  static constexpr const IID& value = IID_IClassFactory;
};
