// The table of creatable classes, in the order registration walks it. Each
// row names a class by identifier and registry names and says how to create
// an instance; the creation functions are defined beside their classes.
#pragma once

#include <span>

#include "zyvo/types.h"

namespace mivora::frame {

using CreateFunction = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);

struct ClassEntry {
  const CLSID& clsid;
  const char16_t* className;    // the coclass name
  const char16_t* progId;       // version-dependent, "MivoraFileHelper.X.1"
  const char16_t* description;  // default value of the ProgID and class keys
  bool programmable;            // writes an empty "Programmable" subkey
  CreateFunction create;
};

inline constexpr std::size_t kClassCount = 15;

std::span<const ClassEntry, kClassCount> ClassTable();
// The row for a class identifier, or null.
const ClassEntry* FindClass(REFCLSID clsid);

// Creation functions, one per class, each defined with its class.
HRESULT CreateNubisGroupInfo(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateNubisUploader(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateNuboSignOn(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateMivoraCacheMgr(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateMivoraUpdatePacket(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateMivoraUpdater(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateConnectionTest(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateDownloadDialog(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateDownloader(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateKMLFileAssociation(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateObjectDictionary(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreatePackageHelper(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateStringList(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateUploadDialog(IUnknown* outer, REFIID riid, void** ppv);
HRESULT CreateWebMapHelper(IUnknown* outer, REFIID riid, void** ppv);

}  // namespace mivora::frame
