// The InstalledProductEnumerator class and its enumerator: the product
// registrations of the machine hive (layout in zyvo/platform_components.h),
// read once per EnumProducts.
#pragma once

#include <string>
#include <vector>

#include "component_object.h"
#include "zyvo/platform_components.h"

namespace zyvo::components {

struct InstalledProduct {
  LONG code = 0;
  std::u16string version;
  std::u16string installFolder;
};

// The registered products in the enumerator's order; the registry's error
// code when the products key exists but cannot be read. No key: no products.
LONG ReadInstalledProducts(std::vector<InstalledProduct>* products);

class ProductList final : public ComponentObject<ProductList, IEnumInstalledProducts> {
 public:
  explicit ProductList(std::vector<InstalledProduct> products) : products_(std::move(products)) {}

  HRESULT Reset() override;
  HRESULT Next(LONG* code, BSTR* version, BSTR* installFolder) override;

 private:
  std::vector<InstalledProduct> products_;
  std::size_t next_ = 0;
};

class InstalledProductEnumerator final
    : public ComponentObject<InstalledProductEnumerator, IInstalledProductEnumerator> {
 public:
  HRESULT EnumProducts(IEnumInstalledProducts** products) override;
};

}  // namespace zyvo::components
