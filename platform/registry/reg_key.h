// RegKey: an open registry key for the project's own code, so that callers
// deal in strings and numbers instead of byte buffers and sizes. Owns its
// handle and closes it when it goes; movable, not copyable. Not for sharing
// between threads (error() is per object). Every call records its result code
// in error(): ERROR_SUCCESS, or why it failed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/internal_api.h"
#include "zyvo/registry.h"

// Given by the typed reads when the value exists with another type or size.
inline constexpr LONG ERROR_UNSUPPORTED_TYPE = 1630;

namespace zyvo {

struct RegValue {
  std::u16string name;  // as stored when enumerated, as asked for when read
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

class ZYVO_INTERNAL RegKey {
 public:
  RegKey() = default;
  ~RegKey();
  RegKey(RegKey&& other) noexcept;
  RegKey& operator=(RegKey&& other) noexcept;
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;

  // Opens an existing key below parent (a root or an open key); the result
  // is empty (false) when that fails, with the reason in error(). A UTF-8
  // path that is not valid UTF-8 gives ERROR_INVALID_PARAMETER.
  static RegKey Open(HKEY parent, std::u16string_view path, REGSAM access = KEY_READ);
  static RegKey Open(HKEY parent, std::string_view path, REGSAM access = KEY_READ);
  // Opens a key, creating it and its missing parents.
  static RegKey Create(HKEY parent, std::u16string_view path, REGSAM access = KEY_ALL_ACCESS);
  static RegKey Create(HKEY parent, std::string_view path, REGSAM access = KEY_ALL_ACCESS);

  explicit operator bool() const { return handle_ != nullptr; }
  HKEY get() const { return handle_; }
  LONG error() const { return error_; }

  // Value reads: nothing when the value is missing (ERROR_FILE_NOT_FOUND) or
  // unreadable; the typed ones also when the value has another type.
  std::optional<RegValue> Read(std::u16string_view name) const;
  // REG_SZ or REG_EXPAND_SZ, up to its first null.
  std::optional<std::u16string> ReadString(std::u16string_view name) const;
  std::optional<DWORD> ReadDword(std::u16string_view name) const;
  std::optional<ULONGLONG> ReadQword(std::u16string_view name) const;
  std::optional<std::vector<BYTE>> ReadBinary(std::u16string_view name) const;

  // Value writes; each returns error().
  LONG Write(std::u16string_view name, DWORD type, const std::vector<BYTE>& data);
  // Stored with its terminating null.
  LONG WriteString(std::u16string_view name, std::u16string_view value, DWORD type = REG_SZ);
  LONG WriteDword(std::u16string_view name, DWORD value);
  LONG WriteQword(std::u16string_view name, ULONGLONG value);
  LONG WriteBinary(std::u16string_view name, const std::vector<BYTE>& data);
  LONG DeleteValue(std::u16string_view name);

  // Enumerations in the registry's order; on a failure, what was read so far.
  std::vector<std::u16string> SubkeyNames() const;
  std::vector<RegValue> Values() const;

 private:
  RegKey(HKEY handle, LONG error) : handle_(handle), error_(error) {}
  // The value when its type is one of the two and, with size, of that size.
  std::optional<RegValue> ReadTyped(std::u16string_view name, DWORD type, DWORD otherType,
                                    std::optional<std::size_t> size) const;

  HKEY handle_ = nullptr;
  mutable LONG error_ = ERROR_INVALID_HANDLE;
};

// Deletes the key at path below parent with everything below it; a path that
// is not there is no failure (ERROR_SUCCESS).
ZYVO_INTERNAL LONG DeleteTreeIfPresent(HKEY parent, std::u16string_view path);

}  // namespace zyvo
