/*
 * Keeps each user's published items in memory and answers questions about them by walking that
 * user's list. Items enter through Add, which gives them the identifier that Share later looks up;
 * tags and storage are computed anew on each call, so no totals have to be kept in step. Every
 * method holds the one mutex throughout, and results are returned as copies.
 */
#include "portal/portal_items.h"

#include <algorithm>

namespace zyvo::portal {

std::optional<std::string> PortalItems::Add(const std::string& user, PortalItem item, bool overwrite) {
  std::lock_guard lock(mutex_);
  std::vector<PortalItem>& mine = items_[user];
  const auto same = std::find_if(mine.begin(), mine.end(), [&](const PortalItem& i) { return i.name == item.name; });
  if (same != mine.end()) {
    if (!overwrite) return std::nullopt;
    // The old identifier and sharing go into the new item before it takes the old one's place;
    // everything else, sizes included, comes from the new item.
    item.id = same->id;
    item.sharedWithEveryone = same->sharedWithEveryone;
    item.sharedWithGroups = same->sharedWithGroups;
    *same = std::move(item);
    return same->id;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  // The digits are appended, so a new item must come in with an empty id. 32 hex digits make 128
  // random bits.
  for (int i = 0; i < 32; ++i) item.id += kHex[random_() % 16];
  mine.push_back(std::move(item));
  return mine.back().id;
}

std::optional<std::vector<std::string>> PortalItems::Share(const std::string& user, const std::string& id,
                                                           bool everyone, const std::vector<std::string>& groups,
                                                           const std::vector<PortalGroup>& known) {
  std::lock_guard lock(mutex_);
  const auto mine = items_.find(user);
  if (mine == items_.end()) return std::nullopt;
  const auto item =
      std::find_if(mine->second.begin(), mine->second.end(), [&](const PortalItem& i) { return i.id == id; });
  if (item == mine->second.end()) return std::nullopt;
  item->sharedWithEveryone = everyone;
  std::vector<std::string> notShared;
  // Groups are added, never removed. With g1 already shared, g1 and g2 known, and g1, g2 and g9
  // asked for, the item ends with g1 and g2, and g9 comes back.
  for (const std::string& group : groups) {
    const bool exists =
        std::any_of(known.begin(), known.end(), [&](const PortalGroup& g) { return g.id == group; });
    if (!exists) {
      notShared.push_back(group);
    } else if (std::find(item->sharedWithGroups.begin(), item->sharedWithGroups.end(), group) ==
               item->sharedWithGroups.end()) {
      item->sharedWithGroups.push_back(group);
    }
  }
  return notShared;
}

std::vector<std::pair<std::string, int>> PortalItems::Tags(const std::string& user) const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, int>> counted;
  const auto mine = items_.find(user);
  if (mine == items_.end()) return counted;
  for (const PortalItem& item : mine->second) {
    for (const std::string& tag : item.tags) {
      // Items tagged "a, b" and then "b" give (a, 1) and (b, 2). The linear search keeps the order
      // of first use, which a map would lose.
      const auto seen = std::find_if(counted.begin(), counted.end(), [&](const auto& c) { return c.first == tag; });
      if (seen == counted.end()) {
        counted.emplace_back(tag, 1);
      } else {
        ++seen->second;
      }
    }
  }
  return counted;
}

std::uint64_t PortalItems::Usage(const std::string& user) const {
  std::lock_guard lock(mutex_);
  std::uint64_t bytes = 0;
  if (const auto mine = items_.find(user); mine != items_.end())
    for (const PortalItem& item : mine->second) bytes += item.fileBytes + item.thumbnailBytes;
  return bytes;
}

std::vector<PortalItem> PortalItems::Items(const std::string& user) const {
  std::lock_guard lock(mutex_);
  const auto mine = items_.find(user);
  return mine == items_.end() ? std::vector<PortalItem>() : mine->second;
}

}  // namespace zyvo::portal
