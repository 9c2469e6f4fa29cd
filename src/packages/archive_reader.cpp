/*
 * Keeps one ZIP reader and the path it was opened with. Open comes first: until it succeeds, both
 * member calls return false. They find members through Locate, which may rewrite the caller's
 * name.
 */
#include "packages/archive_reader.h"

#include <algorithm>
#include <vector>

#include "packages/package_text.h"
#include "runtime/utf.h"

namespace mivora::packages {

bool ArchiveReader::Open(const std::u16string& path) {
  // File names here tell case apart: only the very same path is the same archive.
  if (zip_.IsOpen() && path_ == path) return true;
  Close();
  // Kept even when opening fails; the IsOpen test above then makes a second Open of this path try
  // again.
  path_ = path;
  return zip_.Open(zyvo::Utf16ToUtf8(path));
}

void ArchiveReader::Close() {
  zip_.Close();
  path_.clear();
}

bool ArchiveReader::Locate(std::u16string& name, std::uint64_t& index) const {
  if (zip_.Locate(zyvo::Utf16ToUtf8(name), index)) return true;
  std::replace(name.begin(), name.end(), u'\\', u'/');
  return zip_.Locate(zyvo::Utf16ToUtf8(name), index);
}

bool ArchiveReader::HasArchiveMember(std::u16string& name) {
  std::uint64_t index = 0;
  return zip_.IsOpen() && Locate(name, index);
}

bool ArchiveReader::ReadArchiveMember(std::u16string& name, bool fromFirstTag, std::u16string& text) {
  std::uint64_t index = 0;
  if (!zip_.IsOpen() || !Locate(name, index)) return false;
  zyvo::archive::ZipMember member;
  zyvo::archive::ZipMemberStream stream = zip_.OpenMember(index);
  // The size is tested before the buffer is allocated, so at most 3,999,999 bytes are held.
  if (!stream || !zip_.Member(index, member) || member.size >= kMemberTextLimit) return false;

  std::vector<char> bytes(member.size);
  std::size_t read = 0;
  while (read < bytes.size()) {
    const std::int64_t got = stream.Read(bytes.data() + read, bytes.size() - read);
    // Bytes read before an error or early end are kept: 600 of 1,000 still become text.
    if (got <= 0) break;
    read += static_cast<std::size_t>(got);
  }
  if (read == 0) return false;

  std::string_view data(bytes.data(), read);
  if (fromFirstTag) {
    const std::size_t tag = data.find('<');
    data = tag == std::string_view::npos ? std::string_view() : data.substr(tag);
  }
  text = DecodePackageText(data);
  return true;
}

}  // namespace mivora::packages
