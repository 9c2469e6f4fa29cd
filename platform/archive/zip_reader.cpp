#include "archive/zip_reader.h"

#include <zip.h>

#include <algorithm>
#include <utility>

namespace zyvo::archive {

ZipMemberStream::~ZipMemberStream() {
  if (file_) zip_fclose(file_);
}

ZipMemberStream::ZipMemberStream(ZipMemberStream&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), left_(other.left_) {}

ZipMemberStream& ZipMemberStream::operator=(ZipMemberStream&& other) noexcept {
  std::swap(file_, other.file_);
  std::swap(left_, other.left_);
  return *this;
}

std::int64_t ZipMemberStream::Read(void* buffer, std::size_t size) {
  if (!file_) return -1;
  // One byte more than is left shows data running past the declared size.
  const zip_int64_t got = zip_fread(file_, buffer, left_ < size ? left_ + 1 : size);
  if (got < 0) return -1;
  if (static_cast<std::uint64_t>(got) > left_) return -1;
  if (got == 0 && left_ != 0) return -1;  // the data ended early
  left_ -= static_cast<std::uint64_t>(got);
  return got;
}

ZipReader::~ZipReader() { Close(); }

bool ZipReader::Open(const std::string& path) {
  Close();
  int error = 0;
  archive_ = zip_open(path.c_str(), ZIP_RDONLY, &error);
  return archive_ != nullptr;
}

void ZipReader::Close() {
  // A read-only archive has nothing to write back: discard never fails.
  if (archive_) zip_discard(archive_);
  archive_ = nullptr;
}

std::uint64_t ZipReader::MemberCount() const {
  if (!archive_) return 0;
  const zip_int64_t count = zip_get_num_entries(archive_, 0);
  return count > 0 ? static_cast<std::uint64_t>(count) : 0;
}

bool ZipReader::Member(std::uint64_t index, ZipMember& member) const {
  if (!archive_) return false;
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive_, index, ZIP_FL_ENC_RAW, &stat) != 0) return false;
  if (!(stat.valid & ZIP_STAT_NAME) || !(stat.valid & ZIP_STAT_SIZE)) return false;
  member.name = stat.name;
  member.size = stat.size;
  return true;
}

bool ZipReader::Locate(std::string_view name, std::uint64_t& index) const {
  if (!archive_) return false;
  const zip_int64_t found = zip_name_locate(archive_, std::string(name).c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_RAW);
  if (found < 0) return false;
  index = static_cast<std::uint64_t>(found);
  return true;
}

ZipMemberStream ZipReader::OpenMember(std::uint64_t index) const {
  ZipMember member;
  if (!Member(index, member)) return ZipMemberStream();
  zip_file* file = zip_fopen_index(archive_, index, 0);
  return file ? ZipMemberStream(file, member.size) : ZipMemberStream();
}

}  // namespace zyvo::archive
