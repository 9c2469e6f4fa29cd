// Loading a manifest or a packet file: a web address is fetched into a
// temporary file first (no progress callback), which is removed again on
// every path; a local path is read where it is.
#pragma once

#include <string>

#include "xml/xml_document.h"

namespace mivora::updates {

struct DocumentSource {
  const char* temporaryPrefix;  // of the temporary file a download goes into
  const char16_t* agent;        // the download's agent
};

inline constexpr DocumentSource kManifestSource{"updatemanifest", u"Mivora Update Manifest Download"};
inline constexpr DocumentSource kPacketSource{"mivoraupdate", u"Mivora Update Packet Download"};

// False when the download does not complete or the document is not
// well-formed XML.
bool LoadUpdateDocument(const std::u16string& location, const DocumentSource& source,
                        zyvo::xml::Document& document);

}  // namespace mivora::updates
