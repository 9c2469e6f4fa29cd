/*
 * Makes the names a download run uses on disk: a time stamp for the run folder, folder paths that
 * end in a separator, and file names taken from download locations. DownloadFileName does not
 * check what it returns, so its result has to pass IsPlainEntryName before it becomes part of a
 * path.
 */
#include "updates/run_folder.h"

#include <optional>

#include "net/web_address.h"
#include "packages/file_utilities.h"
#include "updates/update_location.h"
#include "zyvo/locale.h"

namespace mivora::updates {
namespace {

bool IsControlCharacter(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// A text of one of the locale's date or time functions; empty when it fails.
template <class Format>
std::u16string LocaleText(Format format) {
  // The functions get the full buffer size and return 0 on failure, which becomes an empty text.
  char16_t text[256] = {};
  return format(text, 256) > 0 ? std::u16string(text) : std::u16string();
}

}  // namespace

std::u16string RunFolderStamp(std::u16string_view date, std::u16string_view time) {
  std::u16string joined(date);
  joined += u' ';
  joined += time;
  while (!joined.empty() && (joined.back() == u' ' || joined.back() == u'\t')) joined.pop_back();
  std::u16string stamp;
  for (const char16_t c : joined) {
    // Dropping the comma leaves one underscore for a comma and blank: "19, 2026" becomes 19_2026,
    // not 19__2026.
    if (c == u',') continue;
    const bool separator = c == u'/' || c == u' ' || c == u'-' || c == u'.' || c == u':';
    stamp += separator ? u'_' : c;
  }
  return stamp;
}

std::u16string RunFolderStampNow() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  const std::u16string date = LocaleText(
      [&](char16_t* text, int size) { return GetDateFormat(LOCALE_USER_DEFAULT, DATE_LONGDATE, &now, nullptr, text, size); });
  const std::u16string time = LocaleText([&](char16_t* text, int size) {
    return GetTimeFormat(LOCALE_USER_DEFAULT, TIME_FORCE24HOURFORMAT, &now, u"hh:mm:ss", text, size);
  });
  return RunFolderStamp(date, time);
}

std::u16string SubFolder(std::u16string_view folder, std::u16string_view name) {
  return packages::JoinPath(std::u16string(folder), name) + u'/';
}

bool IsPlainEntryName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..") return false;
  for (const char16_t c : name)
    if (c == u'/' || c == u'\\' || IsControlCharacter(c)) return false;
  return true;
}

std::u16string DownloadFileName(std::u16string_view location) {
  // Cut before the split, so that a slash in the query is not taken for a folder:
  // setup.exe?from=a/b gives setup.exe. Without either mark, substr keeps the whole address.
  if (net::IsWebAddress(location)) location = location.substr(0, location.find_first_of(u"?#"));
  const std::optional<LocationParts> parts = SplitLocation(location);
  return parts ? parts->name + parts->extension : std::u16string();
}

}  // namespace mivora::updates
