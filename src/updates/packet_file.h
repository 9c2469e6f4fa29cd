// The update packet file: an XML document whose root (of any name) describes
// one update in eight elements, their names in any case, the last of a name
// winning:
//
//   <packet>
//     <Product>Mivora Corvel 10.0</Product>  <Type>1</Type>  <ID>...</ID>
//     <Title>...</Title>  <InfoLink>...</InfoLink>  <Description>...</Description>
//     <DownloadSize>BYTES</DownloadSize>  <DownloadLocation>setup.exe</DownloadLocation>
//   </packet>
//
// "Type" and "DownloadSize" are whole numbers. A "DownloadLocation" whose
// folder part is not a web address (a bare name, sub/setup.exe) is found
// below the packet file's own folder.
#pragma once

#include <string>

#include "MivoraFileHelper.h"
#include "zyvo/com_ptr.h"

namespace mivora::updates {

// packet is emptied first and receives a MivoraUpdatePacket only when all
// eight elements were there (a non-empty "DownloadLocation" among them) and
// the numbers are whole numbers. False when the file cannot be fetched or
// read, when an element is empty or its value cannot be stored (a number
// that is not whole, a location too long to split); an incomplete packet
// reads true with no packet, so callers test the packet.
bool ReadUpdatePacket(const std::u16string& packetLocation, zyvo::ComPtr<IMivoraUpdatePacket>& packet);

}  // namespace mivora::updates
