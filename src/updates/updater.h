// Checks for, lists and downloads product updates.
// Its operations are not built yet: each answers E_NOTIMPL.
#pragma once

#include "frame/com_object.h"
#include "MivoraFileHelper.h"

namespace mivora::updates {

class CMivoraUpdater final : public frame::ComObject<CMivoraUpdater, IMivoraUpdater> {
 public:
  // IMivoraUpdater
  HRESULT CheckForUpdates(VARIANT_BOOL* bUpdatesAvailable) override;
  HRESULT GetUpdates(IObjectDictionary** ppUpdates) override;
  HRESULT CheckForProductUpdates(LONG eProductCode, BSTR bsVersion, zyvoUpdateType eType, VARIANT_BOOL* bUpdatesAvailable) override;
  HRESULT GetProductUpdates(LONG eProductCode, BSTR bsVersion, zyvoUpdateType eType, IObjectDictionary** ppUpdates) override;
  HRESULT ShowProperties() override;
  HRESULT ShowUpdates() override;
  HRESULT IsInstallRequired(BSTR bsUpdateID, VARIANT_BOOL* bIsRequired) override;
  HRESULT IsConnected(VARIANT_BOOL* bIsConnected) override;
};

}  // namespace mivora::updates
