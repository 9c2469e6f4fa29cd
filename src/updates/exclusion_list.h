// The user's exclusion list: product versions hidden from update checks.
//
//   HKEY_CURRENT_USER\Software\ZYVO\Mivora Updater\Settings\ExcludeList
//     <ProductName><version>   REG_DWORD, any data: excluded
//
// A value of that name of any other type excludes nothing. The key is
// created when missing, by readers too.
#pragma once

#include <string_view>

#include "registry/reg_key.h"
#include "zyvo/types.h"

namespace mivora::updates {

inline constexpr char16_t kExcludeListKey[] = u"Software\\ZYVO\\Mivora Updater\\Settings\\ExcludeList";

// The exclusion key, made if missing, open for reading and writing; empty
// when it cannot be opened, which excludes nothing.
zyvo::RegKey OpenExclusionList();

// Whether the list holds a number value for the product version.
bool IsExcluded(const zyvo::RegKey& list, LONG productCode, std::u16string_view version);

}  // namespace mivora::updates
