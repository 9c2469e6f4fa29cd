/*
 * Turns a location into a parsed document: a web address is downloaded to a temporary path first,
 * then both kinds of location go through the same load and root check.
 */
#include "updates/update_document.h"

#include <optional>

#include "files/temporary_file.h"
#include "net/download_to_file.h"
#include "net/web_address.h"
#include "net/web_context.h"
#include "packages/file_utilities.h"
#include "runtime/utf.h"

namespace mivora::updates {

bool LoadUpdateDocument(const std::u16string& location, const DocumentSource& source,
                        zyvo::xml::Document& document) {
  // Declared outside the branch so that the temporary file outlives the load at the end.
  std::optional<zyvo::files::TemporaryFile> downloaded;
  std::u16string path = location;
  if (net::IsWebAddress(location)) {
    downloaded.emplace(source.temporaryPrefix);
    if (downloaded->path().empty()) return false;
    std::u16string url = location;
    if (net::DownloadToFile(net::MakeWebContext(), nullptr, source.agent, url, u"", 0, downloaded->path(), nullptr,
                            false) != net::TransferDone ||
        !packages::FileExists(downloaded->path()))
      return false;
    path = downloaded->path();
  }
  // A document without a root element counts as failed, so callers can walk DocumentElement()
  // untested.
  return document.LoadFile(zyvo::Utf16ToUtf8(path)) && document.DocumentElement();
}

}  // namespace mivora::updates
