/*
 * Opens files by path, turns down what is not a regular file as a source, and moves bytes until
 * the end or the asked count. Copying tries the kernel's own copy first and falls back to a read
 * and write loop.
 */
#include "files/file_contents.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "files/descriptor.h"

namespace zyvo::files {
namespace {

// A regular file opened for reading; -1 for anything else.
int OpenRegularFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st{};
  // The check is made on the open descriptor, so it concerns the very file that will be read.
  if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd);
    return -1;
  }
  return fd;
}

// The copy through this process, for file systems the kernel cannot copy between.
bool CopyThroughBuffer(int from, int to) {
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t got = read(from, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    // 0 is the end of the file and so success; a negative result is a failed read.
    if (got <= 0) return got == 0;
    if (!WriteAll(to, buffer.data(), static_cast<std::size_t>(got))) return false;
  }
}

// Errors of a first copy_file_range that mean "not between these files".
bool KernelCannotCopy(int error) {
  return error == EXDEV || error == ENOSYS || error == EOPNOTSUPP || error == EINVAL;
}

}  // namespace

bool CopyFileContents(const std::string& from, const std::string& to) {
  Descriptor source(OpenRegularFile(from));
  // The source comes first: when it cannot be opened, the target is neither created nor emptied.
  if (source.get() < 0) return false;
  Descriptor target(open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (target.get() < 0) return false;
  for (bool first = true;; first = false) {
    // Null offsets make both descriptors' own positions advance, so each call goes on where the
    // last one ended.
    const ssize_t copied = copy_file_range(source.get(), nullptr, target.get(), nullptr, 1 << 30, 0);
    if (copied == 0) break;
    if (copied > 0) continue;
    if (errno == EINTR) continue;
    // Falling back is allowed on the first call alone, when no byte has been copied yet.
    if (!first || !KernelCannotCopy(errno) || !CopyThroughBuffer(source.get(), target.get())) return false;
    break;
  }
  return target.Close();
}

std::optional<std::string> ReadFileStart(const std::string& path, std::size_t count) {
  const Descriptor file(OpenRegularFile(path));
  if (file.get() < 0) return std::nullopt;
  std::string bytes(count, '\0');
  std::size_t done = 0;
  while (done < count) {
    const ssize_t got = read(file.get(), bytes.data() + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  // Cuts the unread zeros off: with count 512 and a 100-byte file, 100 bytes remain.
  bytes.resize(done);
  return bytes;
}

}  // namespace zyvo::files
