// ArchiveReader::ExtractArchive: every name checked, then the members written
// one by one below the target folder, each walked to from the target without
// following links.
#include <algorithm>
#include <optional>
#include <vector>

#include "files/folder_handle.h"
#include "folders/known_folders.h"
#include "packages/archive_reader.h"
#include "packages/member_names.h"
#include "runtime/utf.h"

namespace mivora::packages {
namespace {

using zyvo::files::CreateFailure;
using zyvo::files::FolderHandle;
using zyvo::files::OutputFile;

constexpr std::size_t kBlockSize = std::size_t{256} * 1024;

std::string WithSlashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// The name below the target: what follows the prefix; none when the member
// does not begin with it.
std::optional<std::string> NameBelowTarget(const std::string& name, const std::string& prefix) {
  const std::string slashed = WithSlashes(name);
  if (!slashed.starts_with(prefix)) return std::nullopt;
  return name.substr(prefix.size());
}

enum class MemberOutcome { Written, Skipped, Failed };

// Streams the member into its file; a member that cannot be read to its end
// leaves no partial file behind.
MemberOutcome WriteMember(zyvo::archive::ZipMemberStream stream, const FolderHandle& folder,
                          const std::string& fileName, std::vector<char>& block) {
  CreateFailure failure = CreateFailure::None;
  OutputFile file = folder.CreateFile(fileName, failure);
  if (!file) return failure == CreateFailure::NameRefused ? MemberOutcome::Failed : MemberOutcome::Skipped;
  bool complete = static_cast<bool>(stream);
  while (complete) {
    const std::int64_t got = stream.Read(block.data(), block.size());
    if (got == 0) break;
    complete = got > 0 && file.Write(block.data(), static_cast<std::size_t>(got));
  }
  complete = file.Close() && complete;
  if (complete) return MemberOutcome::Written;
  folder.RemoveEntry(fileName);
  return MemberOutcome::Failed;
}

}  // namespace

bool ArchiveReader::ExtractArchive(std::u16string_view prefix, const std::u16string& target) {
  // 1. Nothing open: nothing to extract. An empty archive is done at once.
  if (!zip_.IsOpen()) return false;
  const std::uint64_t count = zip_.MemberCount();
  if (count == 0) return true;

  // 2. Every name is read and checked before anything is made.
  const std::string namePrefix = WithSlashes(zyvo::Utf16ToUtf8(prefix));
  std::vector<zyvo::archive::ZipMember> members(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    if (!zip_.Member(i, members[i]) || !IsSafeMemberName(members[i].name)) return false;
    const std::optional<std::string> below = NameBelowTarget(members[i].name, namePrefix);
    if (below && !below->empty() && !IsSafeMemberName(*below)) return false;
  }

  const std::string targetPath = zyvo::Utf16ToUtf8(target);
  if (!zyvo::folders::EnsureFolder(targetPath, 0777)) return false;
  const FolderHandle top = FolderHandle::Open(targetPath);
  if (!top) return false;

  // 3. The members in archive order.
  std::vector<char> block(kBlockSize);
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::optional<std::string> below = NameBelowTarget(members[i].name, namePrefix);
    if (!below) continue;
    const MemberPath path = SplitMemberName(*below);

    // The member's folder with its missing parents, walked from the target.
    FolderHandle folder = top.OpenSubfolder(".");
    for (const std::string& step : path.folders) {
      folder = folder.MakeSubfolder(step);
      if (!folder) return false;
    }
    // A folder entry is done once its folder is there.
    if (path.fileName.empty()) continue;
    if (WriteMember(zip_.OpenMember(i), folder, path.fileName, block) == MemberOutcome::Failed) return false;
  }
  return true;
}

}  // namespace mivora::packages
