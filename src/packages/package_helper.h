// The PackageHelper class: recognises packages and reads their package info
// (a .pkinfo file or URL, or the one inside a package file or URL).
//
// It is a progress sink: the downloads of a package info or of a package
// report to the caller's IDownloadCallback when one was given, else to the
// library's own progress dialog headed "Downloading package".
// Unpacking is not built yet: UnpackPackage and DownloadAndUnpack answer
// E_NOTIMPL.
#pragma once

#include <string>
#include <vector>

#include "MivoraFileHelperAdmin.h"
#include "frame/com_object.h"
#include "packages/package_info.h"
#include "progress/progress_sink.h"

namespace mivora::packages {

class CPackageHelper final : public frame::ComObject<CPackageHelper, IPackageHelper, IPackageHelperAdmin>,
                             public progress::CWinInetCallback {
 public:
  CPackageHelper();

  // IPackageHelper
  // S_OK with the kind by extension (zyvoPackageTypeUnknown for any other);
  // E_POINTER without eType.
  HRESULT PackageType(BSTR bsFileorURL, zyvoPackageType* eType) override;
  HRESULT UnpackPackage(BSTR bsFileorURL, BSTR bsID, IDownloadCallback* pDownloadCallback, zyvoPackageTargetOption* eOption, BSTR* bsUnpackagedLocation, LONG* lFileCount) override;
  // E_INVALIDARG for an index outside the resources of the last unpacking.
  HRESULT GetUnpackedResource(LONG lIndex, BSTR* bsFile) override;
  // The fields of the last unpacking's package info (empty and 0 before one;
  // the version then "9.3.1"); E_POINTER for a null out-pointer.
  HRESULT GetPackageInfoLocation(BSTR* bsLoc) override;
  HRESULT GetPackageInfoID(BSTR* bsID) override;
  HRESULT GetPackageInfoVersion(BSTR* bsVersion) override;
  HRESULT GetPackageInfoCreationTime(LONG* ltime) override;
  // One item of the package info of a .pkinfo file or URL, or of the
  // package info "zyvoinfo\item.pkinfo" inside a package file or URL (both
  // separators). S_OK with the item; S_OK with vItem untouched when a package
  // URL cannot be downloaded; E_POINTER without vItem; E_INVALIDARG for
  // another extension, a missing local file, a package without package info
  // or an unknown item; E_FAIL when the package info cannot be read.
  // Downloaded and extracted copies are removed before it returns.
  HRESULT GetPackageInfoItem(BSTR bsFileorURL, zyvoPackageInfoItem eDesiredItem, VARIANT* vItem) override;
  // Empty until an unpacking has found the target's version.
  HRESULT GetPackageTargetVersion(BSTR* bsVersion) override;
  // IPackageHelperAdmin
  HRESULT DownloadAndUnpack(BSTR bsURL, BSTR bsFolder, BSTR bsUser, BSTR bsPassword, BSTR* bsName, BSTR* bsID, BSTR* bsType) override;

 private:
  StoredPackageInfo info_;
  std::u16string targetVersion_;
  std::vector<std::u16string> unpackedResources_;
};

}  // namespace mivora::packages
