// The installed products of the family, read through the outside
// InstalledProductEnumerator component as every program of the family reads
// them: created by its class identifier, started, EnumProducts, Reset, then
// Next until it answers anything but S_OK. The package target choice and the
// update checks take their products from here.
#pragma once

#include <string>
#include <vector>

#include "zyvo/types.h"

namespace mivora::packages {

struct InstalledProduct {
  LONG code = 0;
  std::u16string version;        // as the product names it ("10.0"), used unchanged
  std::u16string installFolder;  // as its installer registered it

  bool operator==(const InstalledProduct&) const = default;
};

// Fills products with the installed products in the enumerator's order. A
// failure to create or start the component, or of EnumProducts or Reset, is
// returned (products then stays empty); callers treat it as "nothing is
// installed" where that is their rule, and can still tell it from an empty
// list. A Next that answers neither S_OK nor S_FALSE ends the list early;
// what was read by then is kept and S_OK returned.
HRESULT ListInstalledProducts(std::vector<InstalledProduct>& products);

}  // namespace mivora::packages
