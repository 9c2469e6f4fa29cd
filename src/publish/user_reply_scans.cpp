/*
 * Cuts values out of a prepared reply by searching for fixed texts and taking what lies between
 * them; the reply is not parsed as JSON. The tag and group scans move a view forward past each
 * match, so the texts have to come in the expected order, while the two storage figures are looked
 * up independently of each other.
 */
#include "publish/user_reply_scans.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "frame/clamped_long.h"
#include "net/reply_scanner.h"
#include "runtime/utf.h"

namespace mivora::publish {
namespace {

// The blanks in these texts include former double quotes: {"tag" : "roads", "count" : 3} arrives
// as { tag  :  roads ,  count  : 3}. A changed number of blanks stops the search from matching.
constexpr std::u16string_view kTag = u"{ tag  : ";
constexpr std::u16string_view kCount = u",  count";
constexpr std::u16string_view kGroups = u"groups  :";
constexpr std::u16string_view kId = u" id  :";
constexpr std::u16string_view kTitle = u", title  :";
constexpr std::u16string_view kIsOrganization = u", isOrganization";
constexpr std::u16string_view kUsage = u"storageUsage  : ";
constexpr std::u16string_view kUsageEnd = u", storage";
constexpr std::u16string_view kQuota = u"storageQuota  : ";
constexpr std::u16string_view kQuotaEnd = u", organization";

// What follows the search text found at `at` and the one character after it.
std::u16string_view After(std::u16string_view text, std::size_t at, std::u16string_view found) {
  // In the tag example the extra character is the blank left by the value's opening quote. A match
  // at the very end puts next beyond the text, where substr would throw, hence the empty view, in
  // which the callers' next search finds nothing.
  const std::size_t next = at + found.size() + 1;
  return next >= text.size() ? std::u16string_view() : text.substr(next);
}

std::u16string Trimmed(std::u16string_view text) { return std::u16string(net::TrimWhiteSpace(text)); }

// The text after `key` up to `end`, trimmed; empty when either is missing.
std::u16string_view ValueBetween(std::u16string_view reply, std::u16string_view key, std::u16string_view end) {
  const std::size_t at = reply.find(key);
  if (at == std::u16string_view::npos) return {};
  const std::u16string_view rest = reply.substr(at + key.size());
  const std::size_t stop = rest.find(end);
  return stop == std::u16string_view::npos ? std::u16string_view() : net::TrimWhiteSpace(rest.substr(0, stop));
}

// The standard decimal text-to-integer conversion, saturating at 64 bits.
std::int64_t DecimalValue(std::u16string_view text) {
  return std::strtoll(zyvo::Utf16ToUtf8(text).c_str(), nullptr, 10);
}

}  // namespace

std::vector<std::u16string> ScanUserTags(std::u16string_view reply) {
  std::vector<std::u16string> tags;
  std::u16string_view working = reply;
  for (std::size_t at = working.find(kTag); at != std::u16string_view::npos; at = working.find(kTag)) {
    working = After(working, at, kTag);
    const std::size_t count = working.find(kCount);
    // The view has already moved past this tag, so continue cannot find it again.
    if (count == std::u16string_view::npos) continue;
    if (std::u16string tag = Trimmed(working.substr(0, count)); !tag.empty()) tags.push_back(std::move(tag));
  }
  return tags;
}

std::vector<PortalGroup> ScanUserGroups(std::u16string_view reply) {
  std::vector<std::u16string> ids, titles;
  std::u16string_view working = reply;
  if (const std::size_t groups = working.find(kGroups); groups != std::u16string_view::npos) {
    // Starting here keeps an id that stands before the groups out of the result.
    working = After(working, groups, kGroups);
    for (std::size_t at = working.find(kId); at != std::u16string_view::npos; at = working.find(kId)) {
      working = After(working, at, kId);
      const std::size_t title = working.find(kTitle);
      if (title == std::u16string_view::npos) break;
      if (std::u16string id = Trimmed(working.substr(0, title)); !id.empty()) ids.push_back(std::move(id));
      working = After(working, title, kTitle);
      const std::size_t organization = working.find(kIsOrganization);
      if (organization == std::u16string_view::npos) break;
      if (std::u16string name = Trimmed(working.substr(0, organization)); !name.empty())
        titles.push_back(std::move(name));
      working = After(working, organization, kIsOrganization);
    }
  }
  std::vector<PortalGroup> paired;
  // A scan that breaks off after an identifier can leave one id too many: ids g1 and g2 with the
  // single title Roads yield just the pair g1 and Roads.
  for (std::size_t i = 0; i < std::min(ids.size(), titles.size()); ++i) paired.push_back({ids[i], titles[i]});
  return paired;
}

StorageFigures ScanUserStorage(std::u16string_view reply) {
  const std::int64_t usage = DecimalValue(ValueBetween(reply, kUsage, kUsageEnd));
  const std::int64_t quota = DecimalValue(ValueBetween(reply, kQuota, kQuotaEnd));
  StorageFigures figures;
  figures.quota = frame::ClampedToLong(quota);
  // Subtracted in 64 bits before clamping: quota 5,000,000,000 and usage 4,999,999,000 leave
  // 1,000, whereas two clamped figures would leave 0.
  std::int64_t available = 0;
  // On overflow the sign of usage tells the direction: a negative usage pushes the difference
  // above the range, a positive one below it.
  if (__builtin_sub_overflow(quota, usage, &available)) available = usage < 0 ? INT64_MAX : 0;
  figures.available = available < 0 ? 0 : frame::ClampedToLong(available);
  return figures;
}

}  // namespace mivora::publish
