// The outside programs of the product family that the component library
// starts and talks to: where they are below the shared program files folder,
// what they are given, and what they leave behind for the library to read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zyvo::family {

// ---------------------------------------------------------------- file handler
//
// MivoraFileHandler /registerkml makes the current user's ".kml" files the
// product family's: the user hive's Software\Classes\.kml default value
// becomes kKmlFileClass, and the desktop's default application for
// kKmlMimeType becomes the handler's desktop file. /unregisterkml puts back
// what both were before. MivoraFileHandler FILE hands the file to the
// installed product's application.
inline constexpr char kFileHandlerProgram[] = "/Mivora/bin/MivoraFileHandler";
inline constexpr char kRegisterKmlSwitch[] = "/registerkml";
inline constexpr char kUnregisterKmlSwitch[] = "/unregisterkml";
inline constexpr char16_t kKmlExtensionKey[] = u"Software\\Classes\\.kml";
inline constexpr char16_t kKmlFileClass[] = u"Mivora.kmlfile";
inline constexpr char kKmlMimeType[] = "application/vnd.google-earth.kml+xml";

// Whether a .kml default value names the family's class: the whole text, in
// any letter case, so a longer or shorter one does not.
inline bool IsKmlFileClass(std::u16string_view fileClass) {
  constexpr std::u16string_view kClass = kKmlFileClass;
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  if (fileClass.size() != kClass.size()) return false;
  for (std::size_t i = 0; i < kClass.size(); ++i)
    if (lower(fileClass[i]) != lower(kClass[i])) return false;
  return true;
}

// ---------------------------------------------------------------- cache manager
//
// MivoraCacheMgr, started without arguments, makes the message endpoint
// below and deletes each folder registered with it once the registered
// process has ended. A registration is one data-copy message with tag
// kCacheRegistrationTag and a block of kCacheRegistrationSize bytes: the
// folder path as UTF-16 (little-endian) with its terminator in the first
// kCachePathUnits units, the rest of that field zero, then the process
// identifier as a signed 32-bit little-endian number.
inline constexpr char kCacheManagerProgram[] = "/Mivora/bin/MivoraCacheMgr";
inline constexpr char kCacheManagerClass[] = "MivoraCacheMgr";
inline constexpr char kCacheManagerTitle[] = "MivoraCacheWind";
inline constexpr std::uint64_t kCacheRegistrationTag = 255;
inline constexpr std::size_t kCachePathUnits = 260;
inline constexpr std::size_t kCacheProcessOffset = 2 * kCachePathUnits;
inline constexpr std::size_t kCacheRegistrationSize = kCacheProcessOffset + 4;

struct CacheRegistration {
  std::u16string folder;
  std::int32_t process = 0;
};

// The block for a folder of at most kCachePathUnits - 1 units (longer ones
// give nothing: a shortened path names another folder).
inline std::optional<std::vector<std::uint8_t>> EncodeCacheRegistration(std::u16string_view folder,
                                                                       std::int32_t process) {
  if (folder.size() >= kCachePathUnits) return std::nullopt;
  std::vector<std::uint8_t> block(kCacheRegistrationSize, 0);
  for (std::size_t i = 0; i < folder.size(); ++i) {
    block[2 * i] = static_cast<std::uint8_t>(folder[i]);
    block[2 * i + 1] = static_cast<std::uint8_t>(folder[i] >> 8);
  }
  const auto value = static_cast<std::uint32_t>(process);
  for (int i = 0; i < 4; ++i) block[kCacheProcessOffset + i] = static_cast<std::uint8_t>(value >> (8 * i));
  return block;
}

// The registration in a block of exactly the right size whose path field
// holds its terminator; the folder stops at the terminator.
inline std::optional<CacheRegistration> DecodeCacheRegistration(const std::vector<std::uint8_t>& block) {
  if (block.size() != kCacheRegistrationSize) return std::nullopt;
  CacheRegistration registration;
  for (std::size_t i = 0;; ++i) {
    if (i == kCachePathUnits) return std::nullopt;
    const char16_t unit = static_cast<char16_t>(block[2 * i] | (block[2 * i + 1] << 8));
    if (unit == 0) break;
    registration.folder += unit;
  }
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<std::uint32_t>(block[kCacheProcessOffset + i]) << (8 * i);
  registration.process = static_cast<std::int32_t>(value);
  return registration;
}

}  // namespace zyvo::family
