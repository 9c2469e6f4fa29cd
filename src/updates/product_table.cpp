#include "updates/product_table.h"

namespace mivora::updates {
namespace {

struct Product {
  LONG code;
  std::u16string_view name;
  std::u16string_view folder;
};

constexpr Product kProducts[] = {
    {0, u"Mivora", u""},         {1, u"Corvel", u"Corvel/"}, {2, u"Brantel", u"Brantel/"},
    {3, u"Lectum", u"Lectum/"}, {4, u"Voyel", u"Voyel/"},   {5, u"Halvor", u"Halvor/"},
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

}  // namespace mivora::updates
