#include "portal/static_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>

namespace zyvo::portal {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kPieceSize = 64 * 1024;

// One open file and the buffer its pieces pass through, for one answer.
struct OpenFile {
  explicit OpenFile(int descriptor) : fd(descriptor) {}
  ~OpenFile() { close(fd); }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  const int fd;
  std::array<char, kPieceSize> buffer;
};

// The file below `site` for a request path; nullopt for a path with a ".."
// step or one that does not begin with "/".
std::optional<fs::path> FileFor(const fs::path& site, const std::string& path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  fs::path file = site;
  for (const fs::path& step : fs::path(path).relative_path()) {
    if (step == "..") return std::nullopt;
    if (!step.empty() && step != ".") file /= step;
  }
  return file;
}

// A range whose first byte is at or past the end of the file cannot be
// served (cpp-httplib would answer 206 with a length near 2^64). -1 marks a
// suffix range ("bytes=-N"), which starts inside any file that is not empty.
bool StartsPastTheEnd(const httplib::Ranges& ranges, std::size_t size) {
  return std::any_of(ranges.begin(), ranges.end(), [size](const httplib::Range& range) {
    return range.first < 0 ? size == 0 : static_cast<std::size_t>(range.first) >= size;
  });
}

}  // namespace

std::string ContentTypeFor(const fs::path& file) {
  const std::string ending = file.extension().string();
  if (ending == ".xml") return "text/xml";
  if (ending == ".json") return "application/json";
  if (ending == ".html") return "text/html";
  if (ending == ".txt") return "text/plain";
  return "application/octet-stream";
}

bool ServeStaticFile(const fs::path& site, const httplib::Request& req, httplib::Response& res) {
  const std::optional<fs::path> file = FileFor(site, req.path);
  if (!file) return false;
  const int fd = open(file->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  auto opened = std::make_shared<OpenFile>(fd);
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return false;

  const auto size = static_cast<std::size_t>(info.st_size);
  if (StartsPastTheEnd(req.ranges, size)) {
    res.status = 416;
    res.set_header("Content-Range", "bytes */" + std::to_string(size));
    res.set_content("the range starts past the end of the file\n", "text/plain");
    return true;
  }
  auto provide = [opened](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
    const std::size_t want = std::min(length, kPieceSize);
    ssize_t got;
    do {
      got = pread(opened->fd, opened->buffer.data(), want, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    // A file that shrank while it was being sent ends the connection early.
    return got > 0 && sink.write(opened->buffer.data(), static_cast<std::size_t>(got));
  };
  if (size == 0) {
    // cpp-httplib takes a provider of length 0 for one without a length.
    res.set_content("", ContentTypeFor(*file));
  } else {
    res.set_content_provider(size, ContentTypeFor(*file), std::move(provide));
  }
  return true;
}

}  // namespace zyvo::portal
