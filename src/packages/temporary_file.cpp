/*
 * Ties a temporary file to an object's lifetime, keeping its path as UTF-16 and converting it to
 * UTF-8 for removal.
 */
#include "packages/temporary_file.h"

#include "files/path_tests.h"
#include "files/temp_files.h"
#include "runtime/utf.h"

namespace mivora::packages {

TemporaryFile::TemporaryFile(const std::string& prefix)
    : path_(zyvo::Utf8ToUtf16(zyvo::files::MakeTempFile(prefix))) {}

TemporaryFile::~TemporaryFile() {
  if (!path_.empty()) zyvo::files::RemoveFile(zyvo::Utf16ToUtf8(path_));
}

}  // namespace mivora::packages
