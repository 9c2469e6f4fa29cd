// mivora package: a package's kind and the items of its package info, through
// the library's PackageHelper.
#include <iostream>

#include "MivoraFileHelper.h"
#include "commands.h"
#include "common/cli.h"
#include "zyvo/com_ptr.h"

namespace mivora {
namespace {

struct TypeName {
  zyvoPackageType type;
  const char* name;
};
constexpr TypeName kTypeNames[] = {
    {zyvoPackageTypeUnknown, "unknown"}, {zyvoPackageTypeInfo, "package info"},
    {zyvoPackageTypeLayer, "layer package"}, {zyvoPackageTypePackage, "package"},
    {zyvoPackageTypeMap, "map package"}, {zyvoPackageTypeToolbox, "toolbox package"},
};

struct ItemName {
  const char* name;
  zyvoPackageInfoItem item;
};
constexpr ItemName kItemNames[] = {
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

zyvoPackageInfoItem ItemNamed(const std::string& name) {
  for (const ItemName& i : kItemNames)
    if (name == i.name) return i.item;
  throw UsageError("unknown item \"" + name + "\"");
}

HRESULT NewPackageHelper(zyvo::ComPtr<IPackageHelper>& helper) {
  const HRESULT hr = zyvo::CreateInstance(CLSID_PackageHelper, &helper);
  if (hr == REGDB_E_CLASSNOTREG) std::cerr << "mivora: the library is not registered (mivora register)\n";
  return hr;
}

int RunType(const std::string& fileOrUrl) {
  zyvo::ComPtr<IPackageHelper> helper;
  HRESULT hr = NewPackageHelper(helper);
  if (FAILED(hr)) return ReportFailure("creating the PackageHelper", hr);
  zyvoPackageType type = zyvoPackageTypeUnknown;
  hr = helper->PackageType(zyvo::Bstr(fileOrUrl).Get(), &type);
  if (FAILED(hr)) return ReportFailure("PackageType", hr);
  for (const TypeName& t : kTypeNames)
    if (t.type == type) std::cout << t.name << "\n";
  return kExitOk;
}

int RunInfo(const std::string& fileOrUrl, const std::string& itemName) {
  const zyvoPackageInfoItem item = ItemNamed(itemName);
  zyvo::ComPtr<IPackageHelper> helper;
  HRESULT hr = NewPackageHelper(helper);
  if (FAILED(hr)) return ReportFailure("creating the PackageHelper", hr);
  zyvo::Variant value;
  hr = helper->GetPackageInfoItem(zyvo::Bstr(fileOrUrl).Get(), item, value.Get());
  if (FAILED(hr)) return ReportFailure("reading the package info of " + fileOrUrl, hr);
  if (value.Type() == VT_EMPTY) {
    std::cerr << "mivora: no " << itemName << " (not unpacked before, or the package could not be downloaded)\n";
    return kExitCancelled;
  }
  if (value.Type() == VT_I4) {
    std::cout << value.Get()->lVal << "\n";
  } else {
    std::cout << zyvo::Bstr(zyvo::BstrView(value.Get()->bstrVal)).Utf8() << "\n";
  }
  return kExitOk;
}

int Run(const std::vector<std::string>& words) {
  const Args args(words, {}, {});
  const std::string& what = args.Positional(0, "type or info");
  if (what == "type") {
    args.ExpectPositional(2, 2);
    return RunType(args.Positional(1, "FILE_OR_URL"));
  }
  if (what == "info") {
    args.ExpectPositional(3, 3);
    return RunInfo(args.Positional(1, "FILE_OR_URL"), args.Positional(2, "ITEM"));
  }
  throw UsageError("unknown package command \"" + what + "\"");
}

}  // namespace

const Command kPackageCommand = {
    "package",
    "usage: mivora package type FILE_OR_URL\n"
    "       mivora package info FILE_OR_URL ITEM\n"
    "  type: the kind of a package by its file name's extension.\n"
    "  info: one item of the package info of a .pkinfo file or URL, or of the one inside a\n"
    "  package file or URL (.lpk, .mpk, .tpk, .qpk). ITEM: id, version, location, created,\n"
    "  name, type, size, unpacked-location, url. Exit 3 when there is no value.\n",
    "a package's kind and its package info", Run};

}  // namespace mivora
