#include "publish/nubis_uploader.h"

namespace mivora::publish {

HRESULT CNubisUploader::Upload(IUploadCallback* pCallback, BSTR bsUser, BSTR bsPassword, zyvoNubisUploadType eType, BSTR bsSummary, BSTR bsDescription, BSTR bsCredits, BSTR bsTags, BSTR bsFile, BSTR bsThumbnail, DOUBLE xMin, DOUBLE yMin, DOUBLE xMax, DOUBLE yMax, VARIANT_BOOL bOverwrite, BSTR* bsMessage, BSTR* bsItemID) { return E_NOTIMPL; }
HRESULT CNubisUploader::Share(BSTR bsUser, BSTR bsPassword, BSTR bsItemID, VARIANT_BOOL bWithEveryone, BSTR bsGroups) { return E_NOTIMPL; }
HRESULT CNubisUploader::GetUserTags(BSTR bsUser, BSTR bsPassword, IStringList** ppTags) { return E_NOTIMPL; }
HRESULT CNubisUploader::GetUserGroups(BSTR bsUser, BSTR bsPassword, IObjectDictionary** ppGroups) { return E_NOTIMPL; }
HRESULT CNubisUploader::GetUserQuotas(BSTR bsUser, BSTR bsPassword, LONG* pMaxSize, LONG* pAvailable) { return E_NOTIMPL; }

}  // namespace mivora::publish
