// The folders and files of a download run of the updates dialog: a fresh run
// folder named after the local date and time below a base folder, one folder
// per product in it, each installer under its own file name.
//
// Product names and download locations come from packet files on the web:
// a name that is to become a folder or file name in the run folder must be a
// plain entry name, so that nothing is written outside the run folder.
#pragma once

#include <string>
#include <string_view>

namespace mivora::updates {

// The run folder's stamp made of a date and a time text: joined by a blank,
// trimmed at the right, every "/", " ", "-", "." and ":" made "_" and every
// "," left out ("Saturday, December 19, 2026" and "13:05:09" give
// Saturday_December_19_2026_13_05_09).
std::u16string RunFolderStamp(std::u16string_view date, std::u16string_view time);

// The stamp of the local time now: the date in the user's long date format,
// the time as "hh:mm:ss" on a 24-hour clock (user default locale).
std::u16string RunFolderStampNow();

// folder + "/" + name + "/", with one separator where folder ends with one.
std::u16string SubFolder(std::u16string_view folder, std::u16string_view name);

// Not empty, not "." or "..", and without "/", "\", NUL or any other control
// character (C0, DEL, C1).
bool IsPlainEntryName(std::u16string_view name);

// The file name of a download location: its last path segment (for a web
// address, without the query and fragment); empty when there is none, or the
// location is too long to split (update_location.h).
std::u16string DownloadFileName(std::u16string_view location);

}  // namespace mivora::updates
