// Downloads a web map and its item description from a package info address.
// Its operations are not built yet: each answers E_NOTIMPL.
#pragma once

#include "frame/com_object.h"
#include "MivoraFileHelper.h"

namespace mivora::packages {

class CWebMapHelper final : public frame::ComObject<CWebMapHelper, IWebMapHelper> {
 public:
  // IWebMapHelper
  HRESULT SetURL(BSTR bsFileorURL) override;
  HRESULT IsWebMap(VARIANT_BOOL* bIsWebMap) override;
  HRESULT GetWebMap(IDownloadCallback* pDownloadCallback, BSTR* bsDownloadMap, BSTR* bsDownloadedInfoFile) override;
};

}  // namespace mivora::packages
