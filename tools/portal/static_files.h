// The static files of the site folder, streamed from disk in pieces.
#pragma once

#include <httplib.h>

#include <filesystem>
#include <string>

namespace zyvo::portal {

// Answers with the regular file below `site` that the percent-decoded request
// path names, leaving the status for cpp-httplib to set (200, or 206 for a
// byte range), or 416 with "Content-Range: bytes */SIZE" for a range that
// starts at or past the end. False, with `res` untouched, when there is no
// such file or the path tries to leave the folder ("..").
bool ServeStaticFile(const std::filesystem::path& site, const httplib::Request& req, httplib::Response& res);

// The Content-Type the emulator sends for a file name.
std::string ContentTypeFor(const std::filesystem::path& file);

}  // namespace zyvo::portal
