// Publishes items to the signed-in user's portal content and reads the user's tags, groups and quota.
// Its operations are not built yet: each answers E_NOTIMPL.
#pragma once

#include "frame/com_object.h"
#include "MivoraFileHelper.h"

namespace mivora::publish {

class CNubisUploader final : public frame::ComObject<CNubisUploader, INubisUploader> {
 public:
  // INubisUploader
  HRESULT Upload(IUploadCallback* pCallback, BSTR bsUser, BSTR bsPassword, zyvoNubisUploadType eType, BSTR bsSummary, BSTR bsDescription, BSTR bsCredits, BSTR bsTags, BSTR bsFile, BSTR bsThumbnail, DOUBLE xMin, DOUBLE yMin, DOUBLE xMax, DOUBLE yMax, VARIANT_BOOL bOverwrite, BSTR* bsMessage, BSTR* bsItemID) override;
  HRESULT Share(BSTR bsUser, BSTR bsPassword, BSTR bsItemID, VARIANT_BOOL bWithEveryone, BSTR bsGroups) override;
  HRESULT GetUserTags(BSTR bsUser, BSTR bsPassword, IStringList** ppTags) override;
  HRESULT GetUserGroups(BSTR bsUser, BSTR bsPassword, IObjectDictionary** ppGroups) override;
  HRESULT GetUserQuotas(BSTR bsUser, BSTR bsPassword, LONG* pMaxSize, LONG* pAvailable) override;
};

}  // namespace mivora::publish
