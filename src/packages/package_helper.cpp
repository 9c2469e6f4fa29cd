#include "packages/package_helper.h"

#include <optional>

#include "files/temporary_file.h"
#include "locale/resource_module.h"
#include "frame/stored_string.h"
#include "net/download_to_file.h"
#include "net/web_address.h"
#include "net/web_context.h"
#include "packages/archive_reader.h"
#include "packages/file_utilities.h"
#include "packages/package_cache.h"
#include "resource_ids.h"
#include "runtime/utf.h"
#include "xml/xml_document.h"
#include "zyvo/guarded_call.h"

namespace mivora::packages {
namespace {

constexpr char16_t kDefaultVersion[] = u"9.3.1";
constexpr char16_t kDefaultType[] = u"Layer Package";

std::u16string TextOf(BSTR text) { return std::u16string(zyvo::BstrView(text)); }

// The package info inside a package file, saved into copy; the copy's path,
// or empty when the package cannot be opened or holds no package info.
std::u16string SaveEmbeddedPackageInfo(const std::u16string& packageFile, std::optional<zyvo::files::TemporaryFile>& copy) {
  ArchiveReader package;
  std::u16string member = kEmbeddedPackageInfo;
  std::u16string text;
  if (!package.Open(packageFile) || !package.HasArchiveMember(member) ||
      !package.ReadArchiveMember(member, true, text) || text.empty())
    return u"";
  zyvo::xml::Document document;
  if (!document.LoadText(text)) return u"";
  copy.emplace("pkinfo");
  if (copy->path().empty() || !document.Save(zyvo::Utf16ToUtf8(copy->path()))) return u"";
  return copy->path();
}

// The item of the record as a variant; false for an item the enumeration does not have.
bool ItemOf(const PackageInfoRecord& record, zyvoPackageInfoItem item, zyvo::Variant& result) {
  switch (item) {
    case zyvoPackageInfoItemIDString:
      result = zyvo::Variant(record.id);
      return true;
    case zyvoPackageInfoItemVersionString:
      result = zyvo::Variant(record.version.empty() ? kDefaultVersion : record.version);
      return true;
    case zyvoPackageInfoItemLocationString:
      result = zyvo::Variant(record.location);
      return true;
    case zyvoPackageInfoItemCreationTimeLong:
      result = zyvo::Variant(record.created);
      return true;
    case zyvoPackageInfoItemNameString:
      result = zyvo::Variant(record.name);
      return true;
    case zyvoPackageInfoItemTypeString:
      result = zyvo::Variant(record.type.empty() ? kDefaultType : record.type);
      return true;
    case zyvoPackageInfoItemSizeLong:
      result = zyvo::Variant(record.size);
      return true;
    case zyvoPackageInfoItemUnpackedLocationString: {
      // Where the same package was unpacked before, while that folder is there.
      LONG created = record.created;
      std::u16string folder;
      if (LookUpCacheRecord(record.name, record.id, created, folder) && FolderExists(folder))
        result = zyvo::Variant(folder);
      return true;
    }
    case zyvoPackageInfoItemURLString:
      result = zyvo::Variant(record.packageLocation);
      return true;
  }
  return false;
}

}  // namespace

CPackageHelper::CPackageHelper()
    : CWinInetCallback(progress::TransferAnimation::Download, progress::FlagLocksOf<CPackageHelper>()) {
  SetLabel(LoadResString(IDS_DOWNLOADING_PACKAGE));
}

HRESULT CPackageHelper::PackageType(BSTR bsFileorURL, zyvoPackageType* eType) {
  return zyvo::GuardedCall([&] {
    if (!eType) return E_POINTER;
    *eType = PackageTypeOf(zyvo::BstrView(bsFileorURL));
    return S_OK;
  });
}

HRESULT CPackageHelper::GetPackageInfoItem(BSTR bsFileorURL, zyvoPackageInfoItem eDesiredItem, VARIANT* vItem) {
  return zyvo::GuardedCall([&] {
    // 1. and 2. An out value, and an extension that is a package info's or a package's.
    if (!vItem) return E_POINTER;
    const std::u16string fileOrUrl = TextOf(bsFileorURL);
    const zyvoPackageType type = PackageTypeOf(fileOrUrl);
    if (type != zyvoPackageTypeInfo && !IsPackageExtension(type)) return E_INVALIDARG;

    // 3. A package info is its own source; 4. a package's is the package info
    //    inside it, from a downloaded copy of a package URL. Both copies go
    //    when the call ends.
    std::u16string source = fileOrUrl;
    std::optional<zyvo::files::TemporaryFile> downloadedPackage;
    std::optional<zyvo::files::TemporaryFile> embeddedInfo;
    if (IsPackageExtension(type)) {
      std::u16string packageFile = fileOrUrl;
      if (net::IsWebAddress(fileOrUrl)) {
        downloadedPackage.emplace("package");
        std::u16string url = fileOrUrl;
        if (downloadedPackage->path().empty() ||
            net::DownloadToFile(net::MakeWebContext(), this, kPackageAgent, url, u"", 0, downloadedPackage->path(),
                                nullptr, false) != net::TransferDone ||
            !FileExists(downloadedPackage->path()))
          return S_OK;
        packageFile = downloadedPackage->path();
      }
      source = SaveEmbeddedPackageInfo(packageFile, embeddedInfo);
    }

    // 5. A local source must be there.
    if (!net::IsWebAddress(source) && !FileExists(source)) return E_INVALIDARG;

    // 6. The package info, its copies removed as soon as it is read.
    PackageInfoRecord record;
    const bool read = ReadPackageInfo(source, this, record);
    embeddedInfo.reset();
    downloadedPackage.reset();
    if (!read) return E_FAIL;

    // 7. and 8. The item, moved into the caller's variant.
    zyvo::Variant result;
    if (!ItemOf(record, eDesiredItem, result)) return E_INVALIDARG;
    VariantClear(vItem);
    *vItem = result.Detach();
    return S_OK;
  });
}

HRESULT CPackageHelper::GetUnpackedResource(LONG lIndex, BSTR* bsFile) {
  if (lIndex < 0 || static_cast<std::size_t>(lIndex) >= unpackedResources_.size()) return E_INVALIDARG;
  if (!bsFile) return E_POINTER;
  return frame::ReplaceString(bsFile, unpackedResources_[static_cast<std::size_t>(lIndex)]);
}

HRESULT CPackageHelper::GetPackageInfoLocation(BSTR* bsLoc) {
  if (!bsLoc) return E_POINTER;
  return frame::ReplaceString(bsLoc, info_.location);
}

HRESULT CPackageHelper::GetPackageInfoID(BSTR* bsID) {
  if (!bsID) return E_POINTER;
  return frame::ReplaceString(bsID, info_.id);
}

HRESULT CPackageHelper::GetPackageInfoVersion(BSTR* bsVersion) {
  if (!bsVersion) return E_POINTER;
  const std::u16string_view version = info_.version.empty() ? std::u16string_view(kDefaultVersion) : info_.version;
  return frame::ReplaceString(bsVersion, version);
}

HRESULT CPackageHelper::GetPackageInfoCreationTime(LONG* ltime) {
  if (!ltime) return E_POINTER;
  *ltime = info_.created;
  return S_OK;
}

HRESULT CPackageHelper::GetPackageTargetVersion(BSTR* bsVersion) {
  if (!bsVersion) return E_POINTER;
  return frame::ReplaceString(bsVersion, targetVersion_);
}

}  // namespace mivora::packages
