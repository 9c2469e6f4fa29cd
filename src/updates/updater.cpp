#include "updates/updater.h"

namespace mivora::updates {

HRESULT CMivoraUpdater::CheckForUpdates(VARIANT_BOOL* bUpdatesAvailable) { return E_NOTIMPL; }
HRESULT CMivoraUpdater::GetUpdates(IObjectDictionary** ppUpdates) { return E_NOTIMPL; }
HRESULT CMivoraUpdater::CheckForProductUpdates(LONG eProductCode, BSTR bsVersion, zyvoUpdateType eType, VARIANT_BOOL* bUpdatesAvailable) { return E_NOTIMPL; }
HRESULT CMivoraUpdater::GetProductUpdates(LONG eProductCode, BSTR bsVersion, zyvoUpdateType eType, IObjectDictionary** ppUpdates) { return E_NOTIMPL; }
HRESULT CMivoraUpdater::ShowProperties() { return E_NOTIMPL; }
HRESULT CMivoraUpdater::ShowUpdates() { return E_NOTIMPL; }
HRESULT CMivoraUpdater::IsInstallRequired(BSTR bsUpdateID, VARIANT_BOOL* bIsRequired) { return E_NOTIMPL; }
HRESULT CMivoraUpdater::IsConnected(VARIANT_BOOL* bIsConnected) { return E_NOTIMPL; }

}  // namespace mivora::updates
