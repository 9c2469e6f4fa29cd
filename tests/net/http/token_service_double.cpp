// A stand-in token service for the token step of the HTTP client core: a
// component library serving the NuboSignOn class whose GetToken answers as
// the test says through the environment (TEST_TOKEN_ANSWER: "token:T" hands
// out token T with referer "test-referer", "cancel" answers S_FALSE, "fail"
// E_FAIL), and counts its calls in TEST_TOKEN_CALLS_FILE.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "MivoraFileHelper.h"
#include "zyvo/unknown.h"

namespace {

void CountCall() {
  if (const char* file = std::getenv("TEST_TOKEN_CALLS_FILE")) {
    if (std::FILE* f = std::fopen(file, "a")) {
      std::fputs("GetToken\n", f);
      std::fclose(f);
    }
  }
}

BSTR Copy(const std::string& text) {
  const std::u16string wide(text.begin(), text.end());
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

class TokenService final : public zyvo::RefCounted<TokenService, INuboSignOn> {
 public:
  HRESULT GetToken(LONG, zyvoNuboTokenOption, BSTR* token, BSTR* referer, LONG* expiration, BSTR*) override {
    CountCall();
    const std::string answer = std::getenv("TEST_TOKEN_ANSWER") ? std::getenv("TEST_TOKEN_ANSWER") : "fail";
    if (answer == "cancel") return S_FALSE;
    if (answer.rfind("token:", 0) != 0) return E_FAIL;
    SysFreeString(*token);
    *token = Copy(answer.substr(6));
    SysFreeString(*referer);
    *referer = Copy("test-referer");
    *expiration = 60;
    return S_OK;
  }
  HRESULT GetTokenWithCredentials(LONG, zyvoNuboTokenOption, BSTR, BSTR, BSTR*, BSTR*, LONG*, BSTR*) override {
    return E_NOTIMPL;
  }
  HRESULT SignOut(zyvoNuboTokenOption) override { return E_NOTIMPL; }
  HRESULT GetCurrentToken(zyvoNuboTokenOption, BSTR*, BSTR*, LONG*) override { return E_NOTIMPL; }
  HRESULT GetURI(zyvoMivoraOnlineUri, BSTR*) override { return E_NOTIMPL; }
};

class Factory final : public zyvo::Unowned<Factory, IClassFactory> {
 public:
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    return TokenService::Create(riid, ppv);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
} factory;

}  // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv) {
  if (!IsEqualCLSID(clsid, CLSID_NuboSignOn)) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(riid, ppv);
}
