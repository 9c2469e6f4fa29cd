// Recognises, downloads, unpacks and caches packages.
// Its operations are not built yet: each answers E_NOTIMPL.
#pragma once

#include "frame/com_object.h"
#include "MivoraFileHelperAdmin.h"

namespace mivora::packages {

class CPackageHelper final : public frame::ComObject<CPackageHelper, IPackageHelper, IPackageHelperAdmin> {
 public:
  // IPackageHelper
  HRESULT PackageType(BSTR bsFileorURL, zyvoPackageType* eType) override;
  HRESULT UnpackPackage(BSTR bsFileorURL, BSTR bsID, IDownloadCallback* pDownloadCallback, zyvoPackageTargetOption* eOption, BSTR* bsUnpackagedLocation, LONG* lFileCount) override;
  HRESULT GetUnpackedResource(LONG lIndex, BSTR* bsFile) override;
  HRESULT GetPackageInfoLocation(BSTR* bsLoc) override;
  HRESULT GetPackageInfoID(BSTR* bsID) override;
  HRESULT GetPackageInfoVersion(BSTR* bsVersion) override;
  HRESULT GetPackageInfoCreationTime(LONG* ltime) override;
  HRESULT GetPackageInfoItem(BSTR bsFileorURL, zyvoPackageInfoItem eDesiredItem, VARIANT* vItem) override;
  HRESULT GetPackageTargetVersion(BSTR* bsVersion) override;
  // IPackageHelperAdmin
  HRESULT DownloadAndUnpack(BSTR bsURL, BSTR bsFolder, BSTR bsUser, BSTR bsPassword, BSTR* bsName, BSTR* bsID, BSTR* bsType) override;
};

}  // namespace mivora::packages
