// Fuzz target of the scans of the portal's user replies: any bytes, read as a
// saved reply is read (one character per byte) and as UTF-16 code units, are
// prepared as the publishing queries prepare them and scanned for tags,
// groups and storage figures, which must keep the scans' rules.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "net/reply_scanner.h"
#include "publish/user_reply_scans.h"

namespace mivora::publish {
namespace {

using fuzz::Require;

bool Trimmed(std::u16string_view text) { return net::TrimWhiteSpace(text).size() == text.size(); }

std::size_t Occurrences(std::u16string_view text, std::u16string_view what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::u16string_view::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// A scanned text is not empty, trimmed, cut before the first text that ends
// it, and found in the reply, starting after the one scanned before it (a
// tag's text may hold the next tag).
void CheckScanned(std::u16string_view reply, std::u16string_view scanned, std::u16string_view end,
                  std::size_t& cursor) {
  Require(!scanned.empty() && Trimmed(scanned), "a scanned text is not empty and is trimmed");
  Require(scanned.find(end) == std::u16string_view::npos, "a scanned text stops before its end text");
  cursor = reply.find(scanned, cursor);
  Require(cursor != std::u16string_view::npos, "scanned texts come from the reply, in order");
  ++cursor;
}

void CheckTags(std::u16string_view reply) {
  const std::vector<std::u16string> tags = ScanUserTags(reply);
  Require(tags.size() <= Occurrences(reply, u"{ tag  : "), "a tag for each tag key at most");
  std::size_t cursor = 0;
  for (const std::u16string& tag : tags) CheckScanned(reply, tag, u",  count", cursor);
}

void CheckGroups(std::u16string_view reply) {
  const std::vector<PortalGroup> groups = ScanUserGroups(reply);
  if (reply.find(u"groups  :") == std::u16string_view::npos) {
    Require(groups.empty(), "no group list, no groups");
    return;
  }
  Require(groups.size() <= Occurrences(reply, u" id  :"), "a group for each identifier key at most");
  // Identifiers and titles are paired from two lists, so each list is in
  // reply order on its own.
  std::size_t idCursor = 0, titleCursor = 0;
  for (const PortalGroup& group : groups) {
    CheckScanned(reply, group.id, u", title  :", idCursor);
    CheckScanned(reply, group.title, u", isOrganization", titleCursor);
  }
}

void CheckStorage(std::u16string_view reply) {
  const StorageFigures figures = ScanUserStorage(reply);
  Require(figures.available >= 0, "the space available is never negative");
  if (reply.find(u"storageQuota  : ") == std::u16string_view::npos)
    Require(figures.quota == 0, "no quota text, no quota");
  if (reply.find(u"storageUsage  : ") == std::u16string_view::npos)
    Require(figures.available == (figures.quota < 0 ? 0 : figures.quota), "no usage text, the whole quota free");
}

void CheckReply(std::u16string_view text) {
  const std::u16string prepared = net::PrepareReply(text);
  CheckTags(prepared);
  CheckGroups(prepared);
  CheckStorage(prepared);
}

}  // namespace
}  // namespace mivora::publish

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mivora::publish::CheckReply(mivora::fuzz::BytesAsChars(data, size));
  mivora::publish::CheckReply(mivora::fuzz::BytesAsUnits(data, size));
  return 0;
}
