// Hands temporary caches to the cache manager program for deletion.
// Its operations are not built yet: each answers E_NOTIMPL.
#pragma once

#include "frame/com_object.h"
#include "MivoraFileHelper.h"

namespace mivora::shellint {

class CMivoraCacheMgr final : public frame::ComObject<CMivoraCacheMgr, IMivoraCacheMgr> {
 public:
  // IMivoraCacheMgr
  HRESULT RegisterCacheForDeletion(BSTR bsCacheFolderPath, LONG PID) override;
};

}  // namespace mivora::shellint
