// mivora register / unregister: registration of the libraries of the build or
// installation this program belongs to, through their DllInstall entry point.
#include <dlfcn.h>

#include <iostream>

#include "commands.h"
#include "common/cli.h"
#include "folders/known_folders.h"
#include "install_layout.h"
#include "register_libraries.h"

namespace mivora {
namespace {

// Loads one library, has it register or unregister itself, and unloads it again. A library that
// cannot be loaded and one without a DllInstall export give the same code,
// CLASS_E_CLASSNOTAVAILABLE.
HRESULT InstallLibrary(const std::string& path, bool install, bool perUser) {
  // RTLD_NOW resolves the library's undefined functions at once, so a missing one is reported here
  // by dlerror and does not end the program in the middle of a registration.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::cerr << "mivora: cannot load " << path << ": " << dlerror() << "\n";
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  using DllInstallFunction = HRESULT (*)(BOOL, LPCWSTR);
  auto dllInstall = reinterpret_cast<DllInstallFunction>(dlsym(library, "DllInstall"));
  // The scope travels as DllInstall's command line: "user" for the current user, null for the
  // machine.
  const HRESULT hr = dllInstall ? dllInstall(install ? TRUE : FALSE, perUser ? u"user" : nullptr)
                                : CLASS_E_CLASSNOTAVAILABLE;
  dlclose(library);
  if (FAILED(hr)) std::cerr << "mivora: " << (install ? "registering " : "unregistering ") << path << " failed\n";
  return hr;
}

}  // namespace

std::vector<std::string> BuildLibraries() {
  return {ComponentLibraryPath(), LibraryFolder() + "/libzyvocomponents.so"};
}

HRESULT InstallLibraries(bool install, bool perUser) {
  HRESULT result = S_OK;
  for (const std::string& path : BuildLibraries()) {
    const HRESULT hr = InstallLibrary(path, install, perUser);
    // Keeps the first failure only. If removing the first library gives E_ACCESSDENIED and the
    // second is removed without trouble, the result is still E_ACCESSDENIED, which Run relies on
    // for its hint.
    if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    // Registration stops at the first failure; removal removes all it can.
    if (FAILED(hr) && install) break;
  }
  return result;
}

namespace {

// Does the work of both commands, which differ only in the install flag their lambdas pass in.
int Run(const std::vector<std::string>& words, bool install) {
  const Args args(words, {}, {"user"});
  args.ExpectPositional(0, 0);
  const HRESULT hr = InstallLibraries(install, args.Flag("user"));
  // The hint is given only for a machine-wide run, since advising --user makes no sense when it
  // was already used. The general failure report still follows.
  if (hr == E_ACCESSDENIED && !args.Flag("user"))
    std::cerr << "mivora: the machine's registration needs write access to the machine root "
              << zyvo::folders::MachineRoot() << " (run it as an administrator, or use --user)\n";
  if (FAILED(hr)) return ReportFailure(install ? "registration" : "unregistration", hr);
  // Reached only when no library failed, so listing them all is accurate.
  for (const std::string& path : BuildLibraries())
    std::cout << (install ? "registered " : "unregistered ") << path
              << (args.Flag("user") ? " for the user\n" : " for the machine\n");
  return kExitOk;
}

}  // namespace

const Command kRegisterCommand = {
    "register",
    "usage: mivora register [--user]\n"
    "  Registers the libraries of this build or installation (../lib beside this program), so that\n"
    "  every host of the machine can create the classes (the machine hive: an administrator's\n"
    "  command); --user: for the current user only (the user hive).\n",
    "register the libraries of this build or installation", [](const std::vector<std::string>& w) { return Run(w, true); }};

const Command kUnregisterCommand = {
    "unregister",
    "usage: mivora unregister [--user]\n"
    "  Removes the registration of the libraries of this build or installation, for the machine\n"
    "  or (--user) for the current user.\n",
    "remove the registration of this build or installation", [](const std::vector<std::string>& w) { return Run(w, false); }};

}  // namespace mivora
