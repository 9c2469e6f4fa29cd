// mivora share, tags, groups and quota: the short portal conversations of the
// library's NubisUploader.
#include <iostream>

#include "MivoraFileHelper.h"
#include "commands.h"
#include "common/cli.h"
#include "library_objects.h"
#include "portal_credentials.h"

namespace mivora {
namespace {

// Takes the set by value and returns it, so the constructor below can extend its option and flag
// sets inside the member initializer.
std::set<std::string> Plus(std::set<std::string> names, const char* name) {
  names.insert(name);
  return names;
}

// The uploader and the credentials of a command; the command's own options
// come on top of --user and --password-stdin.
struct PortalCall {
  // Parses the words, checks the number of positional words, reads the credentials and only then
  // creates the uploader. A failed creation does not throw but is kept in created, so each command
  // has to test that before it uses uploader.
  PortalCall(const std::vector<std::string>& words, std::set<std::string> options, std::set<std::string> flags,
             std::size_t positional)
      : args(words, Plus(std::move(options), "user"), Plus(std::move(flags), "password-stdin")) {
    args.ExpectPositional(positional, positional);
    credentials = ReadCredentials(args);
    created = CreateLibraryObject(CLSID_NubisUploader, &uploader);
  }
  // The string is stored in a member so that the returned pointer outlives this function. It stays
  // valid until User() is called again or the object goes; Password() works the same way.
  BSTR User() { return (user = zyvo::Bstr(credentials.user)).Get(); }
  BSTR Password() { return (password = zyvo::Bstr(credentials.password)).Get(); }

  Args args;
  PortalCredentials credentials;
  zyvo::ComPtr<INubisUploader> uploader;
  // Counts as failed until the constructor has stored the real result.
  HRESULT created = E_FAIL;
  zyvo::Bstr user, password;
};

// Both targets are passed in one call. Without --everyone and --groups, Share receives
// VARIANT_FALSE and an empty group string.
int RunShare(const std::vector<std::string>& words) {
  PortalCall call(words, {"groups"}, {"everyone"}, 1);
  if (FAILED(call.created)) return ReportFailure("creating the NubisUploader", call.created);
  // Refers into call.args, so it is valid as long as call lives; the count of 1 given above
  // guarantees the element.
  const std::string& item = call.args.positional()[0];
  const HRESULT hr = call.uploader->Share(call.User(), call.Password(), zyvo::Bstr(item).Get(),
                                          call.args.Flag("everyone") ? VARIANT_TRUE : VARIANT_FALSE,
                                          zyvo::Bstr(call.args.Option("groups").value_or("")).Get());
  if (FAILED(hr)) return ReportFailure("sharing " + item, hr);
  std::cout << "shared " << item << "\n";
  return kExitOk;
}

int RunTags(const std::vector<std::string>& words) {
  PortalCall call(words, {}, {}, 0);
  if (FAILED(call.created)) return ReportFailure("creating the NubisUploader", call.created);
  zyvo::ComPtr<IStringList> tags;
  const HRESULT hr = call.uploader->GetUserTags(call.User(), call.Password(), tags.GetAddressOf());
  if (FAILED(hr)) return ReportFailure("reading the tags", hr);
  LONG count = 0;
  // A successful call may leave the list null. The count then stays 0, and the command prints
  // nothing and exits with success.
  if (tags) tags->get_Count(&count);
  // This list is counted from 0, unlike the dictionary in RunGroups, which is counted from 1.
  for (LONG i = 0; i < count; ++i) {
    zyvo::Bstr tag;
    // An element that cannot be read is left out without ending the listing.
    if (SUCCEEDED(tags->get_Element(i, tag.Out()))) std::cout << tag.Utf8() << "\n";
  }
  return kExitOk;
}

int RunGroups(const std::vector<std::string>& words) {
  PortalCall call(words, {}, {}, 0);
  if (FAILED(call.created)) return ReportFailure("creating the NubisUploader", call.created);
  zyvo::ComPtr<IObjectDictionary> groups;
  const HRESULT hr = call.uploader->GetUserGroups(call.User(), call.Password(), groups.GetAddressOf());
  if (FAILED(hr)) return ReportFailure("reading the groups", hr);
  LONG count = 0;
  if (groups) groups->get_Count(&count);
  // Positions run from 1 to count inclusive: with three groups, 1, 2 and 3 are asked for. The
  // smart pointers are declared inside the loop, so each round starts with empty ones and releases
  // its objects at the end.
  for (LONG i = 1; i <= count; ++i) {
    zyvo::ComPtr<IUnknown> entry;
    zyvo::ComPtr<INubisGroupInfo> group;
    zyvo::Bstr id, name;
    // The position travels as a VARIANT. The order of the two tests matters: entry is only queried
    // for the group interface once get_Item has filled it. An entry that fails either test is
    // skipped.
    if (FAILED(groups->get_Item(*zyvo::Variant(i).Get(), entry.GetAddressOf())) || FAILED(entry.As(&group))) continue;
    group->get_ID(id.Out());
    group->get_Name(name.Out());
    std::cout << id.Utf8() << "\t" << name.Utf8() << "\n";
  }
  return kExitOk;
}

int RunQuota(const std::vector<std::string>& words) {
  PortalCall call(words, {}, {}, 0);
  if (FAILED(call.created)) return ReportFailure("creating the NubisUploader", call.created);
  LONG quota = 0, available = 0;
  // Both numbers come from one call and are printed only when it succeeded, so the initial zeros
  // are not shown as a real quota.
  const HRESULT hr = call.uploader->GetUserQuotas(call.User(), call.Password(), &quota, &available);
  if (FAILED(hr)) return ReportFailure("reading the storage quota", hr);
  std::cout << "quota " << quota << " bytes, available " << available << " bytes\n";
  return kExitOk;
}

}  // namespace

const Command kShareCommand = {
    "share",
    "usage: mivora share ITEM [--everyone] [--groups G1,G2] [--user U --password-stdin]\n"
    "  Shares the item with everyone and/or the groups of the identifiers given.\n",
    "share a portal item", RunShare};
const Command kTagsCommand = {"tags", "usage: mivora tags [--user U --password-stdin]\n  Lists the user's tags.\n",
                              "the portal user's tags", RunTags};
const Command kGroupsCommand = {
    "groups", "usage: mivora groups [--user U --password-stdin]\n  Lists the user's groups: identifier and name.\n",
    "the portal user's groups", RunGroups};
const Command kQuotaCommand = {
    "quota",
    "usage: mivora quota [--user U --password-stdin]\n  The user's storage quota and what is left of it.\n",
    "the portal user's storage quota", RunQuota};

}  // namespace mivora
