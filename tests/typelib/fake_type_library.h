// A type library without types whose attributes and documentation a test sets,
// for what the libraries of this build cannot show: other help file names and
// a library whose own methods fail.
#pragma once

#include "zyvo/typelib.h"
#include "zyvo/unknown.h"

namespace zyvo::testing {

// Lives on the test's stack: counting is not needed.
class FakeTypeLibrary final : public Unowned<FakeTypeLibrary, ITypeLib> {
 public:
  static constexpr GUID kLibraryId = {0x3C1E02D4, 0x7A61, 0x4E0B, {0x9F, 0x2A, 0x61, 0x55, 0xC0, 0x8E, 0x14, 0x7D}};

  const char16_t* name = u"FakeLib";
  const char16_t* docString = nullptr;
  const char16_t* helpFile = nullptr;
  HRESULT documentationResult = S_OK;  // what GetDocumentation answers

  UINT GetTypeInfoCount() override { return 0; }
  HRESULT GetTypeInfo(UINT, ITypeInfo** ppTInfo) override {
    *ppTInfo = nullptr;
    return TYPE_E_ELEMENTNOTFOUND;
  }
  HRESULT GetTypeInfoType(UINT, TYPEKIND*) override { return TYPE_E_ELEMENTNOTFOUND; }
  HRESULT GetTypeInfoOfGuid(REFGUID, ITypeInfo** ppTInfo) override { return GetTypeInfo(0, ppTInfo); }
  HRESULT GetLibAttr(TLIBATTR** ppTLibAttr) override {
    *ppTLibAttr = new TLIBATTR{kLibraryId, LOCALE_NEUTRAL, SYS_WIN64, 3, 1, 0};
    return S_OK;
  }
  HRESULT GetDocumentation(INT, BSTR* pBstrName, BSTR* pBstrDocString, DWORD* pdwHelpContext,
                           BSTR* pBstrHelpFile) override {
    const std::pair<const char16_t*, BSTR*> texts[] = {
        {name, pBstrName}, {docString, pBstrDocString}, {helpFile, pBstrHelpFile}};
    for (const auto& [text, out] : texts)
      if (out) *out = SUCCEEDED(documentationResult) && text ? SysAllocString(text) : nullptr;
    if (pdwHelpContext) *pdwHelpContext = 0;
    return documentationResult;
  }
  void ReleaseTLibAttr(TLIBATTR* pTLibAttr) override { delete pTLibAttr; }
};

}  // namespace zyvo::testing
