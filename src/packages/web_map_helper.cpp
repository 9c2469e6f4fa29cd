#include "packages/web_map_helper.h"

#include "library/class_table.h"

namespace mivora::packages {

HRESULT CWebMapHelper::SetURL(BSTR bsFileorURL) { return E_NOTIMPL; }
HRESULT CWebMapHelper::IsWebMap(VARIANT_BOOL* bIsWebMap) { return E_NOTIMPL; }
HRESULT CWebMapHelper::GetWebMap(IDownloadCallback* pDownloadCallback, BSTR* bsDownloadMap, BSTR* bsDownloadedInfoFile) { return E_NOTIMPL; }

}  // namespace mivora::packages

namespace mivora::frame {

HRESULT CreateWebMapHelper(IUnknown* outer, REFIID riid, void** ppv) {
  return packages::CWebMapHelper::CreateInstance(outer, riid, ppv);
}

}  // namespace mivora::frame
