// Reading the portal's user replies (tags, groups, storage) by searching for
// fixed texts in the prepared reply (net/reply_scanner.h: PrepareReply, which
// turns every double quote and bracket into a space). The texts presume the
// portal's layout: a key, a blank, a colon and a blank; the tag before its
// count; a group's id before its title before its isOrganization; the usage
// before a field starting with "storage", the quota before "organization".
// Replies laid out otherwise give empty results. Searches are case-sensitive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "zyvo/types.h"

namespace mivora::publish {

// The tags in the order found, duplicates kept, empty ones left out.
std::vector<std::u16string> ScanUserTags(std::u16string_view preparedReply);

struct PortalGroup {
  std::u16string id;
  std::u16string title;
};
// The groups after "groups  :". Empty identifiers and titles are left out of
// their lists, and the lists are paired as far as both reach. An identifier
// without a title after it, or a title without ", isOrganization" after it,
// ends the scan.
std::vector<PortalGroup> ScanUserGroups(std::u16string_view preparedReply);

struct StorageFigures {
  LONG quota = 0;
  LONG available = 0;  // the quota less the usage, 0 when that is negative
};
// The texts after "storageUsage  : " (up to ", storage") and "storageQuota
// : " (up to ", organization") read as decimal integers (leading blanks, a
// sign, digits up to the first other character; none: 0). A figure beyond
// the 32-bit range is reported as its nearest 32-bit value.
StorageFigures ScanUserStorage(std::u16string_view preparedReply);

}  // namespace mivora::publish
