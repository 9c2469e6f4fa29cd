// mivora products: the installed products of the product family. "list" reads
// them through the InstalledProductEnumerator component, as the family's
// programs do; "add" and "remove" write and remove the machine hive's product
// registrations, as product installers do.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "common/cli.h"
#include "registry/reg_key.h"
#include "runtime/utf.h"
#include "zyvo/com_ptr.h"
#include "zyvo/component.h"
#include "zyvo/platform_components.h"

namespace mivora {
namespace {

// A product code, read as a registration key name is.
LONG ParseCode(const std::string& word) {
  const std::optional<LONG> code = ProductCodeOfKeyName(zyvo::Utf8ToUtf16(word));
  if (!code) throw UsageError("CODE must be a number from 0 to 2147483647");
  return *code;
}

std::u16string VersionKeyName(const std::string& word) {
  // The version becomes a single key name below the code's key. A backslash would split it into
  // nested keys, and an empty text would name no key of its own. The limit counts UTF-8 bytes, so
  // text beyond ASCII reaches it with fewer characters.
  if (word.empty() || word.find('\\') != std::string::npos || word.size() > 255)
    throw UsageError("VERSION must be a non-empty text without a backslash");
  return zyvo::Utf8ToUtf16(word);
}

// Takes the name as spelled, not the number, because Remove must reach a key called "007" under
// that very name.
std::u16string CodeKey(const std::u16string& codeName) {
  return std::u16string(kInstalledProductsKey) + u"\\" + codeName;
}

// The keys of every registration of the code: the names under the products
// key that read as its number, "7" and "007" alike, as the enumerator reads them.
LONG CodeKeysOf(LONG code, std::vector<std::u16string>& keys) {
  const zyvo::RegKey root = zyvo::RegKey::Open(HKEY_LOCAL_MACHINE, std::u16string_view(kInstalledProductsKey));
  // A missing products key means that nothing is registered yet: an empty result, not an error.
  if (!root) return root.error() == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : root.error();
  // A name that is no product code gives an empty optional, which equals no number and is passed
  // over.
  for (const std::u16string& name : root.SubkeyNames())
    if (ProductCodeOfKeyName(name) == code) keys.push_back(CodeKey(name));
  // Running out of items is the normal end of the enumeration. Another code is returned, since the
  // list of keys may then be incomplete.
  return root.error() == ERROR_NO_MORE_ITEMS ? ERROR_SUCCESS : root.error();
}

int List() {
  zyvo::ComPtr<IInstalledProductEnumerator> enumerator;
  HRESULT hr = zyvo::CreateInstance(CLSID_InstalledProductEnumerator, &enumerator);
  if (FAILED(hr)) {
    std::cerr << "mivora: the installed product enumerator is not available (\"mivora register\" registers it)\n";
    return ReportFailure("creating the installed product enumerator", hr);
  }
  // Starts the object before its first use, and reports a failure here separately from one in
  // creating it.
  if (FAILED(hr = OleRun(enumerator.Get()))) return ReportFailure("starting the installed product enumerator", hr);
  zyvo::ComPtr<IEnumInstalledProducts> products;
  if (FAILED(hr = enumerator->EnumProducts(products.GetAddressOf()))) return ReportFailure("listing products", hr);
  if (FAILED(hr = products->Reset())) return ReportFailure("listing products", hr);
  LONG code = 0;
  zyvo::Bstr version, folder;
  // The end of the list is S_FALSE, which is a success code, so the loop compares with S_OK;
  // SUCCEEDED would not stop there.
  while ((hr = products->Next(&code, version.Out(), folder.Out())) == S_OK)
    std::cout << code << "\t" << version.Utf8() << "\t" << folder.Utf8() << "\n";
  return hr == S_FALSE ? kExitOk : ReportFailure("listing products", hr);
}

int Add(const Args& args) {
  const LONG code = ParseCode(args.Positional(1, "CODE"));
  const std::u16string version = VersionKeyName(args.Positional(2, "VERSION"));
  // The registration outlasts this process, so a relative folder is fixed against the current
  // directory: "../pro" given in /opt/tools is stored as /opt/pro. The folder need not exist.
  const std::string folder = std::filesystem::absolute(args.Positional(3, "FOLDER")).lexically_normal().string();
  // The key name is made from the number, not from the word typed, so "007" is registered under
  // "7".
  const std::u16string codeKey = CodeKey(zyvo::Utf8ToUtf16(std::to_string(code)));
  zyvo::RegKey key = zyvo::RegKey::Create(HKEY_LOCAL_MACHINE, codeKey + u"\\" + version);
  const LONG error = key ? key.WriteString(kInstallDirValue, zyvo::Utf8ToUtf16(folder)) : key.error();
  if (error != ERROR_SUCCESS) return ReportFailure("registering the product", HRESULT_FROM_WIN32(error));
  std::cout << "added " << code << " " << args.Positional(2, "VERSION") << " in " << folder << "\n";
  return kExitOk;
}

int Remove(const Args& args) {
  const LONG code = ParseCode(args.Positional(1, "CODE"));
  const std::u16string version = VersionKeyName(args.Positional(2, "VERSION"));
  // The keys are collected first and deleted afterwards, so deleting cannot disturb the
  // enumeration.
  std::vector<std::u16string> codeKeys;
  LONG error = CodeKeysOf(code, codeKeys);
  if (error != ERROR_SUCCESS) return ReportFailure("removing the product", HRESULT_FROM_WIN32(error));
  bool removed = false;
  for (const std::u16string& codeKey : codeKeys) {
    error = RegDeleteTree(HKEY_LOCAL_MACHINE, (codeKey + u"\\" + version).c_str());
    // With keys "7" and "007" the version may be under just one of them, so a miss moves on to the
    // next key.
    if (error == ERROR_FILE_NOT_FOUND) continue;
    if (error != ERROR_SUCCESS) return ReportFailure("removing the product", HRESULT_FROM_WIN32(error));
    removed = true;
    // The code's key goes with its last version.
    const zyvo::RegKey remaining = zyvo::RegKey::Open(HKEY_LOCAL_MACHINE, codeKey);
    // Removing 10.8 from a key that also holds 10.9 leaves the key in place.
    if (remaining && remaining.SubkeyNames().empty()) RegDeleteKey(HKEY_LOCAL_MACHINE, codeKey.c_str());
  }
  // Covers both cases: no key reads as the code, or none of those that do holds this version.
  if (!removed) {
    std::cerr << "mivora: product " << code << " " << args.Positional(2, "VERSION") << " is not registered\n";
    return kExitFailed;
  }
  std::cout << "removed " << code << " " << args.Positional(2, "VERSION") << "\n";
  return kExitOk;
}

int Run(const std::vector<std::string>& words) {
  const Args args(words, {}, {});
  const std::string& action = args.Positional(0, "ACTION");
  if (action == "list") {
    args.ExpectPositional(1, 1);
    return List();
  }
  if (action == "add") {
    // The counts include the action word itself: "add" and its three operands make 4.
    args.ExpectPositional(4, 4);
    return Add(args);
  }
  if (action == "remove") {
    args.ExpectPositional(3, 3);
    return Remove(args);
  }
  throw UsageError("unknown action \"" + action + "\"");
}

}  // namespace

const Command kProductsCommand = {
    "products",
    "usage: mivora products list\n"
    "       mivora products add CODE VERSION FOLDER\n"
    "       mivora products remove CODE VERSION\n"
    "  Lists the installed products of the family (code, version, folder, one a line, tab-separated),\n"
    "  or registers and removes one in the machine hive as its installer does.\n",
    "list, add and remove installed products", Run};

}  // namespace mivora
