/*
 * Reads and edits one entry of the user's mimeapps.list. Lines loads the file, Find locates the
 * entry and the place for a new one, and RestoreUserDefaultEntry edits the lines and writes the
 * whole text through ReplaceFile. Nothing is cached, so each call starts from the file as it is
 * then.
 */
#include "mime_apps_list.h"

#include <fstream>
#include <vector>

#include "folders/known_folders.h"
#include "files/replace_file.h"

namespace zyvo::filehandler {
namespace {

constexpr char kDefaultSection[] = "[Default Applications]";

std::vector<std::string> Lines(const std::string& path) {
  // A file that cannot be opened gives no lines, the same as an empty one.
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool IsSectionHeader(const std::string& line) { return !line.empty() && line.front() == '['; }

// Where the MIME type's entry is in the default section, and the line after
// that section's last non-empty line (where a new entry goes).
struct Place {
  bool hasSection = false;
  std::size_t sectionEnd = 0;
  std::optional<std::size_t> entry;
};

Place Find(const std::vector<std::string>& lines, const std::string& mimeType) {
  Place place;
  const std::string prefix = mimeType + "=";
  bool inSection = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (IsSectionHeader(lines[i])) {
      inSection = lines[i] == kDefaultSection;
      if (inSection) {
        place.hasSection = true;
        place.sectionEnd = i + 1;
      }
    } else if (inSection) {
      // With the header at index 3, entries at 4 and 5 and a blank line at 6, sectionEnd goes 4,
      // 5, 6, so a new entry lands before the blank line.
      if (!lines[i].empty()) place.sectionEnd = i + 1;
      // rfind with position 0 is a starts-with test. The '=' in prefix keeps a longer type with
      // the same beginning from matching, and the first match wins.
      if (!place.entry && lines[i].rfind(prefix, 0) == 0) place.entry = i;
    }
  }
  return place;
}

}  // namespace

std::string UserMimeAppsList() { return folders::UserConfig() + "/mimeapps.list"; }

std::optional<std::string> UserDefaultEntry(const std::string& mimeType) {
  const std::vector<std::string> lines = Lines(UserMimeAppsList());
  const Place place = Find(lines, mimeType);
  if (!place.entry) return std::nullopt;
  return lines[*place.entry].substr(mimeType.size() + 1);
}

bool RestoreUserDefaultEntry(const std::string& mimeType, const std::optional<std::string>& entry) {
  const std::string path = UserMimeAppsList();
  std::vector<std::string> lines = Lines(path);
  const Place place = Find(lines, mimeType);
  // The entry is replaced, removed or added; with nothing there and nothing to write, the file is
  // left alone.
  if (place.entry && entry) {
    lines[*place.entry] = mimeType + "=" + *entry;
  } else if (place.entry) {
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*place.entry));
  } else if (entry) {
    if (!place.hasSection) {
      lines.push_back(kDefaultSection);
      lines.push_back(mimeType + "=" + *entry);
    } else {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(place.sectionEnd), mimeType + "=" + *entry);
    }
  } else {
    return true;
  }
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return files::ReplaceFile(path, text);
}

// Without a ';' find gives npos, and substr then returns the whole entry.
std::string FirstDesktopFile(const std::string& entry) { return entry.substr(0, entry.find(';')); }

}  // namespace zyvo::filehandler
