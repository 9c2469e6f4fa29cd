/*
 * Walks the products key two levels deep, product code and then version, into a sorted vector, and
 * serves that vector through a COM enumerator. EnumProducts reads everything up front and moves
 * the result into a new ProductList, so Next and Reset only move an index and never touch the
 * registry.
 */
#include "installed_products.h"

#include <algorithm>
#include <new>

#include "registry/reg_key.h"
#include "zyvo/com_ptr.h"
#include "zyvo/guarded_call.h"

namespace zyvo::components {
namespace {

// Versions compare run by run: digit runs as numbers, other characters as
// they are, so "9.3" < "10.0" and "10.0" < "10.0.1".
bool VersionLess(std::u16string_view a, std::u16string_view b) {
  auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      std::size_t ei = i, ej = j;
      while (ei < a.size() && isDigit(a[ei])) ++ei;
      while (ej < b.size() && isDigit(b[ej])) ++ej;
      std::u16string_view ra = a.substr(i, ei - i), rb = b.substr(j, ej - j);
      while (ra.size() > 1 && ra.front() == u'0') ra.remove_prefix(1);
      while (rb.size() > 1 && rb.front() == u'0') rb.remove_prefix(1);
      // With leading zeros gone, the longer run is the larger number, so no conversion is needed
      // that could overflow: "9" against "10" is 1 digit against 2, hence less.
      if (ra.size() != rb.size()) return ra.size() < rb.size();
      if (ra != rb) return ra < rb;
      // Skips the whole run, zeros included, so "1.02" and "1.2" rank as equal.
      i = ei;
      j = ej;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i;
      ++j;
    }
  }
  // At least one text is used up here, and the one with less left sorts first: "10.0" against
  // "10.0.1" leaves 0 and 2 characters.
  return a.size() - i < b.size() - j;
}

}  // namespace

LONG ReadInstalledProducts(std::vector<InstalledProduct>* products) {
  products->clear();
  const RegKey root = RegKey::Open(HKEY_LOCAL_MACHINE, std::u16string_view(kInstalledProductsKey));
  if (!root) return root.error() == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : root.error();
  for (const std::u16string& codeName : root.SubkeyNames()) {
    const std::optional<LONG> code = ProductCodeOfKeyName(codeName);
    // Subkeys that are not product codes, and versions without a readable install folder, are
    // skipped rather than failing the whole read.
    if (!code) continue;
    const RegKey codeKey = RegKey::Open(root.get(), codeName);
    if (!codeKey) continue;
    for (const std::u16string& version : codeKey.SubkeyNames()) {
      const RegKey versionKey = RegKey::Open(codeKey.get(), version);
      const auto folder = versionKey ? versionKey.ReadString(kInstallDirValue) : std::nullopt;
      if (folder) products->push_back({*code, version, *folder});
    }
  }
  // SubkeyNames returns only names, so a failed enumeration shows up in root.error();
  // ERROR_NO_MORE_ITEMS is its normal end.
  if (root.error() != ERROR_SUCCESS && root.error() != ERROR_NO_MORE_ITEMS) return root.error();
  std::sort(products->begin(), products->end(), [](const InstalledProduct& a, const InstalledProduct& b) {
    return a.code != b.code ? a.code < b.code : VersionLess(a.version, b.version);
  });
  return ERROR_SUCCESS;
}

HRESULT ProductList::Reset() {
  next_ = 0;
  return S_OK;
}

HRESULT ProductList::Next(LONG* code, BSTR* version, BSTR* installFolder) {
  if (!code || !version || !installFolder) return E_POINTER;
  *code = 0;
  *version = *installFolder = nullptr;
  // At the end the outputs stay 0 and null, and further calls give S_FALSE until Reset.
  if (next_ >= products_.size()) return S_FALSE;
  return GuardedCall([&] {
    const InstalledProduct& product = products_[next_];
    Bstr versionText(product.version), folderText(product.installFolder);
    *code = product.code;
    *version = versionText.Detach();
    *installFolder = folderText.Detach();
    // Advances only after both strings were made, so a call that failed can be repeated for the
    // same product.
    ++next_;
    return S_OK;
  });
}

HRESULT InstalledProductEnumerator::EnumProducts(IEnumInstalledProducts** products) {
  if (!products) return E_POINTER;
  *products = nullptr;
  return GuardedCall([&] {
    std::vector<InstalledProduct> found;
    const LONG error = ReadInstalledProducts(&found);
    if (error != ERROR_SUCCESS) return HRESULT_FROM_WIN32(error);
    return ProductList::Create(IID_IEnumInstalledProducts, reinterpret_cast<void**>(products), std::move(found));
  });
}

}  // namespace zyvo::components
