// The service address list: the portal's service addresses by slot, read once
// per process from the list file named by "HomeServerURIFile" (a web address
// or a local path) or from the built-in default location.
//
// The slots are process-wide and filled on the callers' apartment threads;
// once Base is filled they are never refreshed. A list that cannot be fetched
// or read (also one over 1 MiB, or a location over 1024 characters) leaves
// the slots empty and is tried again at the next request.
//
// While the list is being loaded (its own download under way), every slot
// reads as empty and a nested LoadServiceUriList does nothing: the download
// of the list reaches no portal host of its own and no token request, which
// would need the Secure address, can start from it.
#pragma once

#include <string>

namespace mivora::net {

// The slots, in the order of the list's elements.
enum ServiceUriSlot : int {
  kUriBase = 0,
  kUriSecure = 1,
  kUriUpdate = 2,
  kUriPingTest = 3,
  kUriSpeedTest = 4,
  kUriBingAdaptor = 5,
  kUriBasemapQuery = 6,
};
inline constexpr int kServiceUriSlotCount = 7;

// The location used when no "HomeServerURIFile" is set (a setting of the
// build: ZYVO_DEFAULT_URI_LIST).
const char16_t* DefaultServiceUriListLocation();

// Fills the slots unless Base is already filled.
void LoadServiceUriList();
// Copies the slot's value (possibly empty); false for a slot above 6.
bool GetServiceUri(int slot, std::u16string& uri);

}  // namespace mivora::net
