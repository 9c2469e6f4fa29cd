// A profile with the build registered (the credential protector is made as
// hosts make it), the portal emulator as the origin server with one file and
// its service list (which names its ping address), and helpers to pick the
// proxy, script the proxy credentials dialog and look at "ProxyCache".
//
// Downloads and proxy tests run in the registered library, as hosts run them,
// with its dialog resources; its dialog is shown at most once per process, so
// every test needs a process of its own, as ctest runs them.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "../../signin/signin_fixture.h"
#include "MivoraFileHelper.h"
#include "net/proxy_cache.h"
#include "portal/portal_emulator.h"
#include "resource_ids.h"
#include "ui/message_box.h"
#include "ui/scripted_session.h"

namespace mivora::net::testing {

inline const std::string kProxyUser = "pat";
inline const std::string kProxyPassword = "p|ss w\\rd:\"42\" \xC3\xBC";  // ..ü

class ProxyFixture : public signin::testing::SignInFixture {
 protected:
  void SetUp() override {
    SignInFixture::SetUp();
    std::string error;
    ASSERT_TRUE(origin.Start(error)) << error;
    std::filesystem::create_directories(origin.SiteFolder() / "data");
    for (int i = 0; i < 50000; ++i) fileBody += static_cast<char>('a' + i * 7 % 26);
    std::ofstream(origin.SiteFolder() / "data" / "file.bin", std::ios::binary) << fileBody;
    Key().WriteString(u"HomeServerURIFile", zyvo::Utf8ToUtf16(origin.ServiceListFile().string()));
    profile.Set("SSL_CERT_FILE", origin.CaFile().string());
    profile.Set("no_proxy", "");
    profile.Set("NO_PROXY", "");
    target = std::filesystem::path(profile.root()) / "downloaded.bin";
  }

  void UseProxy(const std::string& proxyUrl) {
    profile.Set("http_proxy", proxyUrl);
    profile.Set("https_proxy", proxyUrl);
  }

  std::string FileUrl(const std::string& scheme) const {
    return (scheme == "https" ? origin.HttpsUrl() : origin.HttpUrl()) + "/data/file.bin";
  }

  // The Downloader's answer: S_OK when the whole file arrived.
  HRESULT Download(const std::string& url) {
    zyvo::ComPtr<IDownloader> downloader;
    const HRESULT hr = zyvo::CreateInstance(CLSID_Downloader, &downloader);
    if (FAILED(hr)) return hr;
    LONG elapsed = 0;
    return downloader->Download(nullptr, zyvo::Bstr(std::string_view("Proxy Test")).Get(), zyvo::Bstr(url).Get(),
                                nullptr, 0, zyvo::Bstr(target.string()).Get(), nullptr, &elapsed);
  }
  // The connection test's proxy test of url: 0 to 3.
  LONG Probe(const std::string& url) {
    zyvo::ComPtr<IConnectionTest> test;
    LONG result = -1;
    EXPECT_EQ(zyvo::CreateInstance(CLSID_ConnectionTest, &test), S_OK);
    if (test) {
      EXPECT_EQ(test->ProxyTest(zyvo::Bstr(url).Get(), &result), S_OK);
    }
    return result;
  }
  std::string Downloaded() const {
    std::ifstream in(target, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  void Remember(const std::string& user, const std::string& password) {
    ASSERT_TRUE(RememberProxyCredentials(MakeWebContext(), {zyvo::Utf8ToUtf16(user), zyvo::Utf8ToUtf16(password)}));
  }
  // The remembered credentials as "user" "|" "password", or nothing.
  std::optional<std::string> Remembered() const {
    const std::optional<ProxyCredentials> c = LoadProxyCredentials(MakeWebContext());
    if (!c) return std::nullopt;
    return zyvo::Utf16ToUtf8(c->userName) + "|" + zyvo::Utf16ToUtf8(c->password);
  }
  // The raw value: nothing when it is missing.
  std::optional<std::vector<BYTE>> ProxyCacheValue() { return Key().ReadBinary(kProxyCacheValue); }

  // The script lines of one showing of the dialog.
  static std::string TypedCredentials(const std::string& user, const std::string& password) {
    return "dialog " + std::to_string(IDD_PROXY_CREDENTIALS) + "\n  type " + std::to_string(IDC_PROXY_USER_NAME) +
           " " + Quoted(user) + "\n  type " + std::to_string(IDC_PROXY_PASSWORD) + " " + Quoted(password) +
           "\n  click 1\nend\n";
  }
  static std::string CancelledDialog() { return "dialog " + std::to_string(IDD_PROXY_CREDENTIALS) + "\n  escape\nend\n"; }

  static int ProxyDialogsIn(const zyvo::ui::UiRecord& record) {
    int count = 0;
    for (const auto& d : record.dialogs) count += d.templateId == IDD_PROXY_CREDENTIALS;
    return count;
  }

  zyvo::portal::PortalEmulator origin;
  std::string fileBody;
  std::filesystem::path target;

 private:
  static std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return quoted + "\"";
  }
};

}  // namespace mivora::net::testing
