/*
 * Keeps the pending registrations as lines of text and reads them back. Load and Save mirror each
 * other, with four fields parted by blanks and the folder in hex, so that blanks or line ends in a
 * path cannot break a line. The object holds only the file's path, so callers pass the full list
 * to each Save.
 */
#include "pending_registrations.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>

#include "files/descriptor.h"
#include "folders/known_folders.h"

namespace zyvo::cachemgr {
namespace {

std::string ToHex(const std::string& text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // The unsigned type matters: a byte above 127 could otherwise be negative and index outside the
  // digits. "/a" becomes "2f61".
  for (unsigned char c : text) {
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
  return out;
}

// Accepts just what ToHex writes, so capital digits and odd lengths fail. After a failure the text
// may hold the part already decoded.
bool FromHex(const std::string& hex, std::string* text) {
  auto value = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  if (hex.size() % 2 != 0) return false;
  text->clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int high = value(hex[i]), low = value(hex[i + 1]);
    if (high < 0 || low < 0) return false;
    *text += static_cast<char>(high << 4 | low);
  }
  return true;
}

bool ReadAll(const std::string& path, std::string* contents) {
  const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) contents->append(buffer, static_cast<std::size_t>(n));
  close(fd);
  // Zero is the end of the file; after a read error n is negative and the part read so far does
  // not count.
  return n == 0;
}

}  // namespace

std::string PendingFile::DefaultPath() { return folders::UserData() + "/zyvo/MivoraCacheMgr.pending"; }

std::vector<PendingRegistration> PendingFile::Load() const {
  std::vector<PendingRegistration> registrations;
  std::string contents;
  if (!ReadAll(path_, &contents)) return registrations;
  std::istringstream lines(contents);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    PendingRegistration registration;
    std::string hex;
    if (!(fields >> registration.process.pid >> registration.process.startTime >> registration.process.bootId >> hex))
      continue;
    if (FromHex(hex, &registration.folder) && !registration.folder.empty()) registrations.push_back(registration);
  }
  return registrations;
}

bool PendingFile::Save(const std::vector<PendingRegistration>& registrations) const {
  const std::string folder = path_.substr(0, path_.find_last_of('/'));
  if (!folders::EnsureFolder(folder, 0700)) return false;
  std::string text;
  // An empty boot identifier is written as "-", because a blank field would let the hex be read in
  // its place and the line be dropped.
  for (const PendingRegistration& r : registrations)
    text += std::to_string(r.process.pid) + " " + std::to_string(r.process.startTime) + " " +
            (r.process.bootId.empty() ? "-" : r.process.bootId) + " " + ToHex(r.folder) + "\n";
  const std::string staged = path_ + ".new";
  // A staged file left by an interrupted save would make the exclusive open below fail.
  unlink(staged.c_str());
  const int fd = open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  const bool written = files::WriteAll(fd, text.data(), text.size()) && fsync(fd) == 0;
  close(fd);
  // Until the rename succeeds the previous file stays as it was, so a failed save loses only the
  // newest change.
  if (!written || rename(staged.c_str(), path_.c_str()) != 0) {
    unlink(staged.c_str());
    return false;
  }
  return true;
}

}  // namespace zyvo::cachemgr
