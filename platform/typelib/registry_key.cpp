/*
 * Pairs a registry handle with a flag that says whether it has to be closed. Keys made by Create
 * or Open own their handle and close it when destroyed or overwritten; a predefined root does not.
 * Paths are relative to the held key, and the out key is replaced only on success, so a failed
 * call leaves it as it was.
 */
#include "typelib/registry_key.h"

#include <utility>

#include "runtime/utf.h"

namespace zyvo::typelib {
namespace {

// The extra place is for the terminating null.
constexpr DWORD kMaxKeyName = 256;  // key names have at most 255 characters

}  // namespace

RegistryKey::~RegistryKey() {
  if (owned_) RegCloseKey(key_);
}

// The source is left null and not owned, so its destructor closes nothing.
RegistryKey::RegistryKey(RegistryKey&& other) noexcept
    : key_(std::exchange(other.key_, nullptr)), owned_(std::exchange(other.owned_, false)) {}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept {
  // Without this check, moving a key onto itself would close the handle it is meant to keep.
  if (this != &other) {
    if (owned_) RegCloseKey(key_);
    key_ = std::exchange(other.key_, nullptr);
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

RegistryKey RegistryKey::Root(HKEY predefined) { return RegistryKey(predefined, false); }

LONG RegistryKey::Create(const std::u16string& path, RegistryKey* key) const {
  HKEY opened = nullptr;
  const LONG error = RegCreateKeyEx(key_, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                    nullptr, &opened, nullptr);
  if (error == ERROR_SUCCESS) *key = RegistryKey(opened, true);
  return error;
}

LONG RegistryKey::Open(const std::u16string& path, RegistryKey* key) const {
  HKEY opened = nullptr;
  const LONG error = RegOpenKeyEx(key_, path.c_str(), 0, KEY_ALL_ACCESS, &opened);
  if (error == ERROR_SUCCESS) *key = RegistryKey(opened, true);
  return error;
}

LONG RegistryKey::SetString(const char16_t* name, const std::u16string& data) const {
  // The size is in bytes and includes the terminating null: "abc" is stored as 8 bytes.
  return RegSetValueEx(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                       static_cast<DWORD>((data.size() + 1) * sizeof(char16_t)));
}

std::optional<std::u16string> RegistryKey::ReadString(const std::u16string& path, const char16_t* name) const {
  RegistryKey key;
  if (Open(path, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = REG_NONE, size = 0;
  // The first query passes no buffer and only asks for the type and the size in bytes.
  if (RegQueryValueEx(key.key_, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
    return std::nullopt;
  std::u16string value(size / sizeof(char16_t), u'\0');
  if (RegQueryValueEx(key.key_, name, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  value.resize(Utf16Length(value.c_str()));  // stored strings carry their null
  return value;
}

LONG RegistryKey::SubkeyNames(std::vector<std::u16string>* names) const {
  names->clear();
  for (DWORD index = 0;; ++index) {
    char16_t name[kMaxKeyName];
    // Goes in as the buffer size and comes back as the name's length, so it must be set anew in
    // each round.
    DWORD length = kMaxKeyName;
    const LONG error = RegEnumKeyEx(key_, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (error == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (error != ERROR_SUCCESS) return error;
    names->emplace_back(name, length);
  }
}

LONG RegistryKey::DeleteTree(const std::u16string& path) const {
  const LONG error = RegDeleteTree(key_, path.c_str());
  return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
}

}  // namespace zyvo::typelib
