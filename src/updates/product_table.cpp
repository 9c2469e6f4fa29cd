/*
 * Keeps one constant table of products and answers each lookup by code from it, with a fallback
 * value for a code that has no row.
 */
#include "updates/product_table.h"

#include "resource_ids.h"

namespace mivora::updates {
namespace {

struct Product {
  LONG code;
  std::u16string_view name;
  std::u16string_view folder;
  UINT settingsText;  // 0: not listed
};

// Row 0 has a name but no folder or settings text, so only ProductName tells code 0 from an
// unknown one. The names and folders are literals, so the returned views stay valid.
constexpr Product kProducts[] = {
    {0, u"Mivora", u"", 0},
    {1, u"Corvel", u"Corvel/", IDS_SETTINGS_CORVEL},
    {2, u"Brantel", u"Brantel/", IDS_SETTINGS_BRANTEL},
    {3, u"Lectum", u"Lectum/", IDS_SETTINGS_LECTUM},
    {4, u"Voyel", u"Voyel/", IDS_SETTINGS_VOYEL},
    {5, u"Halvor", u"Halvor/", IDS_SETTINGS_HALVOR},
};

const Product* Find(LONG code) {
  for (const Product& product : kProducts)
    if (product.code == code) return &product;
  return nullptr;
}

}  // namespace

std::u16string_view ProductName(LONG code) {
  const Product* product = Find(code);
  return product ? product->name : u"Unknown";
}

std::u16string_view ProductFolder(LONG code) {
  const Product* product = Find(code);
  return product ? product->folder : u"";
}

UINT SettingsListText(LONG code) {
  const Product* product = Find(code);
  return product ? product->settingsText : 0;
}

}  // namespace mivora::updates
