// The portal's publishing services, for the accounts of the token service.
// Each needs a valid token of the user its address names ("token=T" in the
// query, with the Referer the token is bound to).
//
//   POST /sharing/content/users/<user>/addItem?token=T&f=json
//       A multipart/form-data body, read as it streams in (at the emulator's
//       upload rate), with the item's fields (name, title, type, typeKeywords,
//       description, snippet, extent, accessInformation, spatialReference,
//       overwrite, loadFrom, MAX_FILE_SIZE, url, tags) and the parts "file"
//       and, optionally, "thumbnail". A new item (or, with overwrite "true",
//       the user's item of the same name replaced) gets
//         {"success" : true, "id" : "<id>"}
//   POST /sharing/content/users/<user>/items/<id>/share?token=T&f=json
//        [&everyone=true][&groups=G1,G2]
//       Shares the item with everyone or not, and with the known groups
//       named; the same request again changes nothing more, so the client's
//       empty probe does no harm. The groups that are not known come back:
//         {"notSharedWith" : ["G2"], "itemId" : "<id>"}
//   GET /sharing/community/users/<user>/tags?token=T&f=json
//       The tags of the user's items with the number of items carrying each:
//         {"tags" : [{"tag" : "roads", "count" : 2}, {"tag" : "rivers", "count" : 1}]}
//   GET /sharing/community/users/<user>/?token=T&f=json
//       The user, with the bytes of the items as storage usage:
//         {"username" : "<user>", "storageUsage" : 1000,"storageQuota" : 2000,
//          "organization" : "Mivora Online emulator",
//          "groups" : [{"id" : "g1","title" : "Roads team","isOrganization" : false}]}
//
// The replies' layout is the portal's, which clients read by searching for
// fixed texts: a blank on both sides of every colon, a tag's fields joined by
// a comma and a blank, a group's and the storage fields by a comma alone.
// Failures are answered with status 200 and
//   {"error" : {"code" : N, "message" : "<why>", "details" : []}}
// with 498 "Invalid token." (no valid token), 403 "You do not have
// permissions to access this resource or perform this operation." (the token
// is another user's), 400 "Nothing to add." (an empty body, as the client's
// probe sends), 400 "The item must be sent as multipart/form-data.", 400
// "Invalid multipart body." (malformed, cut off, or a field over 1 MiB), 400
// "No file was sent.", 400 "Item type not valid." (an empty type), 409 "Item
// '<name>' already exists." (without overwrite), 400 "Item does not exist or
// is inaccessible." (sharing an unknown item). An error changes nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "portal/portal_emulator.h"
#include "portal/portal_items.h"
#include "portal/token_service.h"

namespace zyvo::portal {

// Every user's groups and storage quota unless the options say otherwise.
inline const std::vector<PortalGroup> kDefaultGroups = {{"g1", "Roads team"}, {"g2", "Rivers and lakes"}};
inline constexpr std::uint64_t kDefaultStorageQuota = 1ull << 30;

struct PublishingOptions {
  std::vector<PortalGroup> groups = kDefaultGroups;  // every user is a member of these
  std::uint64_t storageQuota = kDefaultStorageQuota;
};

class PublishingService {
 public:
  explicit PublishingService(PublishingOptions options);
  // The user's items, in the order they were first added.
  std::vector<PortalItem> Items(const std::string& user) const { return items_.Items(user); }
  void SetStorageQuota(std::uint64_t bytes) { storageQuota_ = bytes; }

  PortalItems& items() { return items_; }
  const std::vector<PortalGroup>& groups() const { return groups_; }
  std::uint64_t storageQuota() const { return storageQuota_; }

 private:
  PortalItems items_;
  const std::vector<PortalGroup> groups_;
  std::atomic<std::uint64_t> storageQuota_;
};

// Adds the four services to portal; tokens checks the tokens (the token
// service's, AddTokenService).
std::shared_ptr<PublishingService> AddPublishingService(PortalEmulator& portal,
                                                        std::shared_ptr<const TokenCheck> tokens,
                                                        PublishingOptions options = {});

}  // namespace zyvo::portal
