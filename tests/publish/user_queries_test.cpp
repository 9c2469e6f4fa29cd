// Share and the user queries against the emulator: the addresses sent, what
// the emulator's own replies give, replies laid out otherwise (the account
// "odd"), and the failures that give an empty result.
#include "publish_fixture.h"

namespace mivora::publish::testing {
namespace {

// Calls Share, GetUserTags, GetUserGroups and GetUserQuotas and turns their COM results into plain
// strings and pairs that the tests can compare. Tags(), Groups() and Quotas() first fill the
// out-values with values that no proper answer gives, then check the result code, so a call that
// leaves them untouched is noticed. Queries for "demo" get the emulator's own replies, while those
// for "odd" get text a test sets beforehand. NewItem() uploads an item where a test needs one, and
// TemporaryFiles() checks that nothing is left on disk.
class UserQueriesTest : public PublishFixture {
 protected:
  std::string NewItem(const std::string& name, const std::string& tags = "") {
    UploadArgs a;
    a.file = WriteFile(name, "item bytes");
    a.tags = tags;
    a.overwrite = true;
    // The helper returns a value, so it uses EXPECT; after a failed upload the caller goes on with
    // whatever identifier came back.
    const UploadAnswer answer = Upload(a);
    EXPECT_EQ(answer.hr, S_OK) << answer.message;
    return answer.itemId;
  }
  HRESULT Share(const std::string& item, bool everyone, const std::string& groups) {
    return uploader->Share(zyvo::Bstr("demo").Get(), zyvo::Bstr("demo-password").Get(), zyvo::Bstr(item).Get(),
                           everyone ? VARIANT_TRUE : VARIANT_FALSE, zyvo::Bstr(groups).Get());
  }
  // Returns a copy of the item as it is now, so it must be called again after each change.
  zyvo::portal::PortalItem ItemWithId(const std::string& id) {
    for (const auto& item : publishing().Items("demo"))
      if (item.id == id) return item;
    ADD_FAILURE() << "no item " << id;
    return {};
  }

  struct Account {
    std::string user, password;
  };
  static inline const Account kDemo{"demo", "demo-password"};
  static inline const Account kOddAccount{kOdd.userName, kOdd.password};

  std::vector<std::string> Tags(const Account& account, HRESULT expected = S_OK) {
    // A bad address rather than null: the call has to write a list or null here, or the next steps
    // would work on a pointer that leads nowhere.
    IStringList* raw = reinterpret_cast<IStringList*>(1);
    EXPECT_EQ(uploader->GetUserTags(zyvo::Bstr(account.user).Get(), zyvo::Bstr(account.password).Get(), &raw),
              expected);
    zyvo::ComPtr<IStringList> tags;
    // Attach takes over the reference that came with the out pointer without adding one, so the
    // list is released once.
    tags.Attach(raw);
    std::vector<std::string> texts;
    LONG count = 0;
    // Marks a null list, which is a different answer from a list with no elements.
    if (!tags) return {"<no list>"};
    tags->get_Count(&count);
    for (LONG i = 0; i < count; ++i) {
      zyvo::Bstr tag;
      tags->get_Element(i, tag.Out());
      texts.push_back(tag.Utf8());
    }
    return texts;
  }
  std::vector<std::string> Groups(const Account& account, HRESULT expected = S_OK) {
    IObjectDictionary* raw = reinterpret_cast<IObjectDictionary*>(1);
    EXPECT_EQ(uploader->GetUserGroups(zyvo::Bstr(account.user).Get(), zyvo::Bstr(account.password).Get(), &raw),
              expected);
    zyvo::ComPtr<IObjectDictionary> groups;
    groups.Attach(raw);
    if (!groups) return {"<no dictionary>"};
    std::vector<std::string> texts;
    LONG count = 0;
    groups->get_Count(&count);
    // Positions in the dictionary start at 1, while elements of the tag list start at 0.
    for (LONG i = 1; i <= count; ++i) {
      zyvo::ComPtr<IUnknown> entry;
      zyvo::ComPtr<INubisGroupInfo> group;
      zyvo::Bstr id, name;
      // A number in the Variant selects by position; the text used further down selects by key.
      EXPECT_EQ(groups->get_Item(*zyvo::Variant(i).Get(), entry.GetAddressOf()), S_OK);
      EXPECT_EQ(entry.As(&group), S_OK);
      group->get_ID(id.Out());
      group->get_Name(name.Out());
      // The dictionary's key is the identifier.
      zyvo::ComPtr<IUnknown> byKey;
      EXPECT_EQ(groups->get_Item(*zyvo::Variant(id.View()).Get(), byKey.GetAddressOf()), S_OK);
      texts.push_back(id.Utf8() + "=" + name.Utf8());
    }
    return texts;
  }
  std::pair<LONG, LONG> Quotas(const Account& account, HRESULT expected = S_OK) {
    // Neither figure can be -5, so a value that the call did not write shows up in the comparison.
    LONG quota = -5, available = -5;
    EXPECT_EQ(uploader->GetUserQuotas(zyvo::Bstr(account.user).Get(), zyvo::Bstr(account.password).Get(), &quota,
                                      &available),
              expected);
    return {quota, available};
  }
  // Temporary files left in the profile's temporary folder.
  std::size_t TemporaryFiles() const {
    std::size_t count = 0;
    // Looks at the temporary folder itself, not at folders inside it.
    for (const auto& entry : std::filesystem::directory_iterator(TempPath("")))
      count += entry.path().extension() == ".tmp";
    return count;
  }
};

TEST_F(UserQueriesTest, ShareSendsItsParametersUnescapedInTheAddress) {
  const std::string id = NewItem("Shared.lpk");
  struct Case {
    bool everyone;
    std::string groups, query;
    bool sharedWithEveryone;
    std::vector<std::string> sharedGroups;
  };
  // The cases run in this order on one item, and each builds on the one before. The last names g2
  // and an unknown group yet expects g1 and g2: groups add up, the unknown one is ignored, and
  // everyone falls back to false. The parameter everyone is sent only when it is true, and groups
  // only when the text is not empty.
  const Case cases[] = {
      {false, "", "", false, {}},
      {true, "g1,g2", "&everyone=true&groups=g1,g2", true, {"g1", "g2"}},
      {false, "g2,nogroup", "&groups=g2,nogroup", false, {"g1", "g2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    portal().ClearRequests();
    EXPECT_EQ(Share(id, c.everyone, c.groups), S_OK);
    const auto requests = RequestsTo("/sharing/content/users/demo/items/" + id + "/share");
    ASSERT_EQ(requests.size(), 2u) << "the probe and the share, alike";
    for (const auto& request : requests) {
      EXPECT_EQ(request.method, "POST");
      // The token differs from run to run, so it is taken from the request itself; the rest of the
      // address must match exactly, with the comma in the groups left as it is.
      EXPECT_EQ(request.target, "/sharing/content/users/demo/items/" + id + "/share?token=" + request.Param("token") +
                                    "&f=json" + c.query);
      EXPECT_EQ(request.body, "");
    }
    const auto item = ItemWithId(id);
    EXPECT_EQ(item.sharedWithEveryone, c.sharedWithEveryone);
    EXPECT_EQ(item.sharedWithGroups, c.sharedGroups);
  }
  // The reply is not examined: the portal's error for an unknown item is no failure.
  EXPECT_EQ(Share("no-such-item", true, ""), S_OK);
}

TEST_F(UserQueriesTest, ShareFailsWhenTheRequestDoes) {
  const std::string id = NewItem("Unshared.lpk");
  zyvo::portal::ResponseFaults cut;
  // The reply breaks off before its first byte.
  cut.cutAfter = 0;
  // The path ends before the identifier, so the fault applies to addresses that begin with it.
  portal().SetFaults("/sharing/content/users/demo/items/", cut);
  EXPECT_EQ(Share(id, true, ""), E_FAIL);
  EXPECT_EQ(TemporaryFiles(), 0u);
}

TEST_F(UserQueriesTest, TheTagsSentComeBackWithTheirLetters) {
  // The name is split after \x9F so that the e is not read as part of the hex escape. The space
  // after the comma does not belong to the second tag, as the exact comparison below shows.
  NewItem("Tagged one.lpk", "queries-roads, Stra\xC3\x9F" "e-\xE6\x9D\xB1\xE4\xBA\xAC");
  NewItem("Tagged two.lpk", "queries-roads");
  const std::vector<std::string> tags = Tags(kDemo);
  const auto has = [&tags](const std::string& tag) { return std::count(tags.begin(), tags.end(), tag); };
  EXPECT_EQ(has("queries-roads"), 1) << "the portal counts a tag once";
  EXPECT_EQ(has("Stra\xC3\x9F" "e-\xE6\x9D\xB1\xE4\xBA\xAC"), 1) << ::testing::PrintToString(tags);
  EXPECT_EQ(TemporaryFiles(), 0u);
}

TEST_F(UserQueriesTest, TagsAreFoundByTheirLayout) {
  struct Case {
    std::string reply;
    std::vector<std::string> tags;
  };
  // A tag is found by the spacing the portal uses, so the packed reply gives none although it is
  // valid JSON. Repeated tags are kept, blank ones are dropped, and text that is not JSON gives an
  // empty list rather than no list.
  const Case cases[] = {
      {R"({"tags" : [{"tag" : "roads", "count" : 2}, {"tag" : "roads", "count" : 1}]})", {"roads", "roads"}},
      {R"({"tags" : [{"tag" : "  ", "count" : 1}, {"tag" : "a b", "count" : 1}]})", {"a b"}},
      {R"({"tags" : []})", {}},
      {R"({"tags":[{"tag":"packed","count":1}]})", {}},
      {"not json", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    canned().Set("/sharing/community/users/odd/tags", c.reply);
    EXPECT_EQ(Tags(kOddAccount), c.tags);
  }
}

TEST_F(UserQueriesTest, GroupsAreTheUsersAndFoundByTheirLayout) {
  EXPECT_EQ(Groups(kDemo), (std::vector<std::string>{"g1=Roads team", "g2=Rivers and lakes"}));
  struct Case {
    std::string reply;
    std::vector<std::string> groups;
  };
  // Groups come back in the order of their identifiers: the reply names "b" first, yet "a" leads
  // the result.
  const Case cases[] = {
      {R"({"username" : "odd"})", {}},
      {R"({"groups" : [{"id" : "b","title" : "Bees","isOrganization" : false}, )"
       R"({"id" : "a","title" : "Ants","isOrganization" : true}]})",
       {"a=Ants", "b=Bees"}},
      // An identifier without a title after it ends the scan.
      {R"({"groups" : [{"id" : "g1","title" : "One","isOrganization" : false}, {"id" : "g2"}]})", {"g1=One"}},
      // So does a title without isOrganization after it; its identifier has no pair.
      {R"({"groups" : [{"id" : "g1","title" : "One","isOrganization" : false}, {"id" : "g2","title" : "Two"}]})",
       {"g1=One"}},
      // Empty identifiers are left out of their list, and the lists pair by position.
      {R"({"groups" : [{"id" : "","title" : "Nameless","isOrganization" : false}, )"
       R"({"id" : "g3","title" : "Three","isOrganization" : false}]})",
       {"g3=Nameless"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    canned().Set("/sharing/community/users/odd/", c.reply);
    EXPECT_EQ(Groups(kOddAccount), c.groups);
  }
}

TEST_F(UserQueriesTest, QuotasAreTheStorageLeft) {
  NewItem("Counted.lpk");
  std::uint64_t usage = 0;
  // Earlier uploads may have left items behind, so the usage is added up here instead of assumed.
  // With the quota 1000 bytes above it, exactly 1000 must be left.
  for (const auto& item : publishing().Items("demo")) usage += item.fileBytes + item.thumbnailBytes;
  publishing().SetStorageQuota(usage + 1000);
  EXPECT_EQ(Quotas(kDemo), std::make_pair(static_cast<LONG>(usage + 1000), LONG{1000}));
  // Puts the default back so that the small quota does not limit later uploads.
  publishing().SetStorageQuota(zyvo::portal::kDefaultStorageQuota);

  struct Case {
    std::string reply;
    LONG quota, available;
  };
  // What is left is the quota minus the usage, never below zero: 2000 - 3000 gives 0. The
  // subtraction comes before the clamp to a LONG: 3000000000 - 2000000000 gives 1000000000, where
  // a quota clamped first would leave 147483647. A missing quota counts as 0, and a number is read
  // up to its first other character, so "25abc" is 25. Spaces and a plus sign before the digits
  // are accepted.
  const Case cases[] = {
      {R"({"storageUsage" : 3000,"storageQuota" : 2000,"organization" : "x"})", 2000, 0},
      {R"({"storageUsage" : 1000,"organization" : "x"})", 0, 0},
      {R"({"storageUsage" : 1000,"storageQuota" : 25abc,"organization" : "x"})", 25, 0},
      {R"({"storageUsage" : 1000000000,"storageQuota" : 5000000000,"organization" : "x"})", 0x7FFFFFFF, 0x7FFFFFFF},
      {R"({"storageUsage" : 2000000000,"storageQuota" : 3000000000,"organization" : "x"})", 0x7FFFFFFF, 1000000000},
      {R"({"storageUsage" : 10,"storageQuota" :  +2000,"organization" : "x"})", 2000, 1990},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    canned().Set("/sharing/community/users/odd/", c.reply);
    EXPECT_EQ(Quotas(kOddAccount), std::make_pair(c.quota, c.available));
  }
  EXPECT_EQ(TemporaryFiles(), 0u);
}

TEST_F(UserQueriesTest, FailuresGiveNoResult) {
  // A null out pointer: nothing is done.
  EXPECT_EQ(uploader->GetUserTags(nullptr, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(uploader->GetUserGroups(nullptr, nullptr, nullptr), E_POINTER);
  LONG value = 0;
  // Either null alone is enough to refuse the call, so each is tried with a valid pointer beside
  // it.
  EXPECT_EQ(uploader->GetUserQuotas(nullptr, nullptr, &value, nullptr), E_POINTER);
  EXPECT_EQ(uploader->GetUserQuotas(nullptr, nullptr, nullptr, &value), E_POINTER);
  // This has to stand before the queries below, which do send requests; it shows that not even a
  // token was asked for.
  EXPECT_TRUE(portal().Requests().empty());

  // No token: the token service's failure, the out-values cleared first.
  const Account refused{"demo", "wrong"};
  EXPECT_EQ(Tags(refused, E_FAIL), std::vector<std::string>{"<no list>"});
  EXPECT_EQ(Groups(refused, E_FAIL), std::vector<std::string>{"<no dictionary>"});
  // The zeros replace the -5 that Quotas() put in, so the values are cleared even though the call
  // fails.
  EXPECT_EQ(Quotas(refused, E_FAIL), std::make_pair(LONG{0}, LONG{0}));

  // A reply that breaks off: success without a result.
  zyvo::portal::ResponseFaults cut;
  cut.cutAfter = 5;
  // The shared start of the path covers the tags as well as the user's own address, and with no
  // count given the fault stays for all three queries.
  portal().SetFaults("/sharing/community/users/demo/", cut);
  // The helpers expect S_OK by default, so a broken reply counts as success here, unlike in Share,
  // which answers E_FAIL.
  EXPECT_EQ(Tags(kDemo), std::vector<std::string>{"<no list>"});
  EXPECT_EQ(Groups(kDemo), std::vector<std::string>{"<no dictionary>"});
  EXPECT_EQ(Quotas(kDemo), std::make_pair(LONG{0}, LONG{0}));
  EXPECT_EQ(TemporaryFiles(), 0u);
}

}  // namespace
}  // namespace mivora::publish::testing
