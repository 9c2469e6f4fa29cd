// The multipart form of one item upload: the descriptive fields before the
// item's file, the optional thumbnail part, and the fields after it, as the
// bytes that go on the wire between the files' contents.
//
// Every field is written as CR LF, the delimiter ("--" and the request's
// boundary), CR LF, its Content-Disposition header and an empty line, then
// its value; so the body begins with an empty line. Texts are sent in UTF-8,
// the code page of every thread on this platform.
#pragma once

#include <string>
#include <string_view>

#include "MivoraFileHelper.h"

namespace mivora::publish {

// What the host asked to publish.
struct ItemUploadForm {
  std::u16string filePath;
  std::u16string thumbnailPath;  // a path that does not open: no thumbnail
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  bool overwrite = false;
  zyvoNubisUploadType kind = zyvoNubisUploadTypeLayer;
  std::u16string tags;  // comma-separated, sent unchanged
  std::u16string summary;
  std::u16string description;
  std::u16string credits;
};

// The names a file is published under, from the last component of its path
// (split at the last "/"; the extension starts at its last "."):
// for ".../My Layer.lpk" the name "My_Layer", the title "My Layer" and the
// file name "My Layer.lpk".
struct FileNames {
  std::u16string baseName;   // without the extension
  std::u16string extension;  // with its dot; empty when there is none
  std::u16string name;       // the base name with every space as "_"
  std::u16string fileName;   // base name and extension
};
FileNames FileNamesOf(std::u16string_view path);

// Empty when all four values are exactly zero; otherwise "xMin, yMin, xMax,
// yMax" with six decimals each and a period as the decimal point, whatever
// the process's locale.
std::string ExtentText(double xMin, double yMin, double xMax, double yMax);

// The fields name, type, typeKeywords, description, snippet, extent,
// accessInformation, spatialReference, overwrite, loadFrom and MAX_FILE_SIZE,
// then the file part's headers: the item's bytes follow it.
std::string HeadPart(const ItemUploadForm& form, std::u16string_view boundary);
// The thumbnail part's headers (its type is the extension without the dot):
// the thumbnail's bytes follow it.
std::string ThumbnailPart(std::u16string_view thumbnailPath, std::u16string_view boundary);
// The fields url, title and tags, and the closing delimiter.
std::string TailPart(const ItemUploadForm& form, std::u16string_view boundary);

}  // namespace mivora::publish
