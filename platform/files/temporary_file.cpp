/*
 * Ties a file from MakeTempFile to an object's lifetime, holding its path as UTF-16 and converting
 * it back for the removal.
 */
#include "files/temporary_file.h"

#include "files/path_tests.h"
#include "files/temp_files.h"
#include "runtime/utf.h"

namespace zyvo::files {

TemporaryFile::TemporaryFile(const std::string& prefix)
    : path_(Utf8ToUtf16(MakeTempFile(prefix))) {}

TemporaryFile::~TemporaryFile() {
  if (!path_.empty()) RemoveFile(Utf16ToUtf8(path_));
}

}  // namespace zyvo::files
