#include "packages/package_helper.h"

namespace mivora::packages {

HRESULT CPackageHelper::PackageType(BSTR bsFileorURL, zyvoPackageType* eType) { return E_NOTIMPL; }
HRESULT CPackageHelper::UnpackPackage(BSTR bsFileorURL, BSTR bsID, IDownloadCallback* pDownloadCallback, zyvoPackageTargetOption* eOption, BSTR* bsUnpackagedLocation, LONG* lFileCount) { return E_NOTIMPL; }
HRESULT CPackageHelper::GetUnpackedResource(LONG lIndex, BSTR* bsFile) { return E_NOTIMPL; }
HRESULT CPackageHelper::GetPackageInfoLocation(BSTR* bsLoc) { return E_NOTIMPL; }
HRESULT CPackageHelper::GetPackageInfoID(BSTR* bsID) { return E_NOTIMPL; }
HRESULT CPackageHelper::GetPackageInfoVersion(BSTR* bsVersion) { return E_NOTIMPL; }
HRESULT CPackageHelper::GetPackageInfoCreationTime(LONG* ltime) { return E_NOTIMPL; }
HRESULT CPackageHelper::GetPackageInfoItem(BSTR bsFileorURL, zyvoPackageInfoItem eDesiredItem, VARIANT* vItem) { return E_NOTIMPL; }
HRESULT CPackageHelper::GetPackageTargetVersion(BSTR* bsVersion) { return E_NOTIMPL; }
HRESULT CPackageHelper::DownloadAndUnpack(BSTR bsURL, BSTR bsFolder, BSTR bsUser, BSTR bsPassword, BSTR* bsName, BSTR* bsID, BSTR* bsType) { return E_NOTIMPL; }

}  // namespace mivora::packages
