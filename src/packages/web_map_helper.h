// The WebMapHelper class: whether a package info describes a web map (its
// type is "Web Map"), and the download of the web map's document and of its
// portal item description into two new temporary files beside each other,
// which the caller then owns.
//
// It is a progress sink: the downloads of GetWebMap report to the caller's
// IDownloadCallback when one is given, else to the library's own progress
// dialog headed "Downloading Web Map".
#pragma once

#include <string>

#include "MivoraFileHelper.h"
#include "frame/com_object.h"
#include "progress/progress_sink.h"

namespace mivora::packages {

class CWebMapHelper final : public frame::ComObject<CWebMapHelper, IWebMapHelper>, public progress::CWinInetCallback {
 public:
  CWebMapHelper();

  // IWebMapHelper
  // Keeps the path or URL of the package info; S_OK.
  HRESULT SetURL(BSTR bsFileorURL) override;
  // S_OK with the answer; E_PENDING before a non-empty SetURL; E_POINTER
  // without bIsWebMap; else the failure of reading the package info.
  HRESULT IsWebMap(VARIANT_BOOL* bIsWebMap) override;
  // Downloads the web map named by the package info's "packagelocation"
  // into NAME.WebMap and its description (the web map's address without its
  // last four characters, followed by "info/iteminfo.xml") into NAME.xml in
  // the temporary folder, and returns both paths. S_OK with both out-values
  // untouched when the package info names no web address; E_POINTER for a
  // null out-pointer; E_PENDING before a non-empty SetURL; E_FAIL when a
  // download fails (a web map file downloaded before stays).
  HRESULT GetWebMap(IDownloadCallback* pDownloadCallback, BSTR* bsDownloadMap, BSTR* bsDownloadedInfoFile) override;

 private:
  // GetPackageInfoItem of a new PackageHelper for the package info.
  HRESULT PackageInfoItem(zyvoPackageInfoItem item, zyvo::Variant& value) const;
  bool Download(IDownloadCallback* client, const std::u16string& url, const std::u16string& file);

  zyvo::Bstr url_;
};

}  // namespace mivora::packages
