/*
 * Wraps the Reg calls so that callers pass string views and get typed values. Names and paths are
 * first copied into strings that end in a null, as the calls need, and the result code is kept in
 * error_. The typed reads go through ReadTyped to Read, and the typed writes end in Write. Reads
 * and enumerations ask again with a larger buffer when theirs was too short.
 */
#include "registry/reg_key.h"

#include <cstring>
#include <utility>

#include "runtime/utf.h"

namespace zyvo {
namespace {

// Copies the bytes as they lie in memory; the typed reads copy them back the same way, so a number
// returns unchanged.
std::vector<BYTE> BytesOf(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const BYTE*>(data);
  return std::vector<BYTE>(bytes, bytes + size);
}

}  // namespace

RegKey::~RegKey() {
  if (handle_) RegCloseKey(handle_);
}

// The source loses its handle, so only one object closes it; its error code stays.
RegKey::RegKey(RegKey&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), error_(other.error_) {}

RegKey& RegKey::operator=(RegKey&& other) noexcept {
  // Without this test, moving an object onto itself would close its handle and then keep the
  // closed one.
  if (this != &other) {
    if (handle_) RegCloseKey(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    error_ = other.error_;
  }
  return *this;
}

RegKey RegKey::Open(HKEY parent, std::u16string_view path, REGSAM access) {
  const std::u16string subKey(path);
  HKEY handle = nullptr;
  const LONG rc = RegOpenKeyEx(parent, subKey.c_str(), 0, access, &handle);
  return RegKey(rc == ERROR_SUCCESS ? handle : nullptr, rc);
}

RegKey RegKey::Open(HKEY parent, std::string_view path, REGSAM access) {
  const auto subKey = Utf8ToUtf16Exactly(path);
  return subKey ? Open(parent, *subKey, access) : RegKey(nullptr, ERROR_INVALID_PARAMETER);
}

RegKey RegKey::Create(HKEY parent, std::u16string_view path, REGSAM access) {
  const std::u16string subKey(path);
  HKEY handle = nullptr;
  // The disposition is passed as null, so callers cannot tell a new key from one that was there.
  const LONG rc = RegCreateKeyEx(parent, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                 &handle, nullptr);
  return RegKey(rc == ERROR_SUCCESS ? handle : nullptr, rc);
}

RegKey RegKey::Create(HKEY parent, std::string_view path, REGSAM access) {
  const auto subKey = Utf8ToUtf16Exactly(path);
  return subKey ? Create(parent, *subKey, access) : RegKey(nullptr, ERROR_INVALID_PARAMETER);
}

std::optional<RegValue> RegKey::Read(std::u16string_view name) const {
  const std::u16string valueName(name);
  RegValue value{valueName, REG_NONE, {}};
  // The value may grow between asking for its size and reading it.
  for (;;) {
    // The first round passes no buffer and learns the size. For a 12-byte value that then grows to
    // 20, round one gives 12, round two ERROR_MORE_DATA with 20, and round three reads it. An
    // empty value is done in round one, since its size does not exceed the buffer's 0.
    DWORD size = static_cast<DWORD>(value.data.size());
    error_ = RegQueryValueEx(handle_, valueName.c_str(), nullptr, &value.type,
                             value.data.empty() ? nullptr : value.data.data(), &size);
    if (error_ == ERROR_MORE_DATA || (error_ == ERROR_SUCCESS && size > value.data.size())) {
      value.data.resize(size);
      continue;
    }
    if (error_ != ERROR_SUCCESS) return std::nullopt;
    value.data.resize(size);
    return value;
  }
}

std::optional<RegValue> RegKey::ReadTyped(std::u16string_view name, DWORD type, DWORD otherType,
                                          std::optional<std::size_t> size) const {
  std::optional<RegValue> value = Read(name);
  // A read that allows a single type passes it twice. The error set here replaces the success that
  // Read left; when Read itself failed, its code stays.
  if (value && ((value->type != type && value->type != otherType) || (size && value->data.size() != *size))) {
    error_ = ERROR_UNSUPPORTED_TYPE;
    return std::nullopt;
  }
  return value;
}

std::optional<std::u16string> RegKey::ReadString(std::u16string_view name) const {
  const std::optional<RegValue> value = ReadTyped(name, REG_SZ, REG_EXPAND_SZ, std::nullopt);
  if (!value) return std::nullopt;
  // The division drops an odd last byte: 7 bytes give 3 characters.
  std::u16string text(value->data.size() / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), value->data.data(), text.size() * sizeof(char16_t));
  // Text stored without a null is kept whole.
  if (const std::size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
  return text;
}

std::optional<DWORD> RegKey::ReadDword(std::u16string_view name) const {
  const std::optional<RegValue> value = ReadTyped(name, REG_DWORD, REG_DWORD, sizeof(DWORD));
  if (!value) return std::nullopt;
  DWORD number;
  // ReadTyped has checked the size, so there are exactly as many bytes as the number takes.
  std::memcpy(&number, value->data.data(), sizeof number);
  return number;
}

std::optional<ULONGLONG> RegKey::ReadQword(std::u16string_view name) const {
  const std::optional<RegValue> value = ReadTyped(name, REG_QWORD, REG_QWORD, sizeof(ULONGLONG));
  if (!value) return std::nullopt;
  ULONGLONG number;
  std::memcpy(&number, value->data.data(), sizeof number);
  return number;
}

std::optional<std::vector<BYTE>> RegKey::ReadBinary(std::u16string_view name) const {
  std::optional<RegValue> value = ReadTyped(name, REG_BINARY, REG_BINARY, std::nullopt);
  if (!value) return std::nullopt;
  return std::move(value->data);
}

LONG RegKey::Write(std::u16string_view name, DWORD type, const std::vector<BYTE>& data) {
  const std::u16string valueName(name);
  error_ = RegSetValueEx(handle_, valueName.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
  return error_;
}

LONG RegKey::WriteString(std::u16string_view name, std::u16string_view value, DWORD type) {
  const std::u16string terminated(value);
  // The one extra character is the null: ab is written as 6 bytes.
  return Write(name, type, BytesOf(terminated.c_str(), (terminated.size() + 1) * sizeof(char16_t)));
}

LONG RegKey::WriteDword(std::u16string_view name, DWORD value) {
  return Write(name, REG_DWORD, BytesOf(&value, sizeof value));
}

LONG RegKey::WriteQword(std::u16string_view name, ULONGLONG value) {
  return Write(name, REG_QWORD, BytesOf(&value, sizeof value));
}

LONG RegKey::WriteBinary(std::u16string_view name, const std::vector<BYTE>& data) {
  return Write(name, REG_BINARY, data);
}

LONG RegKey::DeleteValue(std::u16string_view name) {
  const std::u16string valueName(name);
  error_ = RegDeleteValue(handle_, valueName.c_str());
  return error_;
}

std::vector<std::u16string> RegKey::SubkeyNames() const {
  std::vector<std::u16string> names;
  std::u16string buffer(256, u'\0');
  for (DWORD index = 0;;) {
    // Set again each round, because the call takes the buffer's capacity in it and gives back the
    // name's length.
    DWORD length = static_cast<DWORD>(buffer.size());
    error_ = RegEnumKeyEx(handle_, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
    if (error_ == ERROR_MORE_DATA) {
      buffer.resize(length + 1);
      continue;
    }
    if (error_ == ERROR_NO_MORE_ITEMS) {
      // Running out of items is the normal end, so error() shows success.
      error_ = ERROR_SUCCESS;
      return names;
    }
    if (error_ != ERROR_SUCCESS) return names;
    names.push_back(buffer.substr(0, length));
    ++index;
  }
}

std::vector<RegValue> RegKey::Values() const {
  std::vector<RegValue> values;
  std::u16string name(256, u'\0');
  std::vector<BYTE> data(256);
  for (DWORD index = 0;;) {
    DWORD length = static_cast<DWORD>(name.size());
    DWORD size = static_cast<DWORD>(data.size());
    DWORD type = REG_NONE;
    error_ = RegEnumValue(handle_, index, name.data(), &length, nullptr, &type, data.data(), &size);
    if (error_ == ERROR_MORE_DATA) {
      // Only the buffer that was too short grows, and index stays, so the same value is asked for
      // again. A 1000-byte value with a short name grows data alone, from 256 to 1000.
      if (length >= name.size()) name.resize(length + 1);
      if (size > data.size()) data.resize(size);
      continue;
    }
    if (error_ == ERROR_NO_MORE_ITEMS) {
      error_ = ERROR_SUCCESS;
      return values;
    }
    if (error_ != ERROR_SUCCESS) return values;
    // Both buffers keep their size between values, so only the parts filled this time are copied.
    values.push_back({name.substr(0, length), type, std::vector<BYTE>(data.begin(), data.begin() + size)});
    ++index;
  }
}

LONG DeleteTreeIfPresent(HKEY parent, std::u16string_view path) {
  const std::u16string subkey(path);
  const LONG error = RegDeleteTree(parent, subkey.c_str());
  // A second call for the same path thus succeeds too, while other errors are passed on.
  return error == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : error;
}

}  // namespace zyvo
