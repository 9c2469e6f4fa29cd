// CPackageHelper::DownloadAndUnpack: a package of the signed-in user,
// downloaded with a portal token and unpacked into a given folder, for other
// programs of the family.
#include "files/temporary_file.h"
#include "frame/stored_string.h"
#include "net/download_to_file.h"
#include "net/web_context.h"
#include "packages/archive_reader.h"
#include "packages/file_utilities.h"
#include "packages/package_helper.h"
#include "zyvo/component.h"
#include "zyvo/guarded_call.h"

namespace mivora::packages {

HRESULT CPackageHelper::DownloadAndUnpack(BSTR bsURL, BSTR bsFolder, BSTR bsUser, BSTR bsPassword, BSTR* bsName,
                                          BSTR* bsID, BSTR* bsType) {
  return zyvo::GuardedCall([&] {
    if (!bsName || !bsID || !bsType) return E_POINTER;
    *bsName = *bsID = *bsType = nullptr;
    // 1. and 2. A fresh sign-in with the caller's credentials.
    zyvo::ComPtr<INuboSignOn> signOn;
    HRESULT hr = zyvo::CreateInstance(CLSID_NuboSignOn, &signOn);
    if (FAILED(hr)) return hr;
    signOn->SignOut(zyvoNuboTokenOptionNubo);
    zyvo::Bstr token, referer, message;
    LONG expiration = 0;
    hr = signOn->GetTokenWithCredentials(0, zyvoNuboTokenOptionNubo, bsUser, bsPassword, token.InOut(),
                                         referer.InOut(), &expiration, message.InOut());
    if (FAILED(hr)) return hr;

    // 3. The package, into a temporary file that goes when the call ends.
    const zyvo::files::TemporaryFile package("pk");
    std::u16string url(zyvo::BstrView(bsURL));
    if (package.path().empty() ||
        net::DownloadToFile(net::MakeWebContext(), nullptr, kPackageAgent, url, std::u16string(referer.View()), 0,
                            package.path(), nullptr, false) != net::TransferDone ||
        !FileExists(package.path()))
      return E_FAIL;

    // 4. and 5. A ZIP archive, extracted into the emptied folder.
    if (!StartsLikeAPackage(package.path())) return E_FAIL;
    const std::u16string folder(zyvo::BstrView(bsFolder));
    if (FolderExists(folder)) DeleteFolderTree(folder);
    ArchiveReader archive;
    if (!archive.Open(package.path()) || !archive.ExtractArchive(u"", folder)) return E_FAIL;
    archive.Close();

    // 6. Its package info.
    const std::u16string unpackedInfo = JoinPath(folder, u"zyvoinfo/item.pkinfo");
    PackageInfoRecord record;
    if (!FileExists(unpackedInfo) || !ReadPackageInfo(unpackedInfo, this, record)) return E_FAIL;

    // 7. The package's name, ID and type, signed out again.
    if (FAILED(hr = frame::ReplaceString(bsName, record.name)) || FAILED(hr = frame::ReplaceString(bsID, record.id)) ||
        FAILED(hr = frame::ReplaceString(bsType, record.type)))
      return hr;
    return SUCCEEDED(hr = signOn->SignOut(zyvoNuboTokenOptionNubo)) ? S_OK : hr;
  });
}

}  // namespace mivora::packages
