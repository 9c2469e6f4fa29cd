// MivoraUpdater: whether updates exist for the installed products, the
// updates themselves as MivoraUpdatePacket objects, and whether the update
// site can be reached.
//
// Every check tests the connection to the update address first (the service
// address list's Update slot) and answers E_ACCESSDENIED without one; the
// methods without a product argument test it once for themselves and once
// per product. Nothing is kept between calls: each check reads the installed
// products, the exclusion list, the manifests and (when listing) the packet
// files again. Out values are cleared first. ShowUpdates and ShowProperties
// run the updates dialog (update_dialog.h) and the automatic update settings
// dialog (update_properties_dialog.h) modally. Apartment-threaded; every
// download and dialog runs on the caller's thread.
#pragma once

#include <string>

#include "frame/com_object.h"
#include "MivoraFileHelper.h"

namespace mivora::updates {

class CUpdateDlg;
class CUpdatePropertiesDlg;

class CMivoraUpdater final : public frame::ComObject<CMivoraUpdater, IMivoraUpdater> {
 public:
  // IMivoraUpdater
  // The products in the order Corvel, Voyel, Lectum, Brantel, Halvor, every
  // installed version, every kind of update.
  HRESULT CheckForUpdates(VARIANT_BOOL* bUpdatesAvailable) override;
  // The packets of all products under "key1", "key2", ... (an empty
  // dictionary when there are none).
  HRESULT GetUpdates(IObjectDictionary** ppUpdates) override;
  // bsVersion empty or null: every installed version of the product.
  HRESULT CheckForProductUpdates(LONG eProductCode, BSTR bsVersion, zyvoUpdateType eType, VARIANT_BOOL* bUpdatesAvailable) override;
  // The product's packets under ProductName + update name; no dictionary
  // when a manifest cannot be read or is empty, or the installed products
  // cannot be listed.
  HRESULT GetProductUpdates(LONG eProductCode, BSTR bsVersion, zyvoUpdateType eType, IObjectDictionary** ppUpdates) override;
  // The automatic update settings dialog (updates/update_properties_dialog.h),
  // modal over the calling thread's active window: S_OK when it ended with
  // OK, S_FALSE otherwise (also when it could not be shown). While it is
  // shown, a second call brings it forward and answers E_PENDING.
  HRESULT ShowProperties() override;
  // IDOK of the updates dialog: S_OK, else S_FALSE; E_PENDING, with the
  // dialog brought forward, while this updater shows it already.
  HRESULT ShowUpdates() override;
  // No update requires installation through this method: always false.
  HRESULT IsInstallRequired(BSTR bsUpdateID, VARIANT_BOOL* bIsRequired) override;
  // Through a ConnectionTest's URL test of the update address; false when
  // no ConnectionTest can be made.
  HRESULT IsConnected(VARIANT_BOOL* bIsConnected) override;

 private:
  // S_OK when connected, E_ACCESSDENIED when not.
  HRESULT RequireConnection();

  // The updates dialog while ShowUpdates runs it.
  CUpdateDlg* updatesDialog_ = nullptr;
  // The settings dialog while ShowProperties runs it.
  CUpdatePropertiesDlg* propertiesDialog_ = nullptr;
};

}  // namespace mivora::updates
