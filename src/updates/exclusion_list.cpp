/*
 * Opens the user's exclusion list and looks up one product version in it, where the value's name
 * carries the product and version.
 */
#include "updates/exclusion_list.h"

#include <optional>
#include <string>

#include "updates/product_table.h"

namespace mivora::updates {

zyvo::RegKey OpenExclusionList() {
  return zyvo::RegKey::Create(HKEY_CURRENT_USER, std::u16string_view(kExcludeListKey), KEY_READ | KEY_WRITE);
}

bool IsExcluded(const zyvo::RegKey& list, LONG productCode, std::u16string_view version) {
  if (!list) return false;
  std::u16string name(ProductName(productCode));
  name += version;
  // Only the type counts, not the number: a REG_DWORD of 0 still excludes, a string does not.
  const std::optional<zyvo::RegValue> value = list.Read(name);
  return value && value->type == REG_DWORD;
}

}  // namespace mivora::updates
