// ArchiveReader::ExtractArchive: every name checked, the members' folders
// made in archive order, then their files written by several writers at
// once, each file walked to from the target without following links.
//
// Members are independent, so their data is inflated on as many threads as
// the machine has cores (at most kMostWriters), each with a reader of its
// own on the archive. What limits them: a reader holds the archive's whole
// directory (about kReaderBytesPerMember a member), so the readers together
// stay within kReadersMemory and an archive of very many members gets fewer
// writers (one for more than about 45,000); one member inflates on one
// core, so the largest member's time is the least the extraction takes. All members of
// one name go to one writer, in archive order, so the last of them is the
// one left. The largest names are handed out first, so that a big member
// does not start last and hold up the end.
#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "files/folder_handle.h"
#include "folders/known_folders.h"
#include "packages/archive_reader.h"
#include "packages/member_names.h"
#include "runtime/utf.h"

namespace mivora::packages {
namespace {

using zyvo::archive::ZipReader;
using zyvo::files::CreateFailure;
using zyvo::files::FolderHandle;
using zyvo::files::OutputFile;

constexpr std::size_t kBlockSize = 256 * 1024;
constexpr unsigned kMostWriters = 8;
constexpr std::uint64_t kReaderBytesPerMember = 460;
constexpr std::uint64_t kReadersMemory = 40 << 20;

// How many writers extract the jobs of an archive of memberCount members.
std::size_t WritersFor(std::size_t jobs, std::uint64_t memberCount) {
  const std::uint64_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::uint64_t readers = kReadersMemory / (kReaderBytesPerMember * std::max<std::uint64_t>(memberCount, 1));
  const std::uint64_t writers = std::min<std::uint64_t>({cores, kMostWriters, std::max<std::uint64_t>(readers, 1), jobs});
  return static_cast<std::size_t>(writers);
}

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

// One file of the target and the members written to it, in archive order.
struct FileJob {
  std::vector<std::string> folders;
  std::string fileName;
  std::vector<std::uint64_t> members;
  std::uint64_t bytes = 0;
};

// The folder of a job, walked to from the target; the last one walked is kept
// for the next job, since members of one folder usually come together.
class FolderWalker {
 public:
  explicit FolderWalker(const FolderHandle& top) : top_(top) {}

  // make: missing folders are made, else only opened.
  const FolderHandle* Walk(const std::vector<std::string>& steps, bool make) {
    if (last_ && steps == lastSteps_) return &last_;
    FolderHandle folder = top_.OpenSubfolder(".");
    for (const std::string& step : steps) {
      folder = make ? folder.MakeSubfolder(step) : folder.OpenSubfolder(step);
      if (!folder) return nullptr;
    }
    last_ = std::move(folder);
    lastSteps_ = steps;
    return &last_;
  }

 private:
  const FolderHandle& top_;
  FolderHandle last_;
  std::vector<std::string> lastSteps_;
};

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

// The files to write, once every folder is made in archive order. A folder
// whose name an earlier member's file takes cannot be made, as when the
// members are written one after the other; a file whose name a folder
// already took is skipped.
bool MakeFoldersAndPlanFiles(const std::vector<zyvo::archive::ZipMember>& members,
                             const std::string& namePrefix, const FolderHandle& top, std::vector<FileJob>& jobs) {
  std::unordered_map<std::string, std::size_t> jobOfName;
  std::unordered_set<std::string> madeFolders;
  FolderWalker walker(top);
  for (std::uint64_t i = 0; i < members.size(); ++i) {
    const std::optional<std::string> below = NameBelowTarget(members[i].name, namePrefix);
    if (!below) continue;
    MemberPath path = SplitMemberName(*below);

    std::string name;
    for (const std::string& step : path.folders) {
      name += step;
      if (madeFolders.insert(name).second && jobOfName.contains(name)) return false;
      name += '/';
    }
    if (!walker.Walk(path.folders, true)) return false;
    // A folder entry is done once its folder is there.
    if (path.fileName.empty()) continue;
    name += path.fileName;
    if (madeFolders.contains(name)) continue;

    const auto [found, added] = jobOfName.try_emplace(name, jobs.size());
    if (added) jobs.push_back({std::move(path.folders), std::move(path.fileName), {}, 0});
    FileJob& job = jobs[found->second];
    job.members.push_back(i);
    job.bytes += members[i].size;
  }
  return true;
}

// The writers: each takes the next job until none is left or one failed.
class ParallelWrite {
 public:
  ParallelWrite(const std::vector<FileJob>& jobs, const FolderHandle& top, const std::string& archivePath)
      : jobs_(jobs), top_(top), archivePath_(archivePath) {}

  // The calling thread is one of the writers, with the archive already open.
  bool Run(const ZipReader& openArchive, std::size_t writers) {
    std::vector<std::thread> threads;
    for (std::size_t i = 1; i < writers; ++i) {
      try {
        threads.emplace_back([this] { WriteWithOwnReader(); });
      } catch (const std::system_error&) {
        break;  // fewer writers: the ones there do the work
      }
    }
    Guarded([&] { Write(openArchive); });
    for (std::thread& thread : threads) thread.join();
    if (error_) std::rethrow_exception(error_);
    return !failed_;
  }

 private:
  // An exception of a writer (out of memory) is handed to the caller.
  template <class Work>
  void Guarded(Work work) {
    try {
      work();
    } catch (...) {
      failed_ = true;
      const std::lock_guard lock(errorLock_);
      if (!error_) error_ = std::current_exception();
    }
  }

  void WriteWithOwnReader() {
    Guarded([this] {
      ZipReader reader;
      if (!reader.Open(archivePath_)) {
        failed_ = true;
        return;
      }
      Write(reader);
    });
  }

  void Write(const ZipReader& zip) {
    std::vector<char> block(kBlockSize);
    FolderWalker walker(top_);
    while (!failed_) {
      const std::size_t next = next_++;
      if (next >= jobs_.size()) return;
      const FileJob& job = jobs_[next];
      const FolderHandle* folder = walker.Walk(job.folders, false);
      if (!folder) {
        failed_ = true;
        return;
      }
      for (const std::uint64_t member : job.members)
        if (WriteMember(zip.OpenMember(member), *folder, job.fileName, block) == MemberOutcome::Failed) {
          failed_ = true;
          return;
        }
    }
  }

  const std::vector<FileJob>& jobs_;
  const FolderHandle& top_;
  const std::string archivePath_;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> failed_{false};
  std::mutex errorLock_;
  std::exception_ptr error_;
};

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

  // 3. The folders in archive order, then the files, the largest first.
  std::vector<FileJob> jobs;
  if (!MakeFoldersAndPlanFiles(members, namePrefix, top, jobs)) return false;
  members.clear();
  members.shrink_to_fit();
  std::stable_sort(jobs.begin(), jobs.end(), [](const FileJob& a, const FileJob& b) { return a.bytes > b.bytes; });
  return ParallelWrite(jobs, top, zyvo::Utf16ToUtf8(path_)).Run(zip_, WritersFor(jobs.size(), count));
}

}  // namespace mivora::packages
