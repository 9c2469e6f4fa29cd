// MivoraCacheMgr: hands a cache folder to the family's cache manager program,
// which deletes it once the process using it has ended.
#pragma once

#include "frame/com_object.h"
#include "MivoraFileHelper.h"

namespace mivora::shellint {

class CMivoraCacheMgr final : public frame::ComObject<CMivoraCacheMgr, IMivoraCacheMgr> {
 public:
  // IMivoraCacheMgr
  //
  // Starts the cache manager program (an instance already running is not
  // looked for first; a second one gives way to it) and waits until it is
  // ready, then sends the registration block of the folder and PID to the
  // program's endpoint and waits until the program has handled it. S_OK when
  // it was delivered, whatever the program made of it; S_FALSE when no
  // endpoint answered or the shared program files folder is unknown;
  // E_INVALIDARG, with nothing started or sent, for a path longer than 259
  // characters, which the block cannot hold without naming another folder.
  HRESULT RegisterCacheForDeletion(BSTR bsCacheFolderPath, LONG PID) override;
};

}  // namespace mivora::shellint
