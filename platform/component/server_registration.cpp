/*
 * Builds the registry key name for a class id, reads that key's default string under
 * HKEY_CLASSES_ROOT and hands it back as UTF-8. An empty string stands for every failed read, so
 * one test covers them all.
 */
#include "component/server_registration.h"

#include "runtime/utf.h"
#include "zyvo/registry.h"

namespace zyvo {
namespace {

constexpr int kGuidTextSize = 39;  // braced text with its null

std::u16string InprocServerKeyName(REFCLSID clsid) {
  OLECHAR braced[kGuidTextSize];
  StringFromGUID2(clsid, braced, kGuidTextSize);
  return u"CLSID\\" + std::u16string(braced) + u"\\InprocServer32";
}

// The key's default value when it is a string; empty otherwise.
std::u16string DefaultString(HKEY key) {
  DWORD type = REG_NONE, size = 0;
  // With no buffer given, this call only reports the type and the size in bytes.
  if (RegQueryValueEx(key, nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) return {};
  // Bytes become UTF-16 units here: a size of 10 gives 5 units.
  std::u16string value(size / sizeof(char16_t), u'\0');
  if (RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS)
    return {};
  value.resize(Utf16Length(value.c_str()));  // stored strings carry their null
  return value;
}

}  // namespace

HRESULT FindInprocServerPath(REFCLSID clsid, std::string* path) {
  HKEY key = nullptr;
  if (RegOpenKeyEx(HKEY_CLASSES_ROOT, InprocServerKeyName(clsid).c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return REGDB_E_CLASSNOTREG;
  const std::u16string value = DefaultString(key);
  RegCloseKey(key);
  // Leaves *path as the caller had it.
  if (value.empty()) return REGDB_E_CLASSNOTREG;
  *path = Utf16ToUtf8(value);
  return S_OK;
}

}  // namespace zyvo
