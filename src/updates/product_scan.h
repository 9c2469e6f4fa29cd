// The scan behind the updater's product methods: the installed versions of
// one product that are not excluded and pass the version filter, each
// version's manifest, and its applicable updates.
//
// Check mode stops at the first applicable update and reads no packet file.
// List mode reads the packet file of each applicable update and files the
// packet under ProductName + update name (a later one of the same key
// replaces the earlier); a packet file that cannot be read or is incomplete
// is left out. A manifest that cannot be read, or lists nothing, ends the
// scan at once with nothing found: no dictionary in list mode, even when an
// earlier version had contributed packets.
#pragma once

#include <string>

#include "MivoraFileHelper.h"
#include "zyvo/com_ptr.h"

namespace mivora::updates {

struct ProductQuery {
  LONG productCode = 0;
  std::u16string_view version;  // empty: every installed version
  zyvoUpdateType filter = zyvoUpdateTypeAny;
};

// Whether an update applies to an installed version of the product.
bool CheckProductUpdates(const std::u16string& updateAddress, const ProductQuery& query);

// found receives the dictionary of packets, or stays empty (the installed
// products cannot be listed, or the scan ended at a manifest). Only a
// dictionary that cannot be made is a failure.
HRESULT ListProductUpdates(const std::u16string& updateAddress, const ProductQuery& query,
                           zyvo::ComPtr<IObjectDictionary>& found);

}  // namespace mivora::updates
