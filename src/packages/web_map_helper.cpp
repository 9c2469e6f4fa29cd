#include "packages/web_map_helper.h"

namespace mivora::packages {

HRESULT CWebMapHelper::SetURL(BSTR bsFileorURL) { return E_NOTIMPL; }
HRESULT CWebMapHelper::IsWebMap(VARIANT_BOOL* bIsWebMap) { return E_NOTIMPL; }
HRESULT CWebMapHelper::GetWebMap(IDownloadCallback* pDownloadCallback, BSTR* bsDownloadMap, BSTR* bsDownloadedInfoFile) { return E_NOTIMPL; }

}  // namespace mivora::packages
