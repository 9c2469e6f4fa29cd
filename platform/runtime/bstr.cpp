// Automation strings: one heap block holding the 32-bit byte length, the
// characters and a null character; the BSTR points just past the length.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "runtime/utf.h"
#include "zyvo/automation.h"

namespace {

using Prefix = std::uint32_t;
constexpr std::size_t kPrefixSize = sizeof(Prefix);
constexpr std::size_t kTerminatorSize = sizeof(OLECHAR);
// The byte length must fit the prefix with room for the terminator after it.
constexpr std::uint64_t kMaxBytes = std::numeric_limits<Prefix>::max() - kPrefixSize - kTerminatorSize;

char* BlockOf(BSTR text) { return reinterpret_cast<char*>(text) - kPrefixSize; }

Prefix ByteLength(BSTR text) {
  Prefix bytes;
  std::memcpy(&bytes, BlockOf(text), kPrefixSize);
  return bytes;
}

// A new string of `bytes` bytes copied from `source` (uninitialised when null).
BSTR Allocate(const void* source, std::uint64_t bytes) {
  if (bytes > kMaxBytes) return nullptr;
  auto* block = static_cast<char*>(std::malloc(kPrefixSize + bytes + kTerminatorSize));
  if (!block) return nullptr;
  const auto prefix = static_cast<Prefix>(bytes);
  std::memcpy(block, &prefix, kPrefixSize);
  char* characters = block + kPrefixSize;
  if (source) std::memcpy(characters, source, bytes);
  std::memset(characters + bytes, 0, kTerminatorSize);
  return reinterpret_cast<BSTR>(characters);
}

// Puts a fresh string in *target, freeing the old one after the new one was
// made (the source may lie inside the old one).
INT Replace(BSTR* target, BSTR fresh) {
  if (!fresh) return FALSE;
  SysFreeString(*target);
  *target = fresh;
  return TRUE;
}

}  // namespace

ZYVO_API BSTR SysAllocString(const OLECHAR* text) {
  return text ? Allocate(text, static_cast<std::uint64_t>(zyvo::Utf16Length(text)) * sizeof(OLECHAR)) : nullptr;
}

ZYVO_API BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
  return Allocate(text, static_cast<std::uint64_t>(length) * sizeof(OLECHAR));
}

ZYVO_API BSTR SysAllocStringByteLen(const char* bytes, UINT length) { return Allocate(bytes, length); }

ZYVO_API UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(OLECHAR); }

ZYVO_API UINT SysStringByteLen(BSTR text) { return text ? ByteLength(text) : 0; }

ZYVO_API void SysFreeString(BSTR text) {
  if (text) std::free(BlockOf(text));
}

ZYVO_API INT SysReAllocString(BSTR* target, const OLECHAR* text) {
  if (!target) return FALSE;
  if (!text) {
    SysFreeString(*target);
    *target = nullptr;
    return TRUE;
  }
  return Replace(target, SysAllocString(text));
}

ZYVO_API INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length) {
  if (!target) return FALSE;
  BSTR fresh = SysAllocStringLen(text, length);
  if (fresh && !text && *target) std::memcpy(fresh, *target, std::min(length, SysStringLen(*target)) * sizeof(OLECHAR));
  return Replace(target, fresh);
}

ZYVO_API BSTR ZyvoSysAllocStringUtf8(const char* text, UINT length) {
  if (!text && length) return nullptr;
  try {
    const std::u16string converted = zyvo::Utf8ToUtf16({text, length});
    if (converted.size() > std::numeric_limits<UINT>::max()) return nullptr;
    return SysAllocStringLen(converted.data(), static_cast<UINT>(converted.size()));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

ZYVO_API UINT ZyvoSysStringToUtf8(const OLECHAR* text, UINT length, char* buffer, UINT capacity) {
  if (!text) length = 0;
  try {
    const std::string converted = zyvo::Utf16ToUtf8({text, length});
    if (converted.size() > std::numeric_limits<UINT>::max()) return 0;
    // The caller's buffer takes the bytes without a terminator; their count is the result.
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result)
    if (!converted.empty() && converted.size() <= capacity) std::memcpy(buffer, converted.data(), converted.size());
    return static_cast<UINT>(converted.size());
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
