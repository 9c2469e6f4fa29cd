#include "packages/web_map_helper.h"

#include "files/path_tests.h"
#include "files/temp_files.h"
#include "locale/resource_module.h"
#include "frame/stored_string.h"
#include "net/download_to_file.h"
#include "net/web_address.h"
#include "net/web_context.h"
#include "packages/no_case.h"
#include "resource_ids.h"
#include "runtime/utf.h"
#include "zyvo/guarded_call.h"

namespace mivora::packages {
namespace {

constexpr char16_t kWebMapAgent[] = u"Mivora FileHandler Web Map Download";
constexpr char16_t kDescriptionFile[] = u"info/iteminfo.xml";

// A fresh temporary name without its ".tmp" ending; empty when none can be had.
std::string TemporaryBase() {
  const std::string file = zyvo::files::MakeTempFile("");
  if (file.empty()) return "";
  zyvo::files::RemoveFile(file);
  return file.substr(0, file.size() - 4);
}

// The portal item's description beside the web map's data: the address
// without its last four characters (the data's own step, "data"), followed
// by "info/iteminfo.xml".
std::u16string DescriptionUrlOf(const std::u16string& webMapUrl) {
  return webMapUrl.substr(0, webMapUrl.size() >= 4 ? webMapUrl.size() - 4 : 0) + kDescriptionFile;
}

}  // namespace

CWebMapHelper::CWebMapHelper()
    : CWinInetCallback(progress::TransferAnimation::Download, progress::FlagLocksOf<CWebMapHelper>()) {
  SetLabel(LoadResString(IDS_DOWNLOADING_WEB_MAP));
}

HRESULT CWebMapHelper::SetURL(BSTR bsFileorURL) { return frame::StoreCopy(url_, bsFileorURL); }

HRESULT CWebMapHelper::PackageInfoItem(zyvoPackageInfoItem item, zyvo::Variant& value) const {
  zyvo::ComPtr<IPackageHelper> helper;
  const HRESULT hr = zyvo::CreateInstance(CLSID_PackageHelper, &helper);
  if (FAILED(hr)) return hr;
  return helper->GetPackageInfoItem(url_.Get(), item, value.Get());
}

HRESULT CWebMapHelper::IsWebMap(VARIANT_BOOL* bIsWebMap) {
  return zyvo::GuardedCall([&] {
    if (!bIsWebMap) return E_POINTER;
    if (url_.Empty()) return E_PENDING;
    zyvo::Variant type;
    const HRESULT hr = PackageInfoItem(zyvoPackageInfoItemTypeString, type);
    if (FAILED(hr)) return hr;
    zyvo::Variant text;
    const bool isText = SUCCEEDED(VariantChangeType(text.Get(), type.Get(), 0, VT_BSTR));
    *bIsWebMap = isText && EqualsNoCase(zyvo::BstrView(text.Get()->bstrVal), u"Web Map") ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  });
}

bool CWebMapHelper::Download(IDownloadCallback* client, const std::u16string& url, const std::u16string& file) {
  SetClientCallback(client);
  std::u16string address = url;
  const net::TransferResult result =
      net::DownloadToFile(net::MakeWebContext(), this, kWebMapAgent, address, u"", 0, file, nullptr, false);
  SetClientCallback(static_cast<IDownloadCallback*>(nullptr));
  return result == net::TransferDone;
}

HRESULT CWebMapHelper::GetWebMap(IDownloadCallback* pDownloadCallback, BSTR* bsDownloadMap,
                                 BSTR* bsDownloadedInfoFile) {
  return zyvo::GuardedCall([&] {
    // 1. Both out-values, and a package info to read.
    if (!bsDownloadMap || !bsDownloadedInfoFile) return E_POINTER;
    if (url_.Empty()) return E_PENDING;

    // 2. The web map's address; anything but a web address leaves nothing to do.
    zyvo::Variant location;
    PackageInfoItem(zyvoPackageInfoItemURLString, location);
    if (location.Type() != VT_BSTR || !net::IsWebAddress(zyvo::BstrView(location.Get()->bstrVal))) return S_OK;
    const std::u16string webMapUrl(zyvo::BstrView(location.Get()->bstrVal));

    // 3. Two new names beside each other.
    const std::string base = TemporaryBase();
    if (base.empty()) return E_FAIL;
    const std::u16string webMapFile = zyvo::Utf8ToUtf16(base + ".WebMap");
    const std::u16string descriptionFile = zyvo::Utf8ToUtf16(base + ".xml");
    zyvo::files::RemoveFile(base + ".WebMap");
    zyvo::files::RemoveFile(base + ".xml");

    // 4. and 5. The web map, then its description.
    if (!Download(pDownloadCallback, webMapUrl, webMapFile)) return E_FAIL;
    if (!Download(pDownloadCallback, DescriptionUrlOf(webMapUrl), descriptionFile)) return E_FAIL;

    // 6. Both paths.
    if (FAILED(frame::ReplaceString(bsDownloadMap, webMapFile)) ||
        FAILED(frame::ReplaceString(bsDownloadedInfoFile, descriptionFile)))
      return E_OUTOFMEMORY;
    return S_OK;
  });
}

}  // namespace mivora::packages
