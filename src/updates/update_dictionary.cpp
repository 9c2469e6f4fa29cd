/*
 * Builds the keys packets are filed under and copies one dictionary's packets into another with
 * fresh numbers.
 */
#include "updates/update_dictionary.h"

#include <string>

#include "runtime/utf.h"
#include "updates/product_table.h"
#include "zyvo/com_ptr.h"

namespace mivora::updates {

std::u16string ProductPacketKey(LONG productCode, std::u16string_view updateName) {
  std::u16string key(ProductName(productCode));
  key += updateName;
  return key;
}

void MergeUpdateDictionary(IObjectDictionary* source, IObjectDictionary* target) {
  LONG before = 0, count = 0;
  if (FAILED(target->get_Count(&before)) || FAILED(source->get_Count(&count))) return;
  for (LONG i = 1; i <= count; ++i) {
    zyvo::ComPtr<IUnknown> item;
    if (FAILED(source->get_Item(*zyvo::Variant(i).Get(), item.ReleaseAndGetAddressOf()))) continue;
    // The number follows i, so a failed read leaves a gap: with 3 entries in target and 2 in
    // source the keys are key4 and key5, or key5 alone when the first read fails.
    const std::u16string key = u"key" + zyvo::Utf8ToUtf16(std::to_string(static_cast<long long>(i) + before));
    target->Add(zyvo::Bstr(key).Get(), item.Get());
  }
}

}  // namespace mivora::updates
