// The PackageHelper class: recognises packages, reads their package info (a
// .pkinfo file or URL, or the one inside a package file or URL), and unpacks
// packages for the target application (package_target.h), remembering each
// unpacked folder in the package cache so that the same package is neither
// downloaded nor extracted again.
//
// It is a progress sink: the downloads of a package info or of a package
// report to the caller's IDownloadCallback when one was given, else to the
// library's own progress dialog headed "Downloading package".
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
  // Unpacks a package file, or the package a .pkinfo file or URL names
  // (downloaded into the download cache, $TMPDIR/zyvopackagedownloadcache/,
  // removed afterwards unless the KeepDownloadFile setting is on), into a
  // new folder named after the file below the folder of an earlier unpacking
  // of the package, the caller's bsUnpackagedLocation or the target's
  // folder; a package unpacked before whose folder is still there is not
  // unpacked again. Out: the folder (ending in "/") in bsUnpackagedLocation,
  // the target option taken, and the number of resources. E_INVALIDARG for
  // another extension; E_POINTER for a null eOption, bsUnpackagedLocation or
  // lFileCount; E_FAIL for a package info without an ID (and no bsID), a
  // file that is not a ZIP archive, a folder that can be neither found nor
  // made, no target, an archive that is refused or broken, a package without
  // its package info; for the download E_ABORT (cancelled), E_ACCESSDENIED
  // (refused), E_UNEXPECTED (not found), E_FAIL (anything else). What was
  // extracted before a failure stays.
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
  // For the family's programs: signs in to the portal with the user's
  // credentials (after signing out), downloads the package at bsURL with the
  // token, replaces bsFolder with its members and answers its package info's
  // name, ID and type; signs out again. The sign-in's failure as it is;
  // E_POINTER for a null out-pointer; E_FAIL when the download, the "PK"
  // check, the extraction or the package info fails.
  HRESULT DownloadAndUnpack(BSTR bsURL, BSTR bsFolder, BSTR bsUser, BSTR bsPassword, BSTR* bsName, BSTR* bsID, BSTR* bsType) override;

 private:
  // Where the package of a package info is: the folder of an earlier
  // unpacking (needUnpack false), a local file, or the download cache's copy
  // of a package on the web (downloaded true). created is the package info's
  // and may rise to the cache record's.
  HRESULT FindPackageFolder(const PackageInfoRecord& record, LONG& created, std::u16string& packagePath,
                            bool& needUnpack, bool& downloaded);

  StoredPackageInfo info_;
  std::u16string targetVersion_;
  std::vector<std::u16string> unpackedResources_;
};

}  // namespace mivora::packages
