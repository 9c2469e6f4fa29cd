#include "shellint/cache_manager.h"

#include "library/class_table.h"

namespace mivora::shellint {

HRESULT CMivoraCacheMgr::RegisterCacheForDeletion(BSTR bsCacheFolderPath, LONG PID) { return E_NOTIMPL; }

}  // namespace mivora::shellint

namespace mivora::frame {

HRESULT CreateMivoraCacheMgr(IUnknown* outer, REFIID riid, void** ppv) {
  return shellint::CMivoraCacheMgr::CreateInstance(outer, riid, ppv);
}

}  // namespace mivora::frame
