// The items the emulator's users published, their sharing and what follows
// from them (tags, storage), kept in memory until the emulator stops. The
// items' bytes are not kept, only their sizes.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zyvo::portal {

struct PortalItem {
  std::string id;
  // The form's fields, as sent.
  std::string name, title, type, typeKeywords, description, snippet, extent, accessInformation, url;
  std::string spatialReference, loadFrom, maxFileSize;
  std::vector<std::string> tags;  // the "tags" field split at commas, trimmed, empty ones left out
  std::string fileName;
  std::uint64_t fileBytes = 0;
  std::string thumbnailName;  // empty: no thumbnail
  std::uint64_t thumbnailBytes = 0;
  bool sharedWithEveryone = false;
  std::vector<std::string> sharedWithGroups;
};

struct PortalGroup {
  std::string id;
  std::string title;
};

class PortalItems {
 public:
  // Adds the item under a fresh identifier, or with overwrite replaces the
  // user's item of the same name (keeping its identifier and sharing). The
  // identifier, or nothing when the name is taken and overwrite is false.
  std::optional<std::string> Add(const std::string& user, PortalItem item, bool overwrite);
  // Shares the user's item with everyone (or not) and with the groups among
  // `groups` that `known` holds; the others come back. Nothing when the user
  // has no such item.
  std::optional<std::vector<std::string>> Share(const std::string& user, const std::string& id, bool everyone,
                                                const std::vector<std::string>& groups,
                                                const std::vector<PortalGroup>& known);
  // Each tag of the user's items with the number of items that carry it, in
  // the order the tags were first used.
  std::vector<std::pair<std::string, int>> Tags(const std::string& user) const;
  // The bytes of the user's items and thumbnails.
  std::uint64_t Usage(const std::string& user) const;
  std::vector<PortalItem> Items(const std::string& user) const;

 private:
  mutable std::mutex mutex_;
  std::mt19937_64 random_{std::random_device{}()};
  std::map<std::string, std::vector<PortalItem>> items_;  // by user, in the order added
};

}  // namespace zyvo::portal
