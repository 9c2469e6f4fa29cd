// The token service as hosts reach it (the registered library) against one
// portal emulator for the whole test program: the service address list is
// read once per process, so every test talks to the same emulator. The
// emulator knows the demo account and "ann" with a password full of
// characters that forms, the cache and shells treat specially.
#pragma once

#include <filesystem>
#include <string>

#include "MivoraFileHelperAdmin.h"
#include "portal/portal_emulator.h"
#include "portal/response_faults.h"
#include "portal/token_service.h"
#include "signin_fixture.h"
#include "zyvo/com_ptr.h"

namespace mivora::signin::testing {

inline const std::string kAnnPassword = "p&a=s%s+w|o\\rd |\xC3\xBC\xE2\x82\xAC";  // ..ü€

class SharedPortal : public ::testing::Environment {
 public:
  static zyvo::portal::PortalEmulator& Get() { return *portal_; }
  void SetUp() override {
    portal_ = new zyvo::portal::PortalEmulator();
    std::string error;
    ASSERT_TRUE(portal_->Start(error)) << error;
    zyvo::portal::AddTokenService(*portal_, {zyvo::portal::kDemoAccount, {"ann", kAnnPassword}});
  }
  void TearDown() override { delete portal_; }

 private:
  static inline zyvo::portal::PortalEmulator* portal_ = nullptr;
};

class TokenServiceFixture : public SignInFixture {
 protected:
  void SetUp() override {
    SignInFixture::SetUp();
    profile.Set("SSL_CERT_FILE", portal().CaFile().string());
    // A local list file: reading it sends nothing to the emulator.
    Key().WriteString(u"HomeServerURIFile", zyvo::Utf8ToUtf16(portal().ServiceListFile().string()));
    portal().ClearRequests();
    portal().ClearFaults();
  }
  void TearDown() override { portal().ClearFaults(); }

  static zyvo::portal::PortalEmulator& portal() { return SharedPortal::Get(); }

  static zyvo::ComPtr<INuboSignOn> NewSignOn() {
    zyvo::ComPtr<INuboSignOn> signOn;
    EXPECT_EQ(zyvo::CreateInstance(CLSID_NuboSignOn, &signOn), S_OK);
    return signOn;
  }
  static zyvo::ComPtr<INuboSignOnAdmin> AdminOf(INuboSignOn* signOn) {
    zyvo::ComPtr<INuboSignOnAdmin> admin;
    EXPECT_EQ(zyvo::ComPtr<INuboSignOn>(signOn).As(&admin), S_OK);
    return admin;
  }

  struct Answer {
    HRESULT hr = E_UNEXPECTED;
    zyvo::Bstr token, referer, message;
    LONG expiration = -1;
  };
  static Answer SignIn(INuboSignOn* signOn, const std::string& user, const std::string& password) {
    Answer a;
    a.hr = signOn->GetTokenWithCredentials(0, zyvoNuboTokenOptionNubo, zyvo::Bstr(user).Get(),
                                           zyvo::Bstr(password).Get(), a.token.InOut(), a.referer.InOut(),
                                           &a.expiration, a.message.InOut());
    return a;
  }
  static Answer GetToken(INuboSignOn* signOn) {
    Answer a;
    a.hr = signOn->GetToken(0, zyvoNuboTokenOptionNubo, a.token.InOut(), a.referer.InOut(), &a.expiration,
                            a.message.InOut());
    return a;
  }
  // Stores the name and password with automatic sign-in, as the dialog's check boxes would.
  static void StoreAutomaticSignIn(INuboSignOn* signOn, const std::string& user, const std::string& password) {
    EXPECT_EQ(AdminOf(signOn)->SetStoredSignIn(zyvoNuboTokenOptionNubo, zyvo::Bstr(user).Get(),
                                               zyvo::Bstr(password).Get(), VARIANT_TRUE, VARIANT_TRUE, VARIANT_TRUE),
              S_OK);
  }
  // The token requests that reached the emulator, the probes left out.
  static std::vector<zyvo::portal::RecordedRequest> TokenRequests() {
    std::vector<zyvo::portal::RecordedRequest> forms;
    for (const auto& r : portal().Requests())
      if (r.path == "/sharing/generateToken" && !r.body.empty()) forms.push_back(r);
    return forms;
  }
  // The portal's next answers to token requests, whatever they hold.
  static void ForceTokenReply(const std::string& body) {
    zyvo::portal::ResponseFaults faults;
    faults.status = 200;
    faults.statusBody = body;
    portal().SetFaults("/sharing/generateToken", faults);
  }
};

}  // namespace mivora::signin::testing
