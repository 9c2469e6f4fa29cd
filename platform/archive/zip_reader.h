// Reading ZIP archives (Zip64 included): the members' names and sizes, the
// lookup of a member by name, and each member's data as a stream, so that a
// member of any size passes through a buffer of the caller's size.
//
// Names are the bytes stored in the archive, never recoded (a blank stands
// for a NUL byte stored in a name, so a name is never cut short). The data
// of deflated members is inflated (by ISA-L's inflate, several times as fast
// as zlib's, from the compressed bytes libzip hands over), and every
// member's checksum is checked when its last byte has been read.
//
// One reader and the streams it opened belong to one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/internal_api.h"

struct zip;
struct zip_file;

namespace zyvo::archive {

struct Inflation;

struct ZipMember {
  std::string name;        // as stored: "/" separates folders, a folder entry ends in "/"
  std::uint64_t size = 0;  // the uncompressed size the archive declares
};

// The data of one member, in order.
class ZYVO_INTERNAL ZipMemberStream {
 public:
  ZipMemberStream() = default;
  ~ZipMemberStream();
  ZipMemberStream(ZipMemberStream&& other) noexcept;
  ZipMemberStream& operator=(ZipMemberStream&& other) noexcept;

  explicit operator bool() const { return file_ != nullptr; }
  // Reads up to size bytes: the count read, 0 after the last byte, -1 when
  // the data cannot be read (a cut archive, a damaged deflate stream, a
  // checksum that does not match, a size that is not the declared one).
  std::int64_t Read(void* buffer, std::size_t size);

 private:
  friend class ZipReader;
  ZipMemberStream(zip_file* file, std::uint64_t declaredSize, std::unique_ptr<Inflation> inflation);
  std::int64_t ReadInflated(void* buffer, std::size_t size);

  zip_file* file_ = nullptr;
  std::uint64_t left_ = 0;  // of the declared size
  // For a deflated member: file_ gives its compressed bytes, inflated here.
  std::unique_ptr<Inflation> inflation_;
};

class ZYVO_INTERNAL ZipReader {
 public:
  ZipReader() = default;
  ~ZipReader();  // Close()
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  // Opens the archive read-only, closing the one open before; false when the
  // file cannot be read or is not a ZIP archive.
  bool Open(const std::string& path);
  // Streams of the archive must be gone before it is closed.
  void Close();
  bool IsOpen() const { return archive_ != nullptr; }

  std::uint64_t MemberCount() const;
  // False for an index past the last member.
  bool Member(std::uint64_t index, ZipMember& member) const;
  // The first member whose name equals name, ASCII letters compared without
  // regard to case.
  bool Locate(std::string_view name, std::uint64_t& index) const;
  // An empty stream when the member cannot be opened (an unknown compression
  // method, encryption, a damaged header).
  ZipMemberStream OpenMember(std::uint64_t index) const;

 private:
  zip* archive_ = nullptr;
};

}  // namespace zyvo::archive
