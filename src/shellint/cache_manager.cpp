#include "shellint/cache_manager.h"

namespace mivora::shellint {

HRESULT CMivoraCacheMgr::RegisterCacheForDeletion(BSTR bsCacheFolderPath, LONG PID) { return E_NOTIMPL; }

}  // namespace mivora::shellint
