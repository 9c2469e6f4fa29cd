// Fuzz target of ArchiveReader over arbitrary bytes: the bytes as a package
// file are opened, their members listed, each read as text, and the whole
// archive extracted into a throw-away folder. Nothing may be made outside
// that folder, whatever names the archive holds.
#include <cstdint>
#include <filesystem>

#include "archive/zip_reader.h"
#include "fuzz_support.h"
#include "packages/archive_reader.h"
#include "runtime/utf.h"

namespace mivora::packages {
namespace {

using fuzz::Require;
using fuzz::ScratchFolder;

constexpr std::uint64_t kMembersRead = 32;

void CheckArchive(const std::uint8_t* data, std::size_t size) {
  ScratchFolder::Clear();
  const std::filesystem::path file = ScratchFolder::Path() / "package.zip", target = ScratchFolder::Path() / "out";
  fuzz::WriteFile(file, data, size);

  zyvo::archive::ZipReader zip;
  if (!zip.Open(file.string())) return;
  ArchiveReader reader;
  Require(reader.Open(zyvo::Utf8ToUtf16(file.string())), "what the ZIP reader opens the package reader opens");
  const std::uint64_t count = zip.MemberCount();
  for (std::uint64_t index = 0; index < count && index < kMembersRead; ++index) {
    zyvo::archive::ZipMember member;
    if (!zip.Member(index, member)) continue;
    // A name that is not UTF-8 cannot be asked for: callers name members in UTF-16.
    std::u16string name = zyvo::Utf8ToUtf16(member.name), text;
    if (zyvo::Utf16ToUtf8(name) != member.name) continue;
    Require(reader.HasArchiveMember(name), "a listed member is found by its name");
    if (reader.ReadArchiveMember(name, index % 2 == 0, text))
      Require(text.size() <= kMemberTextLimit, "a member read as text is below the limit");
  }
  (void)reader.ExtractArchive(u"", zyvo::Utf8ToUtf16(target.string()));
  reader.Close();

  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(ScratchFolder::Path(), error))
    Require(entry.path() == file || entry.path() == target, "extraction makes nothing outside its target");
}

}  // namespace
}  // namespace mivora::packages

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mivora::packages::CheckArchive(data, size);
  return 0;
}
