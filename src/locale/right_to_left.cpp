// Right to left: whether the UI language is written right to left, and the
// user's switches for layout, user interface and tables.
#include <cstring>
#include <optional>

#include "ZYVOLocale.h"
#include "locale/locale_state.h"
#include "registry/reg_key.h"

namespace {

constexpr std::size_t kSwitchCapacity = 129;

bool FontSignatureSaysRightToLeft(LANGID language) {
  // The signature comes back as raw bytes in a text buffer: 32 bytes are 16 characters, and one
  // more leaves room for a terminator.
  constexpr int kSignatureChars = sizeof(LOCALESIGNATURE) / sizeof(char16_t);
  char16_t text[kSignatureChars + 1];
  if (GetLocaleInfo(MAKELCID(language, SORT_DEFAULT), LOCALE_FONTSIGNATURE, text, kSignatureChars + 1) <= 0)
    return false;
  LOCALESIGNATURE signature;
  std::memcpy(&signature, text, sizeof signature);
  // Bit 27 of the fourth 32-bit word is bit 123 of the whole field (3 * 32 + 27).
  return (signature.lsUsb[3] & (1u << 27)) != 0;
}

bool EqualsFalse(const std::u16string& text) {
  constexpr char16_t kFalse[] = u"false";
  if (text.size() != 5) return false;
  for (std::size_t i = 0; i < 5; ++i) {
    char16_t c = text[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kFalse[i]) return false;
  }
  return true;
}

// A missing key gives false, but a missing or overlong value under an existing key gives
// byDefault. Any other text than "false", in any case, counts as true, even "0".
bool QueryRtlSetting(const char16_t* name, bool byDefault) {
  if (!ZYVOLocale::IsRightToLeftLanguage()) return false;
  const zyvo::RegKey key = zyvo::RegKey::Open(HKEY_CURRENT_USER, "Software\\ZYVO", KEY_READ);
  if (!key) return false;
  const std::optional<std::u16string> value = key.ReadString(name);
  if (!value || value->size() > kSwitchCapacity) return byDefault;
  return !EqualsFalse(*value);
}

// A value computed on the first call and kept.
template <class Compute>
bool Cached(std::optional<bool>& cache, Compute compute) {
  // The lock must be recursive: computing IsRightToLeft calls IsRightToLeftLanguage, which enters
  // here again on the same thread.
  std::lock_guard<std::recursive_mutex> guard(mivora::locale::StateLock());
  if (!cache) cache = compute();
  return *cache;
}

}  // namespace

namespace ZYVOLocale {

bool IsRightToLeftLanguage() {
  static std::optional<bool> cache;
  return Cached(cache, [] { return FontSignatureSaysRightToLeft(GetUILocale()); });
}

bool IsRightToLeft() {
  static std::optional<bool> cache;
  return Cached(cache, [] { return QueryRtlSetting(u"RTL", true); });
}

// Only the "RTL" answer is cached; "RTLUI" is read from the registry at each call that gets past
// it.
bool IsRightToLeftUI() { return IsRightToLeft() && QueryRtlSetting(u"RTLUI", true); }

bool IsTableRightToLeft() { return IsRightToLeft() && QueryRtlSetting(u"TABLERTL", false); }

}  // namespace ZYVOLocale
