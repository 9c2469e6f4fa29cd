/*
 * Writes files with POSIX calls and reports failures as text. WriteWholeFile fills the path in
 * place; WriteFileAtomically runs it on a ".partial" sibling, then renames that over the target.
 */
#include "portal/file_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zyvo::portal {
namespace fs = std::filesystem;

bool WriteWholeFile(const fs::path& path, std::string_view content, std::string& error, fs::perms mode) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) {
    error = "cannot create " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  // The mode given to open() is only used for a new file.
  bool ok = fchmod(fd, static_cast<mode_t>(mode)) == 0;
  for (std::size_t done = 0; ok && done < content.size();) {
    const ssize_t n = write(fd, content.data() + done, content.size() - done);
    // An interrupted write is tried again; a short one advances done and the loop sends the rest.
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  // Read errno before close, which may change it.
  if (!ok) error = "cannot write " + path.string() + ": " + std::strerror(errno);
  // close can report a late write error; an earlier error text is kept.
  if (close(fd) != 0 && ok) {
    error = "cannot write " + path.string() + ": " + std::strerror(errno);
    ok = false;
  }
  return ok;
}

bool WriteFileAtomically(const fs::path& path, std::string_view content, std::string& error) {
  fs::path staging = path;
  staging += ".partial";
  if (!WriteWholeFile(staging, content, error)) return false;
  std::error_code ec;
  fs::rename(staging, path, ec);
  if (ec) {
    error = "cannot rename " + staging.string() + " to " + path.string() + ": " + ec.message();
    // This reuses ec, so the message must be built first.
    fs::remove(staging, ec);
    return false;
  }
  return true;
}

}  // namespace zyvo::portal
