// A host as a product of the family writes one: it includes only the public
// header and links only the platform runtime, then creates each class of the
// library by its class identifier.
#include <cstdio>

#include "MivoraFileHelper.h"

int main() {
  const CLSID* classes[] = {&CLSID_NubisGroupInfo, &CLSID_NubisUploader,     &CLSID_NuboSignOn,
                            &CLSID_MivoraCacheMgr, &CLSID_MivoraUpdatePacket, &CLSID_MivoraUpdater,
                            &CLSID_ConnectionTest, &CLSID_DownloadDialog,    &CLSID_Downloader,
                            &CLSID_KMLFileAssociation, &CLSID_ObjectDictionary, &CLSID_PackageHelper,
                            &CLSID_StringList,     &CLSID_UploadDialog,      &CLSID_WebMapHelper};
  CoInitialize(nullptr);
  int created = 0;
  for (const CLSID* clsid : classes) {
    zyvo::ComPtr<IUnknown> object;
    const HRESULT hr = CoCreateInstance(*clsid, nullptr, CLSCTX_ALL, IID_IUnknown,
                                        object.ReleaseAndGetVoidAddressOf());
    if (FAILED(hr)) {
      std::printf("creating a class failed: 0x%08X\n", static_cast<unsigned>(hr));
      continue;
    }
    ++created;
  }
  zyvo::ComPtr<IStringList> list;
  CoCreateInstance(CLSID_StringList, nullptr, CLSCTX_INPROC_SERVER, IID_IStringList,
                   list.ReleaseAndGetVoidAddressOf());
  LONG count = -1;
  if (list) {
    list->Add(zyvo::Bstr(u"one").Get());
    list->get_Count(&count);
  }
  CoUninitialize();
  std::printf("created %d classes; a string list holds %d element\n", created, static_cast<int>(count));
  return created == 15 && count == 1 ? 0 : 1;
}
