#include "archive/zip_reader.h"

#include <isa-l/igzip_lib.h>
#include <zip.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace zyvo::archive {

// The inflation of one deflated member: its compressed bytes pass through
// input, and the checksum of what came out is kept as ZIP (and gzip) keep it.
struct Inflation {
  explicit Inflation(std::uint32_t expectedCrc) : crc(expectedCrc), input(64 * 1024) {
    isal_inflate_init(&state);
    state.crc_flag = ISAL_GZIP_NO_HDR;
  }
  inflate_state state;
  std::uint32_t crc;
  std::vector<std::uint8_t> input;
  bool inputEnded = false;
};

ZipMemberStream::ZipMemberStream(zip_file* file, std::uint64_t declaredSize, std::unique_ptr<Inflation> inflation)
    : file_(file), left_(declaredSize), inflation_(std::move(inflation)) {}

ZipMemberStream::~ZipMemberStream() {
  if (file_) zip_fclose(file_);
}

ZipMemberStream::ZipMemberStream(ZipMemberStream&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)), left_(other.left_), inflation_(std::move(other.inflation_)) {}

ZipMemberStream& ZipMemberStream::operator=(ZipMemberStream&& other) noexcept {
  std::swap(file_, other.file_);
  std::swap(left_, other.left_);
  std::swap(inflation_, other.inflation_);
  return *this;
}

std::int64_t ZipMemberStream::Read(void* buffer, std::size_t size) {
  if (!file_) return -1;
  // One byte more than is left shows data running past the declared size.
  const std::size_t asked = left_ < size ? left_ + 1 : size;
  const std::int64_t got = inflation_ ? ReadInflated(buffer, asked) : zip_fread(file_, buffer, asked);
  if (got < 0) return -1;
  if (static_cast<std::uint64_t>(got) > left_) return -1;
  if (got == 0 && left_ != 0) return -1;  // the data ended early
  left_ -= static_cast<std::uint64_t>(got);
  return got;
}

std::int64_t ZipMemberStream::ReadInflated(void* buffer, std::size_t size) {
  inflate_state& state = inflation_->state;
  for (;;) {
    if (state.block_state == ISAL_BLOCK_FINISH) {
      // Every byte is out: the checksum decides.
      return state.crc == inflation_->crc ? 0 : -1;
    }
    if (state.avail_in == 0 && !inflation_->inputEnded) {
      const zip_int64_t got = zip_fread(file_, inflation_->input.data(), inflation_->input.size());
      if (got < 0) return -1;
      inflation_->inputEnded = got == 0;
      state.next_in = inflation_->input.data();
      state.avail_in = static_cast<std::uint32_t>(got);
    }
    state.next_out = static_cast<std::uint8_t*>(buffer);
    state.avail_out = static_cast<std::uint32_t>(std::min<std::size_t>(size, 1u << 30));
    const std::uint32_t room = state.avail_out, input = state.avail_in;
    if (isal_inflate(&state) != ISAL_DECOMP_OK) return -1;
    const std::uint32_t produced = room - state.avail_out;
    if (produced > 0) return produced;
    // Nothing came out and nothing more went in: the stream was cut short.
    if (state.block_state != ISAL_BLOCK_FINISH && state.avail_in == input && (input > 0 || inflation_->inputEnded))
      return -1;
  }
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
  if (!archive_) return ZipMemberStream();
  zip_stat_t stat;
  zip_stat_init(&stat);
  constexpr zip_uint64_t kNeeded = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD | ZIP_STAT_CRC;
  if (zip_stat_index(archive_, index, ZIP_FL_ENC_RAW, &stat) != 0 || (stat.valid & kNeeded) != kNeeded)
    return ZipMemberStream();
  // Deflated and not encrypted: the compressed bytes, inflated here. Any
  // other member as libzip reads it (stored ones; the rest it refuses).
  const bool inflateHere = stat.comp_method == ZIP_CM_DEFLATE && stat.encryption_method == ZIP_EM_NONE;
  zip_file* file = zip_fopen_index(archive_, index, inflateHere ? ZIP_FL_COMPRESSED : 0);
  if (!file) return ZipMemberStream();
  return ZipMemberStream(file, stat.size, inflateHere ? std::make_unique<Inflation>(stat.crc) : nullptr);
}

}  // namespace zyvo::archive
