/*
 * Copies the component's enumeration into the caller's vector, which is cleared first so that no
 * older entries survive a failure.
 */
#include "packages/installed_products.h"

#include "zyvo/com_ptr.h"
#include "zyvo/component.h"
#include "zyvo/platform_components.h"

namespace mivora::packages {

HRESULT ListInstalledProducts(std::vector<InstalledProduct>& products) {
  products.clear();
  zyvo::ComPtr<IInstalledProductEnumerator> enumerator;
  HRESULT hr = zyvo::CreateInstance(CLSID_InstalledProductEnumerator, &enumerator);
  if (FAILED(hr)) return hr;
  // Brings the new object into the running state before its first method is called.
  if (FAILED(hr = OleRun(enumerator.Get()))) return hr;
  zyvo::ComPtr<IEnumInstalledProducts> list;
  if (FAILED(hr = enumerator->EnumProducts(list.ReleaseAndGetAddressOf()))) return hr;
  if (!list) return E_UNEXPECTED;  // success without an enumerator
  if (FAILED(hr = list->Reset())) return hr;
  LONG code = 0;
  // Both are filled again at each step, so the vector stores copies of their text.
  zyvo::Bstr version, folder;
  while (list->Next(&code, version.Out(), folder.Out()) == S_OK)
    products.push_back({code, std::u16string(version.View()), std::u16string(folder.View())});
  return S_OK;
}

}  // namespace mivora::packages
