/*
 * Answers update questions for one product or the whole family, and shows the two dialogs. The
 * family calls loop over kAggregateProductOrder and go through the single-product calls, which
 * pass the update address and a query to the product scan; all four check the connection first.
 * Outputs are cleared before the work starts. The dialog fields are shared state: non-null while
 * their dialog is up, they turn a second call away.
 */
#include "updates/updater.h"

#include "net/service_uri_list.h"
#include "ui/dialog_window.h"
#include "updates/product_scan.h"
#include "updates/product_table.h"
#include "updates/update_dialog.h"
#include "updates/update_dictionary.h"
#include "updates/update_properties_dialog.h"
#include "zyvo/component.h"
#include "zyvo/guarded_call.h"

namespace mivora::updates {
namespace {

std::u16string UpdateAddress() {
  net::LoadServiceUriList();
  std::u16string address;
  net::GetServiceUri(net::kUriUpdate, address);
  return address;
}

// Remembers a dialog in its field while it is shown, on every way out.
template <class Dialog>
class Showing {
 public:
  // Holds the field by reference so that the destructor clears the caller's own pointer. Declare
  // it after the dialog, so the pointer is cleared before the dialog is destroyed.
  Showing(Dialog*& field, Dialog& dialog) : field_(field) { field_ = &dialog; }
  ~Showing() { field_ = nullptr; }
  Showing(const Showing&) = delete;
  Showing& operator=(const Showing&) = delete;

 private:
  Dialog*& field_;
};

}  // namespace

HRESULT CMivoraUpdater::RequireConnection() {
  VARIANT_BOOL connected = VARIANT_FALSE;
  // connected starts false, so a test that could not run counts as no connection.
  IsConnected(&connected);
  return connected ? S_OK : E_ACCESSDENIED;
}

HRESULT CMivoraUpdater::CheckForUpdates(VARIANT_BOOL* bUpdatesAvailable) {
  if (!bUpdatesAvailable) return E_POINTER;
  *bUpdatesAvailable = VARIANT_FALSE;
  return zyvo::GuardedCall([&] {
    if (const HRESULT hr = RequireConnection(); FAILED(hr)) return hr;
    for (LONG code : kAggregateProductOrder) {
      CheckForProductUpdates(code, nullptr, zyvoUpdateTypeAny, bUpdatesAvailable);
      // The answer depends on this break: the next product's call would first reset the flag to
      // false. A product whose call fails counts as having no update.
      if (*bUpdatesAvailable) break;
    }
    return S_OK;
  });
}

HRESULT CMivoraUpdater::GetUpdates(IObjectDictionary** ppUpdates) {
  if (!ppUpdates) return E_POINTER;
  *ppUpdates = nullptr;
  return zyvo::GuardedCall([&] {
    if (const HRESULT hr = RequireConnection(); FAILED(hr)) return hr;
    zyvo::ComPtr<IObjectDictionary> all;
    if (const HRESULT hr = zyvo::CreateInstance(CLSID_ObjectDictionary, &all); FAILED(hr)) return hr;
    for (LONG code : kAggregateProductOrder) {
      zyvo::ComPtr<IObjectDictionary> product;
      // A failed product leaves the pointer null and is left out; the others are still merged.
      GetProductUpdates(code, nullptr, zyvoUpdateTypeAny, product.ReleaseAndGetAddressOf());
      if (product) MergeUpdateDictionary(product.Get(), all.Get());
    }
    *ppUpdates = all.Detach();
    return S_OK;
  });
}

HRESULT CMivoraUpdater::CheckForProductUpdates(LONG eProductCode, BSTR bsVersion, zyvoUpdateType eType,
                                               VARIANT_BOOL* bUpdatesAvailable) {
  if (!bUpdatesAvailable) return E_POINTER;
  *bUpdatesAvailable = VARIANT_FALSE;
  return zyvo::GuardedCall([&] {
    if (const HRESULT hr = RequireConnection(); FAILED(hr)) return hr;
    if (CheckProductUpdates(UpdateAddress(), {eProductCode, zyvo::BstrView(bsVersion), eType}))
      *bUpdatesAvailable = VARIANT_TRUE;
    return S_OK;
  });
}

HRESULT CMivoraUpdater::GetProductUpdates(LONG eProductCode, BSTR bsVersion, zyvoUpdateType eType,
                                          IObjectDictionary** ppUpdates) {
  if (!ppUpdates) return E_POINTER;
  *ppUpdates = nullptr;
  return zyvo::GuardedCall([&] {
    if (const HRESULT hr = RequireConnection(); FAILED(hr)) return hr;
    // Filled locally and handed over at the end, so an error never comes with a partial
    // dictionary.
    zyvo::ComPtr<IObjectDictionary> found;
    if (const HRESULT hr = ListProductUpdates(UpdateAddress(), {eProductCode, zyvo::BstrView(bsVersion), eType}, found);
        FAILED(hr))
      return hr;
    *ppUpdates = found.Detach();
    return S_OK;
  });
}

HRESULT CMivoraUpdater::ShowProperties() {
  // A modal dialog keeps dispatching messages, so a second call can arrive while the first is
  // still in DoModal; it brings the open dialog forward instead of stacking another.
  if (propertiesDialog_) {
    propertiesDialog_->SetForegroundWindow();
    return E_PENDING;
  }
  return zyvo::GuardedCall([&] {
    CUpdatePropertiesDlg dialog;
    const Showing showing(propertiesDialog_, dialog);
    // S_FALSE covers Cancel as well as a dialog that could not be shown (-1).
    return dialog.DoModal(zyvo::ui::GetActiveWindow()) == zyvo::ui::IDOK ? S_OK : S_FALSE;
  });
}

HRESULT CMivoraUpdater::ShowUpdates() {
  if (updatesDialog_) {
    updatesDialog_->SetForegroundWindow();
    return E_PENDING;
  }
  return zyvo::GuardedCall([&] {
    // The dialog's Properties button calls back into this updater; ShowProperties checks the other
    // field, so both dialogs can be open together.
    CUpdateDlg dialog(zyvo::ComPtr<IMivoraUpdater>(this));
    const Showing showing(updatesDialog_, dialog);
    return dialog.DoModal(zyvo::ui::GetActiveWindow()) == zyvo::ui::IDOK ? S_OK : S_FALSE;
  });
}

HRESULT CMivoraUpdater::IsInstallRequired(BSTR, VARIANT_BOOL* bIsRequired) {
  if (!bIsRequired) return E_POINTER;
  *bIsRequired = VARIANT_FALSE;
  return S_OK;
}

HRESULT CMivoraUpdater::IsConnected(VARIANT_BOOL* bIsConnected) {
  if (!bIsConnected) return E_POINTER;
  *bIsConnected = VARIANT_FALSE;
  return zyvo::GuardedCall([&] {
    zyvo::ComPtr<IConnectionTest> test;
    // Without the test component the answer stays false, yet the call itself succeeds.
    if (SUCCEEDED(zyvo::CreateInstance(CLSID_ConnectionTest, &test)))
      test->TestConnectionToURL(zyvo::Bstr(UpdateAddress()).Get(), bIsConnected);
    return S_OK;
  });
}

}  // namespace mivora::updates
