// mivora register / unregister: registration of the build's libraries through
// their DllInstall entry point.
#include <dlfcn.h>

#include <iostream>

#include "cli.h"
#include "commands.h"
#include "install_layout.h"
#include "register_libraries.h"

namespace mivora {

HRESULT InstallLibraries(bool install, bool perUser) {
  const std::string path = ComponentLibraryPath();
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::cerr << "mivora: cannot load " << path << ": " << dlerror() << "\n";
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  using DllInstallFunction = HRESULT (*)(BOOL, LPCWSTR);
  auto dllInstall = reinterpret_cast<DllInstallFunction>(dlsym(library, "DllInstall"));
  const HRESULT hr = dllInstall ? dllInstall(install ? TRUE : FALSE, perUser ? u"user" : nullptr)
                                : CLASS_E_CLASSNOTAVAILABLE;
  dlclose(library);
  return hr;
}

namespace {

int Run(const std::vector<std::string>& words, bool install) {
  const Args args(words, {}, {"user"});
  args.ExpectPositional(0, 0);
  const HRESULT hr = InstallLibraries(install, args.Flag("user"));
  if (FAILED(hr)) return ReportFailure(install ? "registration" : "unregistration", hr);
  std::cout << (install ? "registered " : "unregistered ") << ComponentLibraryPath()
            << (args.Flag("user") ? " for the user\n" : " for the machine\n");
  return kExitOk;
}

}  // namespace

const Command kRegisterCommand = {
    "register", "usage: mivora register [--user]\n  Registers the libraries of this build (--user: for the user only).\n",
    "register the libraries of this build", [](const std::vector<std::string>& w) { return Run(w, true); }};

const Command kUnregisterCommand = {
    "unregister", "usage: mivora unregister [--user]\n  Removes the registration of the libraries of this build.\n",
    "remove the registration of this build", [](const std::vector<std::string>& w) { return Run(w, false); }};

}  // namespace mivora
