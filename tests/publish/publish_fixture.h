// The NubisUploader as hosts reach it (the registered library) against one
// portal emulator for the whole test program, with the token and publishing
// services: the service address list is read once per process, so every test
// talks to the same emulator. Besides the demo account, the account "odd"
// gets replies that a test sets (CannedReplies), for reply layouts the
// emulator's own services never make.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "MivoraFileHelper.h"
#include "MivoraFileHelperAdmin.h"
#include "portal/portal_emulator.h"
#include "portal/publishing_service.h"
#include "portal/token_service.h"
#include "registry/reg_key.h"
#include "run_program.h"
#include "runtime/utf.h"
#include "temp_profile.h"
#include "ui/scripted_session.h"
#include "zyvo/com_ptr.h"

namespace mivora::publish::testing {

inline const zyvo::portal::PortalAccount kOdd{"odd", "odd-password"};

// What the services of the account "odd" answer.
class CannedReplies {
 public:
  void Set(const std::string& path, std::string reply) {
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
  }
  std::string Get(const std::string& path) const {
    std::lock_guard lock(mutex_);
    const auto found = replies_.find(path);
    return found == replies_.end() ? "{}" : found->second;
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::string> replies_;
};

class SharedPortal : public ::testing::Environment {
 public:
  static zyvo::portal::PortalEmulator& Get() { return *portal_; }
  static zyvo::portal::PublishingService& Publishing() { return *publishing_; }
  static CannedReplies& Canned() { return canned_; }

  void SetUp() override {
    portal_ = new zyvo::portal::PortalEmulator();
    std::string error;
    ASSERT_TRUE(portal_->Start(error)) << error;
    publishing_ = zyvo::portal::AddPublishingService(
        *portal_, zyvo::portal::AddTokenService(*portal_, {zyvo::portal::kDemoAccount, kOdd}));
    const auto canned = [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(canned_.Get(req.path), "application/json");
    };
    for (const char* path : {"/sharing/content/users/odd/addItem", "/sharing/community/users/odd/tags",
                             "/sharing/community/users/odd/"})
      portal_->AddService(std::string(path).ends_with("addItem") ? "POST" : "GET", path, canned);
  }
  void TearDown() override {
    publishing_.reset();
    delete portal_;
  }

 private:
  static inline zyvo::portal::PortalEmulator* portal_ = nullptr;
  static inline std::shared_ptr<zyvo::portal::PublishingService> publishing_;
  static inline CannedReplies canned_;
};

// One emulator for every test file of the program.
inline const ::testing::Environment* const kSharedPortalEnvironment =
    ::testing::AddGlobalTestEnvironment(new SharedPortal);

// A fresh profile with the library registered, the emulator's list named and
// its authority trusted, and the scripted user.
class PublishFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const zyvo::testing::ProgramResult registered =
        zyvo::testing::RunProgram(zyvo::testing::BuildProgram("mivora"), {"register", "--user"});
    ASSERT_EQ(registered.exitCode, 0) << registered.output;
    profile.Set("SSL_CERT_FILE", portal().CaFile().string());
    SignInKey().WriteString(u"HomeServerURIFile", zyvo::Utf8ToUtf16(portal().ServiceListFile().string()));
    portal().ClearRequests();
    portal().ClearFaults();
    portal().SetUploadRate(0);
    ASSERT_EQ(zyvo::CreateInstance(CLSID_NubisUploader, &uploader), S_OK);
  }
  void TearDown() override {
    portal().ClearFaults();
    portal().SetUploadRate(0);
  }

  static zyvo::portal::PortalEmulator& portal() { return SharedPortal::Get(); }
  static zyvo::portal::PublishingService& publishing() { return SharedPortal::Publishing(); }
  static CannedReplies& canned() { return SharedPortal::Canned(); }
  static zyvo::RegKey SignInKey() {
    return zyvo::RegKey::Create(HKEY_CURRENT_USER, u"SOFTWARE\\ZYVO\\Mivora Online\\SignIn");
  }
  // Failed web calls show their diagnostic box, which the scripted user records.
  static void ShowErrorMessages() {
    zyvo::RegKey::Create(HKEY_CURRENT_USER, u"SOFTWARE\\ZYVO\\Mivora Online").WriteDword(u"Show Error Messages", 1);
  }

  std::string TempPath(const std::string& name) const { return profile.Path("tmp/" + name); }
  std::string WriteFile(const std::string& name, const std::string& bytes) const {
    const std::string path = TempPath(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // The add-item requests that carried a body (the probes left out).
  static std::vector<zyvo::portal::RecordedRequest> AddItemRequests(const std::string& user = "demo") {
    std::vector<zyvo::portal::RecordedRequest> posts;
    for (const auto& r : portal().Requests())
      if (r.path == "/sharing/content/users/" + user + "/addItem" && r.bodySize > 0) posts.push_back(r);
    return posts;
  }
  // The same, once there are at least `count`: a streamed body's request is
  // recorded when the emulator has read it, which may be after the client
  // gave up on it (at most a few seconds).
  static std::vector<zyvo::portal::RecordedRequest> AwaitAddItemRequests(std::size_t count) {
    for (int tries = 0; tries < 500 && AddItemRequests().size() < count; ++tries)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return AddItemRequests();
  }
  static std::vector<zyvo::portal::RecordedRequest> RequestsTo(const std::string& path) {
    std::vector<zyvo::portal::RecordedRequest> found;
    for (const auto& r : portal().Requests())
      if (r.path == path) found.push_back(r);
    return found;
  }

  struct UploadArgs {
    std::string file;
    zyvoNubisUploadType kind = zyvoNubisUploadTypeLayerPackage;
    std::string summary, description, credits, tags, thumbnail;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    bool overwrite = false;
    std::string user = zyvo::portal::kDemoAccount.userName;
    std::string password = zyvo::portal::kDemoAccount.password;
    IUploadCallback* callback = nullptr;
  };
  struct UploadAnswer {
    HRESULT hr = E_UNEXPECTED;
    std::string message = "old message", itemId = "old id";
  };
  UploadAnswer Upload(const UploadArgs& a) {
    UploadAnswer answer;
    zyvo::Bstr message(answer.message), itemId(answer.itemId);
    answer.hr = uploader->Upload(a.callback, zyvo::Bstr(a.user).Get(), zyvo::Bstr(a.password).Get(), a.kind,
                                 zyvo::Bstr(a.summary).Get(), zyvo::Bstr(a.description).Get(),
                                 zyvo::Bstr(a.credits).Get(), zyvo::Bstr(a.tags).Get(), zyvo::Bstr(a.file).Get(),
                                 zyvo::Bstr(a.thumbnail).Get(), a.xMin, a.yMin, a.xMax, a.yMax,
                                 a.overwrite ? VARIANT_TRUE : VARIANT_FALSE, message.InOut(), itemId.InOut());
    answer.message = message.Utf8();
    answer.itemId = itemId.Utf8();
    return answer;
  }
  // The demo account's sign-in remembered with automatic sign-in, as the
  // dialog's check boxes would store it.
  static void RememberDemoSignIn() {
    zyvo::ComPtr<INuboSignOnAdmin> admin;
    ASSERT_EQ(zyvo::CreateInstance(CLSID_NuboSignOn, &admin), S_OK);
    ASSERT_EQ(admin->SetStoredSignIn(zyvoNuboTokenOptionNubo, zyvo::Bstr(zyvo::portal::kDemoAccount.userName).Get(),
                                     zyvo::Bstr(zyvo::portal::kDemoAccount.password).Get(), VARIANT_TRUE,
                                     VARIANT_TRUE, VARIANT_TRUE),
              S_OK);
  }

  static std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  zyvo::testing::TempProfile profile;
  zyvo::ui::ScriptedSession user{""};
  zyvo::ComPtr<INubisUploader> uploader;
};

}  // namespace mivora::publish::testing
