// The package and web map classes as hosts reach them (the registered
// library) against the shared portal emulator with its token service:
// package infos, packages and web maps are static files of its site, below
// protected/ for those behind the token check.
#pragma once

#include <set>

#include "archive_tools.h"
#include "token_service_fixture.h"
#include "ui/scripted_session.h"
#include "zyvo/com_ptr.h"

namespace mivora::packages::testing {

class PackageClassFixture : public signin::testing::TokenServiceFixture {
 protected:
  void SetUp() override {
    // The mivora processes (registration) show no dialogs; this process has
    // the scripted back end of `user`.
    profile.Set("ZYVO_UI", "headless");
    TokenServiceFixture::SetUp();
  }

  static zyvo::portal::PortalEmulator& Portal() { return signin::testing::SharedPortal::Get(); }

  // Serves bytes at /path of the emulator and gives its address.
  static std::string Serve(const std::string& path, const std::string& bytes) {
    WriteFile(Portal().SiteFolder() / path, bytes);
    return Portal().HttpUrl() + "/" + path;
  }
  // A package info document with the given children.
  static std::string PackageInfo(const std::string& children) { return "<pkinfo>" + children + "</pkinfo>"; }

  fs::path Work(const std::string& name) const { return fs::path(profile.Path("work")) / name; }
  // What the temporary folder holds.
  std::set<std::string> TemporaryFiles() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(profile.Path("tmp"))) names.insert(entry.path().filename());
    return names;
  }

  static zyvo::ComPtr<IPackageHelper> NewPackageHelper() {
    zyvo::ComPtr<IPackageHelper> helper;
    EXPECT_EQ(zyvo::CreateInstance(CLSID_PackageHelper, &helper), S_OK);
    return helper;
  }

  struct Item {
    HRESULT hr = E_UNEXPECTED;
    zyvo::Variant value;
    std::string Text() const {
      return value.Type() == VT_BSTR ? zyvo::Bstr(zyvo::BstrView(value.Get()->bstrVal)).Utf8() : "(not text)";
    }
  };
  static Item ItemOf(const std::string& fileOrUrl, zyvoPackageInfoItem item) {
    Item answer;
    answer.hr = NewPackageHelper()->GetPackageInfoItem(zyvo::Bstr(fileOrUrl).Get(), item, answer.value.Get());
    return answer;
  }

  zyvo::ui::ScriptedSession user{""};
};

}  // namespace mivora::packages::testing
