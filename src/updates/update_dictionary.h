// The dictionaries the updater hands out: one product's packets under
// ProductName + update name (Corvel10.0_2_0), and all products' packets
// together under "key1", "key2", ... in the order they were gathered.
#pragma once

#include <string>

#include "MivoraFileHelper.h"

namespace mivora::updates {

std::u16string ProductPacketKey(LONG productCode, std::u16string_view updateName);

// Adds each entry of source, in source's key order, to target under "key"
// and its position after target's entries (target's count read once, so
// positions continue where target ended). Failing reads and adds are
// skipped. As dictionaries keep their keys in code-unit order, ten entries
// or more enumerate key1, key10, key11, ..., key2.
void MergeUpdateDictionary(IObjectDictionary* source, IObjectDictionary* target);

}  // namespace mivora::updates
