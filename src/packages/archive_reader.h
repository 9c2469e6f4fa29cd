// One open ZIP package: whether it holds a member, a member read as text, and
// the extraction of its members into a folder.
//
// Member names are the archive's own bytes (UTF-8); a name asked for is
// looked up without regard to case, first as given and then with "\" turned
// into "/". Paths are UTF-16 as the callers hold them.
#pragma once

#include <string>
#include <string_view>

#include "archive/zip_reader.h"

namespace mivora::packages {

// A member of this size or more is not read as text.
inline constexpr std::uint64_t kMemberTextLimit = 4'000'000;

class ArchiveReader {
 public:
  // True at once when the archive open now has the same path; otherwise the
  // open one is closed and path opened.
  bool Open(const std::u16string& path);
  void Close();

  // The name's "\" become "/" when only that form is found.
  bool HasArchiveMember(std::u16string& name);
  // Reads the member whole into text (from its first "<" with fromFirstTag,
  // empty when there is none); false when nothing is open, the member is not
  // found, is kMemberTextLimit bytes or larger, or no byte could be read.
  bool ReadArchiveMember(std::u16string& name, bool fromFirstTag, std::u16string& text);
  // Extracts the members whose names begin with prefix (every member when it
  // is empty), without the prefix, below target, in archive order; a later
  // member of a name replaces an earlier one. Every name is checked first:
  // one that could reach outside target (member_names.h) refuses the whole
  // archive before anything is made. A member's data passes in blocks, so
  // memory does not grow with its size. False when nothing is open, a folder
  // cannot be made, a name is refused by the file system, or a member's data
  // cannot be read to its end or has the wrong checksum (its partial file is
  // removed); a member file that cannot be created is skipped.
  bool ExtractArchive(std::u16string_view prefix, const std::u16string& target);

 private:
  bool Locate(std::u16string& name, std::uint64_t& index) const;

  zyvo::archive::ZipReader zip_;
  std::u16string path_;
};

}  // namespace mivora::packages
