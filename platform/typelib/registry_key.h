// An open registry key that closes itself, with the few operations that type
// library registration needs. Failures are the registry's ERROR_* codes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "zyvo/registry.h"

namespace zyvo::typelib {

class RegistryKey {
 public:
  RegistryKey() = default;
  ~RegistryKey();
  RegistryKey(RegistryKey&& other) noexcept;
  RegistryKey& operator=(RegistryKey&& other) noexcept;
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // A predefined root (HKEY_CLASSES_ROOT...), which is never closed.
  static RegistryKey Root(HKEY predefined);

  // Opens path below this key, creating what is missing.
  LONG Create(const std::u16string& path, RegistryKey* key) const;
  // Opens an existing key; ERROR_FILE_NOT_FOUND when there is none.
  LONG Open(const std::u16string& path, RegistryKey* key) const;

  // Sets a string value (the default value for a null name).
  LONG SetString(const char16_t* name, const std::u16string& data) const;
  // A string value of the key at path below this one, or nothing when it is
  // missing, not a string, or unreadable.
  std::optional<std::u16string> ReadString(const std::u16string& path, const char16_t* name) const;
  // The names of the key's subkeys.
  LONG SubkeyNames(std::vector<std::u16string>* names) const;
  // Deletes path with everything below it; a path that is not there is no failure.
  LONG DeleteTree(const std::u16string& path) const;

 private:
  RegistryKey(HKEY key, bool owned) : key_(key), owned_(owned) {}

  HKEY key_ = nullptr;
  bool owned_ = false;
};

}  // namespace zyvo::typelib
