// What the updates dialog shows of one update: its packet's fields, the
// line of the update list, and the details as a rich-text document.
#pragma once

#include <string>

#include "MivoraFileHelper.h"

namespace mivora::updates {

struct PacketFields {
  std::u16string targetProduct, title, description, downloadLocation, infoLink;
  zyvoUpdateType type = zyvoUpdateTypeQFE;
  LONG downloadSize = 0;
};

// The fields of a packet; a field that cannot be read stays empty (0).
PacketFields ReadPacketFields(IMivoraUpdatePacket* packet);

// "Full Product Release" for a release, "Service Pack" for a service pack,
// "Patch" for a patch and for every other number (strings 126 to 128).
std::u16string UpdateTypeLabel(zyvoUpdateType type);

// "<product> - <title>" (string 257).
std::u16string UpdateListText(const PacketFields& fields);

// The details document: a header that opens the document and declares its
// colour table, then string 125 filled with the product, title, kind, the
// size with thousands separators, the description and the information link.
// The packet's texts go in as they are: the rich edit reads only its own
// small subset of rich text and ignores, never loads or runs, anything else.
std::u16string UpdateDetailsDocument(const PacketFields& fields);

}  // namespace mivora::updates
