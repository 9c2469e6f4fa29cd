/*
 * Takes an update name apart, filling parsed as it goes, so after a false return the fields not
 * reached still hold what the caller passed in.
 */
#include "updates/update_name.h"

namespace mivora::updates {
namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f'; }

std::u16string Trimmed(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::u16string(text);
}

}  // namespace

bool ParseUpdateName(std::u16string_view name, UpdateName& parsed) {
  const std::size_t first = name.find(u'_');
  if (first == std::u16string_view::npos) return false;
  parsed.version = Trimmed(name.substr(0, first));
  const std::size_t second = name.find(u'_', first + 1);
  if (second == std::u16string_view::npos) return false;
  parsed.servicePack = Trimmed(name.substr(first + 1, second - first - 1));
  // Further underscores stay in the patch: 10.0_2_1_3 gives the patch 1_3.
  parsed.patch = Trimmed(name.substr(second + 1));
  // Compared as text, so 10.1_0_00 is no release.
  parsed.release = parsed.servicePack == u"0" && parsed.patch == u"0";
  return true;
}

}  // namespace mivora::updates
