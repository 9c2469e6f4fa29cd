// mivora resources: the component library's resources as its current resource
// module serves them: the localized resource library for the UI language in
// front of the built-in resources, found the way the library's start-up finds
// it (ZYVOLocale::LoadLocalizedRes of the library's own handle).
#include <dlfcn.h>

#include <iostream>
#include <string>
#include <vector>

#include "ZYVOLocale.h"
#include "commands.h"
#include "common/cli.h"
#include "install_layout.h"
#include "resources/resources.h"
#include "runtime/utf.h"

namespace mivora {
namespace {

// Base 0 lets the prefix choose the notation: "16" and "0x10" both give 16, and "010" gives 8.
UINT ResourceId(const std::string& word) {
  std::size_t used = 0;
  unsigned long id = 0;
  try {
    id = std::stoul(word, &used, 0);
  } catch (const std::exception&) {
    used = 0;
  }
  // stoul stops at the first character it cannot use, so "12ab" has used 2 of 4 and is refused. A
  // failed conversion leaves used at 0, which no non-empty word matches; the empty word needs its
  // own test. "-1" wraps to a huge number and fails the range check.
  if (word.empty() || used != word.size() || id > 0xFFFF) throw UsageError("ID must be a number from 0 to 65535");
  return static_cast<UINT>(id);
}

int ShowString(UINT id) {
  void* library = dlopen(ComponentLibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* reason = dlerror();
    std::cerr << "mivora resources: " << (reason ? reason : "the component library does not load") << "\n";
    return kExitFailed;
  }
  // The lookup goes by mangled name, which encodes the parameter type. The cast follows the header
  // by itself, but this string does not: after a change of the signature it must be changed too,
  // or the lookup finds nothing.
  const auto loadLocalized = reinterpret_cast<decltype(&ZYVOLocale::LoadLocalizedRes)>(
      dlsym(library, "_ZN10ZYVOLocale16LoadLocalizedResEP10ZyvoModule"));
  if (!loadLocalized) {
    std::cerr << "mivora resources: the component library has no LoadLocalizedRes\n";
    return kExitFailed;
  }
  // The dlopen handle serves as the library's module handle, both for finding its localized
  // resources and as the built-in fallback.
  const HMODULE builtin = reinterpret_cast<HMODULE>(library);
  const zyvo::resources::ResourceModule module(builtin, loadLocalized(builtin));
  const auto text = module.FindString(id);
  if (!text) {
    std::cerr << "mivora resources: no string " << id << "\n";
    return kExitFailed;
  }
  std::cout << zyvo::Utf16ToUtf8(*text) << "\n";
  return kExitOk;
}

}  // namespace

const Command kResourcesCommand = {
    "resources",
    "usage: mivora resources string ID\n"
    "  Prints string ID of the component library as the library shows it: from the\n"
    "  localized resource library of the UI language when that carries it, else the\n"
    "  built-in (English) one. Exits with 1 when there is no such string.\n",
    "show the component library's resources for the UI language", [](const std::vector<std::string>& words) {
      const Args args(words, {}, {});
      args.ExpectPositional(2, 2);
      if (args.Positional(0, "WHAT") != "string") throw UsageError("unknown resource kind " + args.Positional(0, "WHAT"));
      return ShowString(ResourceId(args.Positional(1, "ID")));
    }};

}  // namespace mivora
