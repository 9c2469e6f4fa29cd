// mivora package: a package's kind and the items of its package info, the
// unpacking of a package or of the package a package info names, and the
// signed-in download and unpacking, through the library's PackageHelper.
#include <iostream>

#include "MivoraFileHelperAdmin.h"
#include "commands.h"
#include "common/cli.h"
#include "library_objects.h"
#include "secret_input.h"
#include "terminal_progress.h"
#include "zyvo/com_ptr.h"

namespace mivora {
namespace {

constexpr NamedValue<zyvoPackageType> kTypeNames[] = {
    {"unknown", zyvoPackageTypeUnknown}, {"package info", zyvoPackageTypeInfo},
    {"layer package", zyvoPackageTypeLayer}, {"package", zyvoPackageTypePackage},
    {"map package", zyvoPackageTypeMap}, {"toolbox package", zyvoPackageTypeToolbox},
};

// The words accepted as ITEM and the identifiers they stand for. A new item needs an entry here,
// and its value must arrive as VT_I4 or as a string, the two forms RunInfo prints.
constexpr NamedValue<zyvoPackageInfoItem> kItemNames[] = {
    {"id", zyvoPackageInfoItemIDString},
    {"version", zyvoPackageInfoItemVersionString},
    {"location", zyvoPackageInfoItemLocationString},
    {"created", zyvoPackageInfoItemCreationTimeLong},
    {"name", zyvoPackageInfoItemNameString},
    {"type", zyvoPackageInfoItemTypeString},
    {"size", zyvoPackageInfoItemSizeLong},
    {"unpacked-location", zyvoPackageInfoItemUnpackedLocationString},
    {"url", zyvoPackageInfoItemURLString},
};

// Read in both directions: TargetNamed turns the word of --target into an option, and NameOfTarget
// turns the option left after unpacking back into a word.
constexpr NamedValue<zyvoPackageTargetOption> kTargetNames[] = {
    {"auto", zyvoPackageTargetOptionAutomatic},
    {"corvel", zyvoPackageTargetOptionCorvel},
    {"voyel", zyvoPackageTargetOptionVoyel},
};

zyvoPackageTargetOption TargetNamed(const std::string& name) {
  if (const std::optional<zyvoPackageTargetOption> option = ValueNamed(kTargetNames, name)) return *option;
  throw UsageError("--target is auto, corvel or voyel");
}

// NameOf gives null for a value outside the table, and a null char pointer must not be streamed,
// so a fixed word replaces it.
const char* NameOfTarget(zyvoPackageTargetOption option) {
  const char* name = NameOf(kTargetNames, option);
  return name ? name : "unknown";
}

zyvoPackageInfoItem ItemNamed(const std::string& name) {
  if (const std::optional<zyvoPackageInfoItem> item = ValueNamed(kItemNames, name)) return *item;
  throw UsageError("unknown item \"" + name + "\"");
}

HRESULT NewPackageHelper(zyvo::ComPtr<IPackageHelper>& helper) {
  return CreateLibraryObject(CLSID_PackageHelper, &helper);
}

int RunType(const std::string& fileOrUrl) {
  zyvo::ComPtr<IPackageHelper> helper;
  HRESULT hr = NewPackageHelper(helper);
  if (FAILED(hr)) return ReportFailure("creating the PackageHelper", hr);
  zyvoPackageType type = zyvoPackageTypeUnknown;
  // The temporary Bstr lives until the end of the full expression, so the raw pointer stays valid
  // for the whole call.
  hr = helper->PackageType(zyvo::Bstr(fileOrUrl).Get(), &type);
  if (FAILED(hr)) return ReportFailure("PackageType", hr);
  // A kind without an entry in kTypeNames prints nothing, and the command still succeeds.
  if (const char* name = NameOf(kTypeNames, type)) std::cout << name << "\n";
  return kExitOk;
}

int RunInfo(const std::string& fileOrUrl, const std::string& itemName) {
  // Looked up before the object is created, so a mistyped item gives a usage error even when the
  // library is not registered.
  const zyvoPackageInfoItem item = ItemNamed(itemName);
  zyvo::ComPtr<IPackageHelper> helper;
  HRESULT hr = NewPackageHelper(helper);
  if (FAILED(hr)) return ReportFailure("creating the PackageHelper", hr);
  zyvo::Variant value;
  hr = helper->GetPackageInfoItem(zyvo::Bstr(fileOrUrl).Get(), item, value.Get());
  if (FAILED(hr)) return ReportFailure("reading the package info of " + fileOrUrl, hr);
  // The call can succeed and still leave the variant empty, which means the item has no value.
  // That gets its own exit code, so a script can tell it from a failure.
  if (value.Type() == VT_EMPTY) {
    std::cerr << "mivora: no " << itemName << " (not unpacked before, or the package could not be downloaded)\n";
    return kExitCancelled;
  }
  // The value sits in a union, so the type decides which member may be read: lVal for VT_I4, and
  // bstrVal for the rest, which are taken to be strings.
  if (value.Type() == VT_I4) {
    std::cout << value.Get()->lVal << "\n";
  } else {
    std::cout << zyvo::Bstr(zyvo::BstrView(value.Get()->bstrVal)).Utf8() << "\n";
  }
  return kExitOk;
}

// A getter's string, for the report of an unpacking.
std::string TextOf(IPackageHelper* helper, HRESULT (IPackageHelper::*getter)(BSTR*)) {
  // The member pointer lets one function serve the different string getters. A failed getter gives
  // empty text, so the report keeps its line and the unpacking still counts as done.
  zyvo::Bstr text;
  return SUCCEEDED((helper->*getter)(text.InOut())) ? text.Utf8() : "";
}

int RunUnpack(const Args& args) {
  const std::string& fileOrUrl = args.Positional(1, "FILE_OR_URL");
  // Holds the wish before the call and the target taken after it, because UnpackPackage receives
  // its address. "auto" can therefore be reported as "corvel". An unknown name throws here, before
  // anything is created.
  zyvoPackageTargetOption option = TargetNamed(args.Option("target").value_or("auto"));
  zyvo::ComPtr<IPackageHelper> helper;
  HRESULT hr = NewPackageHelper(helper);
  if (FAILED(hr)) return ReportFailure("creating the PackageHelper", hr);

  TerminalProgress progress;
  // Also goes in and comes back: it starts as the --into folder, or empty without that option, and
  // is printed afterwards as the folder of the unpacked package.
  zyvo::Bstr folder(args.Option("into").value_or(""));
  LONG count = 0;
  hr = helper->UnpackPackage(zyvo::Bstr(fileOrUrl).Get(), zyvo::Bstr(args.Option("id").value_or("")).Get(), &progress,
                             &option, folder.InOut(), &count);
  // E_ABORT is itself a failure code, so it must be tested before FAILED; otherwise a cancelled
  // unpacking would be reported as an error.
  if (hr == E_ABORT) {
    std::cerr << "mivora: unpacking cancelled\n";
    return kExitCancelled;
  }
  if (FAILED(hr)) return ReportFailure("unpacking " + fileOrUrl, hr);

  // Stays 0, and is printed as 0, when the getter sets no time.
  LONG created = 0;
  helper->GetPackageInfoCreationTime(&created);
  // These getters take no package name: they answer for the package this helper has just unpacked,
  // so they must be called on the same object and after UnpackPackage.
  std::cout << "folder: " << folder.Utf8() << "\n"
            << "target: " << NameOfTarget(option) << "\n"
            << "target version: " << TextOf(helper.Get(), &IPackageHelper::GetPackageTargetVersion) << "\n"
            << "id: " << TextOf(helper.Get(), &IPackageHelper::GetPackageInfoID) << "\n"
            << "version: " << TextOf(helper.Get(), &IPackageHelper::GetPackageInfoVersion) << "\n"
            << "created: " << created << "\n"
            << "location: " << TextOf(helper.Get(), &IPackageHelper::GetPackageInfoLocation) << "\n"
            << "resources: " << count << "\n";
  // Indexes run from 0 to count - 1. A resource that cannot be read is skipped, so fewer lines
  // than the printed count may follow.
  for (LONG i = 0; i < count; ++i) {
    zyvo::Bstr resource;
    if (SUCCEEDED(helper->GetUnpackedResource(i, resource.InOut()))) std::cout << "  " << resource.Utf8() << "\n";
  }
  return kExitOk;
}

int RunFetch(const Args& args) {
  const std::optional<std::string> user = args.Option("user");
  // Both are required here, unlike in ReadCredentials, where leaving out both is allowed.
  if (!user || !args.Flag("password-stdin")) throw UsageError("fetch needs --user U --password-stdin");
  zyvo::ComPtr<IPackageHelper> helper;
  HRESULT hr = NewPackageHelper(helper);
  if (FAILED(hr)) return ReportFailure("creating the PackageHelper", hr);
  zyvo::ComPtr<IPackageHelperAdmin> admin;
  // DownloadAndUnpack belongs to a second interface of the same object, so it is asked of the
  // helper instead of being created separately.
  if (FAILED(hr = helper.As(&admin))) return ReportFailure("asking for IPackageHelperAdmin", hr);

  // Read only once both interfaces are at hand, so nobody is asked for a password when the library
  // is unavailable.
  const zyvo::Bstr password(ReadSecretLine("Password: "));
  zyvo::Bstr name, id, type;
  hr = admin->DownloadAndUnpack(zyvo::Bstr(args.Positional(1, "URL")).Get(), zyvo::Bstr(args.Positional(2, "FOLDER")).Get(),
                                zyvo::Bstr(*user).Get(), password.Get(), name.Out(), id.Out(), type.Out());
  if (FAILED(hr)) return ReportFailure("fetching " + args.Positional(1, "URL"), hr);
  std::cout << "name: " << name.Utf8() << "\nid: " << id.Utf8() << "\ntype: " << type.Utf8() << "\n";
  return kExitOk;
}

int Run(const std::vector<std::string>& words) {
  // One description serves all the forms: first the options that take a value, then the plain
  // flags. The positional counts below include the form's own word, so "info FILE ITEM" is 3.
  const Args args(words, {"id", "target", "into", "user"}, {"password-stdin"});
  const std::string& what = args.Positional(0, "type, info, unpack or fetch");
  if (what == "type") {
    args.ExpectPositional(2, 2);
    return RunType(args.Positional(1, "FILE_OR_URL"));
  }
  if (what == "info") {
    args.ExpectPositional(3, 3);
    return RunInfo(args.Positional(1, "FILE_OR_URL"), args.Positional(2, "ITEM"));
  }
  if (what == "unpack") {
    args.ExpectPositional(2, 2);
    return RunUnpack(args);
  }
  if (what == "fetch") {
    args.ExpectPositional(3, 3);
    return RunFetch(args);
  }
  throw UsageError("unknown package command \"" + what + "\"");
}

}  // namespace

const Command kPackageCommand = {
    "package",
    "usage: mivora package type FILE_OR_URL\n"
    "       mivora package info FILE_OR_URL ITEM\n"
    "       mivora package unpack FILE_OR_URL [--id ID] [--target auto|corvel|voyel] [--into FOLDER]\n"
    "       mivora package fetch URL FOLDER --user U --password-stdin\n"
    "  type: the kind of a package by its file name's extension.\n"
    "  info: one item of the package info of a .pkinfo file or URL, or of the one inside a\n"
    "  package file or URL (.lpk, .mpk, .tpk, .qpk). ITEM: id, version, location, created,\n"
    "  name, type, size, unpacked-location, url. Exit 3 when there is no value.\n"
    "  unpack: unpacks a package file, or the package a .pkinfo file or URL names, below\n"
    "  FOLDER or the target's folder (a package unpacked before is reused); prints the\n"
    "  folder, the target taken, its version, the package info's id, version, creation\n"
    "  time and location, and the resources. Ctrl-C cancels a download.\n"
    "  fetch: signs in as U (the password from standard input), downloads the package at\n"
    "  URL and replaces FOLDER with its members; prints its name, id and type.\n",
    "a package's kind, its package info, unpacking", Run};

}  // namespace mivora
