// CPackageHelper::UnpackPackage: a package, or the package a package info
// names, turned into a folder of files for the target application, and the
// cached folder of an earlier unpacking reused.
#include <optional>

#include "files/file_contents.h"
#include "files/path_tests.h"
#include "files/temporary_file.h"
#include "folders/known_folders.h"
#include "frame/stored_string.h"
#include "net/download_to_file.h"
#include "net/web_address.h"
#include "net/web_context.h"
#include "packages/archive_reader.h"
#include "packages/file_utilities.h"
#include "packages/no_case.h"
#include "packages/package_cache.h"
#include "packages/package_helper.h"
#include "packages/package_resources.h"
#include "packages/package_target.h"
#include "runtime/utf.h"
#include "zyvo/guarded_call.h"

namespace mivora::packages {
namespace {

std::u16string TextOf(BSTR text) { return std::u16string(zyvo::BstrView(text)); }

bool IsAnyOf(const std::u16string& text, std::initializer_list<std::u16string_view> choices) {
  for (const std::u16string_view choice : choices)
    if (EqualsNoCase(text, choice)) return true;
  return false;
}

// The download cache, a folder of the user's own in the temporary folder.
std::u16string DownloadCacheFolder() {
  return JoinPath(zyvo::Utf8ToUtf16(zyvo::folders::Temporary()), u"zyvopackagedownloadcache/");
}

// The package's name as a file name of the download cache: a name that
// comes from a package info must not lead out of the folder.
std::u16string DownloadFileName(std::u16string name) {
  for (char16_t& c : name)
    if (c == u'/' || c == u'\\' || c == u'\0') c = u'_';
  return name + u".qpk";
}

HRESULT ResultOfPackageDownload(net::TransferResult result) {
  switch (result) {
    case net::TransferDone:
      return S_OK;
    case net::TransferCancelled:
      return E_ABORT;
    case net::TransferAccessDenied:
    case net::TransferInvalidToken:
      return E_ACCESSDENIED;
    case net::TransferNotFound:
      return E_UNEXPECTED;
    default:
      return E_FAIL;
  }
}

// Copies the package to a temporary file and extracts the copy into folder;
// the copy goes again whatever happens.
bool ExtractCopyOf(const std::u16string& packagePath, const std::u16string& folder) {
  const zyvo::files::TemporaryFile copy("TempPackage");
  if (copy.path().empty() ||
      !zyvo::files::CopyFileContents(zyvo::Utf16ToUtf8(packagePath), zyvo::Utf16ToUtf8(copy.path())))
    return false;
  ArchiveReader archive;
  const bool extracted = archive.Open(copy.path()) && archive.ExtractArchive(u"", folder);
  archive.Close();
  return extracted;
}

std::u16string WithoutDoubleSlashes(std::u16string path) {
  for (std::size_t at; (at = path.find(u"//")) != std::u16string::npos;) path.erase(at, 1);
  return path;
}

}  // namespace

HRESULT CPackageHelper::FindPackageFolder(const PackageInfoRecord& record, LONG& created, std::u16string& packagePath,
                                          bool& needUnpack, bool& downloaded) {
  // 1. and 2. Where the package lies: as the package info says, else beside it.
  needUnpack = true;
  downloaded = false;
  std::u16string location = record.packageLocation;
  if (location.empty()) location = std::u16string(DirectoryOf(packagePath)) + record.name + u".lpk";

  // 3. Unpacked before, and the folder is still there: nothing to fetch.
  std::u16string cached;
  if (LookUpCacheRecord(record.name, record.id, created, cached) && FolderExists(cached)) {
    packagePath = cached;
    needUnpack = false;
    return S_OK;
  }
  // 4. A package on this machine is used where it lies.
  if (!net::IsWebAddress(location)) {
    packagePath = location;
    return S_OK;
  }

  // 5. and 6. A package on the web goes into the download cache.
  const std::u16string cacheFolder = DownloadCacheFolder();
  if (!zyvo::folders::EnsurePrivateFolder(zyvo::Utf16ToUtf8(cacheFolder))) return E_FAIL;
  const std::u16string target = cacheFolder + DownloadFileName(record.name);
  downloaded = true;
  const net::TransferResult result = net::DownloadToFile(net::MakeWebContext(), this, kPackageAgent, location, u"",
                                                         std::max<LONG>(record.size, 0), target, nullptr, true);

  // 7. and 8. Its result, and the end of the transfer as the sink saw it. A
  //    body that broke off or was cancelled leaves no part of a package in
  //    the cache, where it would pass for one.
  if (const HRESULT hr = ResultOfPackageDownload(result); FAILED(hr)) {
    if (result == net::TransferFailed || result == net::TransferCancelled)
      zyvo::files::RemoveFile(zyvo::Utf16ToUtf8(target));
    return hr;
  }
  Finish(ContinueFlag());
  if (!SuccessFlag()) return E_ABORT;
  packagePath = target;
  return S_OK;
}

HRESULT CPackageHelper::UnpackPackage(BSTR bsFileorURL, BSTR bsID, IDownloadCallback* pDownloadCallback,
                                      zyvoPackageTargetOption* eOption, BSTR* bsUnpackagedLocation,
                                      LONG* lFileCount) {
  return zyvo::GuardedCall([&] {
    if (!eOption || !bsUnpackagedLocation || !lFileCount) return E_POINTER;
    // 1. The caller's callback for every download of the call; nothing unpacked yet.
    SetClientCallback(pDownloadCallback);
    *lFileCount = 0;
    unpackedResources_.clear();

    // 2. A package info or a package.
    const std::u16string fileOrUrl = TextOf(bsFileorURL);
    const zyvoPackageType type = PackageTypeOf(fileOrUrl);
    if (type != zyvoPackageTypeInfo && !IsPackageExtension(type)) return E_INVALIDARG;

    std::u16string packagePath = fileOrUrl;
    PackageInfoRecord record;
    bool infoRead = false;
    LONG created = 0;
    bool needUnpack = true;
    bool downloaded = false;
    if (type == zyvoPackageTypeInfo) {
      // 3. The package info names the package, which may be unpacked already.
      if (!ReadPackageInfo(fileOrUrl, this, record, &info_) || record.id.empty()) record.id = TextOf(bsID);
      if (record.id.empty()) return E_FAIL;
      if (IsAnyOf(record.type, {u"Map Package", u"Mivora Package", u"Toolbox Package"}))
        *eOption = zyvoPackageTargetOptionCorvel;
      created = record.created;
      if (const HRESULT hr = FindPackageFolder(record, created, packagePath, needUnpack, downloaded); FAILED(hr))
        return hr;
      info_.created = created;
      infoRead = true;
    } else if (type != zyvoPackageTypeLayer) {
      // 4. Map, toolbox and Mivora packages are Corvel's.
      *eOption = zyvoPackageTargetOptionCorvel;
    }

    // 5. A package is a ZIP archive.
    if (!StartsLikeAPackage(packagePath)) return E_FAIL;

    // 6. and 7. The parent folder: the one of an earlier unpacking, else the
    //    caller's, else the target's.
    zyvo::Variant earlier;
    GetPackageInfoItem(bsFileorURL, zyvoPackageInfoItemUnpackedLocationString, earlier.Get());
    std::u16string location =
        earlier.Type() == VT_BSTR ? std::u16string(zyvo::BstrView(earlier.Get()->bstrVal)) : std::u16string();
    if (location.empty()) {
      location = TextOf(*bsUnpackagedLocation);
      if (!location.empty()) {
        if (!FolderExists(location) && !zyvo::folders::EnsureFolder(zyvo::Utf16ToUtf8(location), 0777))
          return E_FAIL;
      } else if (!ChooseUnpackLocation(*eOption, location)) {
        return E_FAIL;
      }
    }

    // 8. A package info's package unpacked before is used as it is.
    std::u16string folder = packagePath;
    if (needUnpack) {
      // 9.1 and 9.2 A folder of its own, named after the file.
      folder = JoinPath(location, FileStemOf(packagePath));
      MakeUniqueFolder(folder, 1);
      folder += u"/";
      if (!ExtractCopyOf(packagePath, folder)) return E_FAIL;

      // 9.3 and 9.4 The cache, and the package info the package holds.
      if (!MakeCacheFolder()) return E_FAIL;
      const std::u16string unpackedInfo = folder + u"zyvoinfo/item.pkinfo";
      if (!FileExists(unpackedInfo)) return E_FAIL;

      // 9.5 A package file read for the first time: when the cache knows its
      //     ID, the folder of then is kept and this extraction goes. Paths
      //     tell case apart here, so only the very same path is the same folder.
      if (!infoRead) {
        if (!ReadPackageInfo(unpackedInfo, this, record, &info_)) return E_FAIL;
        created = record.created;
        std::u16string cached;
        if (LookUpCacheRecord(record.name, record.id, created, cached)) {
          folder = WithoutDoubleSlashes(folder);
          cached = WithoutDoubleSlashes(cached);
          if (FolderExists(cached)) {
            if (cached != folder) DeleteFolderTree(folder);
            folder = cached;
          }
        }
      }

      // 9.6 and 9.7 The cache record, and the package info's folder goes.
      //     The unpacking stands when the record cannot be written; the
      //     package is only extracted once more next time.
      WriteCacheRecord(record.name, record.id, created, folder);
      DeleteFolderTree(folder + u"zyvoinfo");
    }

    // 10. The target's version and its subfolder of the package.
    DetectTargetVersion(folder, *eOption, targetVersion_);

    // 11. The resources for the target to open.
    CollectResources(record.type, folder, *eOption, unpackedResources_);

    // 12. A downloaded package goes unless the user keeps them.
    if (downloaded && !KeepDownloadFile()) zyvo::files::RemoveFile(zyvo::Utf16ToUtf8(packagePath));

    // 13. The folder and the number of resources.
    if (const HRESULT hr = frame::ReplaceString(bsUnpackagedLocation, folder); FAILED(hr)) return hr;
    *lFileCount = static_cast<LONG>(unpackedResources_.size());
    return S_OK;
  });
}

}  // namespace mivora::packages
