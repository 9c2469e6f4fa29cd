// The package cache: per user, where each package was unpacked, so that the
// same package is not downloaded and extracted again. One small XML record
// per package name and ID in the cache folder:
//
//   <ZYVO_PackageCacheInformation>
//     <Created>SECONDS</Created>              the package info's creation time
//     <UnpackedLocation>FOLDER/</UnpackedLocation>
//   </ZYVO_PackageCacheInformation>
//
// A record that cannot be read counts as absent. No lock: two processes
// writing the same record at once leave the last one's.
#pragma once

#include <string>

#include "zyvo/types.h"

namespace mivora::packages {

// $XDG_DATA_HOME/ZYVO/MivoraPackageCache/ (ends in "/").
std::u16string CacheFolder();
// Makes the cache folder when it is missing; false when it cannot be made.
bool MakeCacheFolder();

// Every character but the ASCII letters and digits becomes "_".
std::u16string SanitizeName(const std::u16string& text);

// Replaces the record of name and id (in an existing cache folder) with one
// holding created and folder (written with a trailing "/"); false when any
// step fails.
bool WriteCacheRecord(const std::u16string& name, const std::u16string& id, LONG created,
                      const std::u16string& folder);

// The record of the id: the one of this name and id, else one of the id
// under another name (the first by file name). Not found when there is none,
// it cannot be read, its "Created" is older than created (the package was
// published again since) or its folder is empty; when found, created takes
// the record's value. Whether the folder still exists is the caller's check.
bool LookUpCacheRecord(const std::u16string& name, const std::u16string& id, LONG& created,
                       std::u16string& folder);

}  // namespace mivora::packages
