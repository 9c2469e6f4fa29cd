// Package recognition and the package info document (".pkinfo"): an XML
// document whose root's children name the package and where it lies.
//
//   <anything>
//     <name>Roads</name>  <id>...</id>  <size>BYTES</size>
//     <created>MILLISECONDS SINCE 1970</created>  <type>Layer Package</type>
//     <packagelocation>PATH OR URL</packagelocation>
//     <pkinfolocation>...</pkinfolocation>  <version>10.0</version>
//   </anything>
//
// Element names are compared without regard to case; the last of a name wins.
#pragma once

#include <string>

#include "MivoraFileHelper.h"
#include "progress/progress_sink.h"

namespace mivora::packages {

// The kind of a file or URL by the extension of its last path step.
zyvoPackageType PackageTypeOf(std::u16string_view fileOrUrl);
// ".lpk", ".mpk", ".tpk" or ".qpk".
bool IsPackageExtension(zyvoPackageType type);

// Whether the file starts as a ZIP archive does ("PK", letters in either
// case). A path that cannot be opened as a file (a folder) passes unchecked.
bool StartsLikeAPackage(const std::u16string& path);

// The agent of every package and package info download.
inline constexpr char16_t kPackageAgent[] = u"Mivora FileHandler Package Download";

// Where a package info is inside a package and below its unpacked folder.
inline constexpr char16_t kEmbeddedPackageInfo[] = u"zyvoinfo\\item.pkinfo";

struct PackageInfoRecord {
  std::u16string name = u"missing name";
  std::u16string id;
  LONG size = 0;
  LONG created = 0;  // seconds
  std::u16string type;
  std::u16string packageLocation;
  std::u16string location;  // "pkinfolocation"
  std::u16string version;
};

// The fields of a package helper that a read with storing on fills, each as
// its element is read.
struct StoredPackageInfo {
  std::u16string id;
  std::u16string location;
  std::u16string version;
  LONG created = 0;
};

// Reads the package info at a local path or a web address (downloaded into
// a temporary file, removed again, with sink as the progress sink). False
// when it cannot be fetched or loaded, has no root, or its "name" or "id"
// element has no text. A "size" or "created" text that is not a number
// leaves that field 0. store, when given, receives the fields it keeps.
bool ReadPackageInfo(const std::u16string& fileOrUrl, progress::CWinInetCallback* sink, PackageInfoRecord& record,
                     StoredPackageInfo* store = nullptr);

}  // namespace mivora::packages
