// The collection classes (StringList, ObjectDictionary) and the value classes
// kept in them (NubisGroupInfo, MivoraUpdatePacket): storage rules, index
// rules, reference handling and the interfaces each class answers.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "MivoraFileHelper.h"
#include "frame/group_info.h"
#include "frame/module.h"
#include "frame/object_dictionary.h"
#include "frame/string_list.h"
#include "frame/update_packet.h"
#include "zyvo/unknown.h"

namespace mivora::frame {
namespace {

using zyvo::Bstr;
using zyvo::ComPtr;
using zyvo::Variant;

// Creates an object through the class's own CreateInstance, with no outer object, and lets the
// ComPtr take the reference that call hands out. A failure is only an EXPECT, so the test goes on
// and the returned pointer may then be null.
template <class Class, class Interface>
ComPtr<Interface> Create() {
  ComPtr<Interface> object;
  EXPECT_EQ(Class::CreateInstance(nullptr, InterfaceIdOf<Interface>::value,
                                  object.ReleaseAndGetVoidAddressOf()),
            S_OK);
  return object;
}

// Reads by the stored length and not up to a terminator, so embedded nulls are kept. SysStringLen
// gives 0 for a null BSTR, so null and empty both read as u"". The caller still owns the string.
std::u16string Text(BSTR text) { return std::u16string(text, SysStringLen(text)); }

// Takes over a string handed out through an [out] parameter.
std::u16string Received(BSTR text) {
  // The owner lives until the return value has been built from its view, so the characters are
  // copied before the string is freed.
  Bstr owner;
  owner.Attach(text);
  return std::u16string(owner.View());
}

// Marks a pointer slot as not yet written, so a failure that leaves it alone shows.
template <class T>
T* Untouched() {
  // Null would not serve as the marker: the tests expect null after a failed call, so a slot that
  // began as null would pass even if the call never wrote to it. The value must not be
  // dereferenced, released or freed.
  return reinterpret_cast<T*>(0x1);
}

using Strings = std::vector<std::u16string>;

// ---------------------------------------------------------------- StringList

Strings Contents(IStringList* list) {
  // With -1 as the start value, a get_Count that writes nothing leaves the loop below with no
  // rounds.
  LONG count = -1;
  EXPECT_EQ(list->get_Count(&count), S_OK);
  Strings elements;
  // List indices run from 0 to Count - 1, unlike the dictionary's, which start at 1 (see Names).
  for (LONG i = 0; i < count; ++i) {
    BSTR element = nullptr;
    EXPECT_EQ(list->get_Element(i, &element), S_OK);
    elements.push_back(Received(element));
  }
  return elements;
}

// The elements are null-terminated literals, so a string with an embedded null has to be added by
// the test itself.
ComPtr<IStringList> ListOf(std::initializer_list<const char16_t*> elements) {
  ComPtr<IStringList> list = Create<CStringList, IStringList>();
  for (const char16_t* element : elements) EXPECT_EQ(list->Add(Bstr(std::u16string_view(element)).Get()), S_OK);
  return list;
}

TEST(StringList, KeepsStringsAsGivenWithDuplicatesAndEmptyOnes) {
  ComPtr<IStringList> list = Create<CStringList, IStringList>();
  EXPECT_EQ(Contents(list.Get()), Strings{});
  // The explicit length 3 is needed: built from the pointer alone, the string would stop at the
  // null and hold just "x".
  const std::u16string embeddedNull(u"x\0y", 3);
  const Bstr elements[] = {Bstr(u"a"), Bstr(u"a"), Bstr(u" A "), Bstr(u""), Bstr(), Bstr(embeddedNull)};
  for (const Bstr& element : elements) EXPECT_EQ(list->Add(element.Get()), S_OK);
  // Six strings go in and six come out in the order they were added: no trimming, no merging of
  // equal strings, and a default-constructed Bstr reads back as an empty element and is not
  // dropped.
  EXPECT_EQ(Contents(list.Get()), (Strings{u"a", u"a", u" A ", u"", u"", embeddedNull}));
}

TEST(StringList, StoresAndHandsOutCopies) {
  ComPtr<IStringList> list = Create<CStringList, IStringList>();
  Bstr added(u"first");
  ASSERT_EQ(list->Add(added.Get()), S_OK);
  Bstr put(u"second");
  // A placeholder at index 1, so that the copy made by put_Element is checked apart from the one
  // made by Add.
  ASSERT_EQ(list->Add(Bstr(u"-").Get()), S_OK);
  ASSERT_EQ(list->put_Element(1, put.Get()), S_OK);
  // Both source strings are changed in place after the calls. A list that had kept the callers'
  // pointers would now read "First" and "Second".
  added.Get()[0] = u'F';
  put.Get()[0] = u'S';

  Bstr handedOut;
  ASSERT_EQ(list->get_Element(0, handedOut.Out()), S_OK);
  // The same check in the other direction: writing into a string that was handed out must not turn
  // the stored element into "!irst".
  handedOut.Get()[0] = u'!';
  EXPECT_EQ(Contents(list.Get()), (Strings{u"first", u"second"}));
}

TEST(StringList, PutReplacesAndRemoveShiftsLaterElementsDown) {
  ComPtr<IStringList> list = ListOf({u"a", u"b", u"c", u"d"});
  EXPECT_EQ(list->put_Element(2, Bstr(u"C").Get()), S_OK);
  // Putting null stores an empty element and does not remove the slot, so the list still has four
  // elements.
  EXPECT_EQ(list->put_Element(3, nullptr), S_OK);
  EXPECT_EQ(Contents(list.Get()), (Strings{u"a", u"b", u"C", u""}));
  // Removing index 0 moves "C" from 2 to 1 and the empty element from 3 to 2. The later Remove(2)
  // therefore takes the empty one, which is the last element by then.
  EXPECT_EQ(list->Remove(0), S_OK);
  EXPECT_EQ(Contents(list.Get()), (Strings{u"b", u"C", u""}));
  EXPECT_EQ(list->Remove(2), S_OK);
  EXPECT_EQ(Contents(list.Get()), (Strings{u"b", u"C"}));
  EXPECT_EQ(list->RemoveAll(), S_OK);
  EXPECT_EQ(Contents(list.Get()), Strings{});
  EXPECT_EQ(list->Add(Bstr(u"again").Get()), S_OK);
  EXPECT_EQ(Contents(list.Get()), Strings{u"again"});
}

TEST(StringList, IndicesOutsideTheListChangeNothing) {
  const Strings elements{u"a", u"b"};
  // With two elements the valid indices are 0 and 1. The value 2 equals the count and catches an
  // off-by-one test, -1 catches a missing lower bound, and the two extremes catch index arithmetic
  // that overflows.
  for (LONG index : {LONG{-1}, LONG{2}, LONG{3}, LONG{INT_MIN}, LONG{INT_MAX}}) {
    SCOPED_TRACE(index);
    // A new list for each index, so that damage done by one index cannot show up under the next.
    ComPtr<IStringList> list = ListOf({u"a", u"b"});
    BSTR element = Untouched<OLECHAR>();
    EXPECT_EQ(list->get_Element(index, &element), E_INVALIDARG);
    EXPECT_EQ(element, nullptr) << "nothing is handed out";
    // Only the getter reports a bad index. Writing or removing outside the list succeeds and does
    // nothing, so a caller cannot tell from the result that the index was wrong.
    EXPECT_EQ(list->put_Element(index, Bstr(u"z").Get()), S_OK);
    EXPECT_EQ(list->Remove(index), S_OK);
    EXPECT_EQ(Contents(list.Get()), elements);
  }
}

TEST(StringList, NullOutPointersAreRefused) {
  ComPtr<IStringList> list = ListOf({u"a"});
  EXPECT_EQ(list->get_Count(nullptr), E_POINTER);
  EXPECT_EQ(list->get_Element(0, nullptr), E_POINTER);
  // Index 5 is outside the list as well, so this fixes which check wins: the null pointer is
  // reported before the index is looked at.
  EXPECT_EQ(list->get_Element(5, nullptr), E_POINTER);
}

// ---------------------------------------------------------------- ObjectDictionary

// An object that counts its references and its queries for IUnknown, and runs
// a step when its last reference goes.
class TrackedObject final : public zyvo::InterfaceTable<TrackedObject, IUnknown> {
 public:
  // The constructor and destructor are private, so objects live on the heap and end only through
  // Release. The new object carries one reference, which belongs to the test and must be given
  // back.
  static TrackedObject* New() { return new TrackedObject(); }

  HRESULT QueryInterface(REFIID riid, void** ppv) override {
    // Counts the request and then leaves the answer to InterfaceTable, so the object still behaves
    // like an ordinary one.
    if (IsEqualIID(riid, IID_IUnknown)) ++unknownQueries;
    return InterfaceTable::QueryInterface(riid, ppv);
  }
  // The count is a plain integer with no interlocking, so an object must stay on one thread.
  ULONG AddRef() override { return ++references; }
  ULONG Release() override {
    const ULONG left = --references;
    if (left == 0) {
      // The step runs while the object still exists but its count is already 0. It must not take
      // and drop a reference to this object: the count would go 0, 1, 0 and enter this branch a
      // second time.
      if (onDestroy) onDestroy();
      delete this;
    }
    return left;
  }

  // Public so that tests can compare it directly. Reading it is valid only while somebody,
  // normally the test, still holds a reference.
  ULONG references = 1;
  int unknownQueries = 0;
  std::function<void()> onDestroy;

 private:
  TrackedObject() = default;
  ~TrackedObject() = default;
};

// A group object whose ID names it, so that entries can be told apart.
ComPtr<IUnknown> Named(const char16_t* name) {
  ComPtr<INubisGroupInfo> group = Create<CNubisGroupInfo, INubisGroupInfo>();
  EXPECT_EQ(group->put_ID(Bstr(std::u16string_view(name)).Get()), S_OK);
  return ComPtr<IUnknown>(group);
}

// Each key also becomes the ID of its object, so a name read back tells which key it was added
// under. The temporary from Named drops its reference at the end of the statement, which leaves
// the dictionary as the only holder.
ComPtr<IObjectDictionary> DictionaryOf(std::initializer_list<const char16_t*> keys) {
  ComPtr<IObjectDictionary> dictionary = Create<CObjectDictionary, IObjectDictionary>();
  for (const char16_t* key : keys)
    EXPECT_EQ(dictionary->Add(Bstr(std::u16string_view(key)).Get(), Named(key).Get()), S_OK);
  return dictionary;
}

LONG CountOf(IObjectDictionary* dictionary) {
  LONG count = -1;
  EXPECT_EQ(dictionary->get_Count(&count), S_OK);
  return count;
}

// The name of the entry an index finds, or the failure.
struct Lookup {
  HRESULT result;
  std::u16string name;
  // Compares the result and the name together, so finding the wrong entry fails just as a wrong
  // error code does. ItemAt leaves the name empty on failure to make such values comparable.
  bool operator==(const Lookup&) const = default;
};

// GoogleTest uses this to print a Lookup when a comparison fails. The result is shown in hex, the
// usual form for an HRESULT (E_INVALIDARG reads 0x80070057), and std::dec puts the stream back
// afterwards.
std::ostream& operator<<(std::ostream& out, const Lookup& lookup) {
  return out << "{0x" << std::hex << static_cast<std::uint32_t>(lookup.result) << std::dec << ", \""
             << Bstr(lookup.name).Utf8() << "\"}";
}

// Looks up one entry and reads its ID, so it suits dictionaries filled with objects from Named.
// The VARIANT is passed by value, which copies just the structure; a string inside it still
// belongs to the index argument.
Lookup ItemAt(IObjectDictionary* dictionary, const Variant& index) {
  IUnknown* found = Untouched<IUnknown>();
  const HRESULT hr = dictionary->get_Item(*index.Get(), &found);
  if (FAILED(hr)) {
    EXPECT_EQ(found, nullptr) << "a failed lookup hands out nothing";
    return {hr, u""};
  }
  ComPtr<IUnknown> object;
  // Attach and not an ordinary assignment: get_Item already counted a reference for the caller,
  // and adding another would leak the object.
  object.Attach(found);
  ComPtr<INubisGroupInfo> group;
  EXPECT_EQ(object.As(&group), S_OK);
  BSTR name = nullptr;
  EXPECT_EQ(group->get_ID(&name), S_OK);
  return {hr, Received(name)};
}

// Names in index order 1..Count.
Strings Names(IObjectDictionary* dictionary) {
  Strings names;
  const LONG count = CountOf(dictionary);
  // Dictionary indices are one-based. An index that fails adds an empty name, so a gap shows up in
  // the compared list.
  for (LONG i = 1; i <= count; ++i) names.push_back(ItemAt(dictionary, Variant(i)).name);
  return names;
}

TEST(ObjectDictionary, IntegerIndicesFollowOrdinalKeyOrder) {
  // The keys sort by code unit: "B" is 0x42, "a" is 0x61 and "b" is 0x62, so the upper-case key
  // comes first whatever the order of adding. An alphabetical or case-blind order would put it
  // beside "b".
  EXPECT_EQ(Names(DictionaryOf({u"b", u"a", u"B"}).Get()), (Strings{u"B", u"a", u"b"}));
  // Code unit order, not code point order: a surrogate (U+D83D..) sorts before U+FF5E.
  EXPECT_EQ(Names(DictionaryOf({u"\uFF5E", u"\U0001F600", u"ab", u"a", u"\u00E4", u"z"}).Get()),
            (Strings{u"a", u"ab", u"z", u"\u00E4", u"\U0001F600", u"\uFF5E"}));
}

// A variant filled in by hand, for the types Variant has no constructor for.
template <class Fill>
Variant Made(Fill fill) {
  // The fill step must set vt and the union member that belongs to it, since nothing here checks
  // that they agree.
  Variant value;
  fill(*value.Get());
  return value;
}

TEST(ObjectDictionary, IndexRules) {
  // Static, so that the lambda in the by-reference row can use it without a capture and its
  // address stays valid for as long as the variant holds it.
  static LONG one = 1;
  // The entries sort as "B", "a", "b", so 1 to 3 are valid and 0 and 4 lie just outside. Only
  // VT_I4, VT_I2 and VT_BSTR rows succeed. The VT_R8, VT_UI4, VT_I8 and by-reference rows carry
  // the value 1, which would find "B" if the dictionary converted types, so they show that it does
  // not.
  const struct {
    const char* what;
    Variant index;
    Lookup expected;
  } cases[] = {
      {"VT_I4 first", Variant(LONG{1}), {S_OK, u"B"}},
      {"VT_I4 last", Variant(LONG{3}), {S_OK, u"b"}},
      {"VT_I2", Variant(SHORT{2}), {S_OK, u"a"}},
      {"VT_I4 zero", Variant(LONG{0}), {E_INVALIDARG, u""}},
      {"VT_I4 Count + 1", Variant(LONG{4}), {E_INVALIDARG, u""}},
      {"VT_I4 negative", Variant(LONG{-1}), {E_INVALIDARG, u""}},
      {"VT_I2 zero", Variant(SHORT{0}), {E_INVALIDARG, u""}},
      {"VT_I2 Count + 1", Variant(SHORT{4}), {E_INVALIDARG, u""}},
      {"exact key", Variant(u"a"), {S_OK, u"a"}},
      {"upper-case key", Variant(u"B"), {S_OK, u"B"}},
      {"key of another case", Variant(u"A"), {E_INVALIDARG, u""}},
      {"longer key", Variant(u"bb"), {E_INVALIDARG, u""}},
      {"empty key", Variant(u""), {E_INVALIDARG, u""}},
      {"null key", Made([](VARIANT& v) { v.vt = VT_BSTR; v.bstrVal = nullptr; }), {E_INVALIDARG, u""}},
      {"VT_R8", Made([](VARIANT& v) { v.vt = VT_R8; v.dblVal = 1.0; }), {E_INVALIDARG, u""}},
      {"VT_UI4", Made([](VARIANT& v) { v.vt = VT_UI4; v.ulVal = 1; }), {E_INVALIDARG, u""}},
      {"VT_I8", Made([](VARIANT& v) { v.vt = VT_I8; v.llVal = 1; }), {E_INVALIDARG, u""}},
      {"VT_BOOL", Variant(true), {E_INVALIDARG, u""}},
      {"VT_EMPTY", Variant(), {E_INVALIDARG, u""}},
      {"VT_BYREF | VT_I4", Made([](VARIANT& v) { v.vt = VT_BYREF | VT_I4; v.plVal = &one; }), {E_INVALIDARG, u""}},
  };
  // Shared by the lookups of all cases and compared once at the end, while each removal below gets
  // a dictionary of its own.
  ComPtr<IObjectDictionary> dictionary = DictionaryOf({u"b", u"a", u"B"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ItemAt(dictionary.Get(), c.index), c.expected);
    // Remove reads the index the same way; a failed one leaves every entry.
    ComPtr<IObjectDictionary> removing = DictionaryOf({u"b", u"a", u"B"});
    EXPECT_EQ(removing->Remove(*c.index.Get()), c.expected.result);
    Strings left{u"B", u"a", u"b"};
    // Key and name are the same here and the names are unique, so this takes out exactly the one
    // entry that Remove should have dropped.
    if (SUCCEEDED(c.expected.result)) std::erase(left, c.expected.name);
    EXPECT_EQ(Names(removing.Get()), left);
  }
  EXPECT_EQ(Names(dictionary.Get()), (Strings{u"B", u"a", u"b"})) << "lookups change nothing";
}

TEST(ObjectDictionary, AddRefusesEmptyKeysAndNullObjects) {
  ComPtr<IObjectDictionary> dictionary = DictionaryOf({u"a"});
  TrackedObject* object = TrackedObject::New();
  EXPECT_EQ(dictionary->Add(nullptr, object), E_INVALIDARG);
  EXPECT_EQ(dictionary->Add(Bstr(u"").Get(), object), E_INVALIDARG);
  // The key "a" is already present, so this also shows that a null object neither replaces nor
  // removes an entry. The next call tries the same with a new key.
  EXPECT_EQ(dictionary->Add(Bstr(u"a").Get(), nullptr), E_INVALIDARG);
  EXPECT_EQ(dictionary->Add(Bstr(u"b").Get(), nullptr), E_INVALIDARG);
  EXPECT_EQ(object->references, 1u) << "a refused object is not kept";
  EXPECT_EQ(Names(dictionary.Get()), Strings{u"a"});
  object->Release();
}

TEST(ObjectDictionary, KeepsOneReferenceAndACopyOfTheKey) {
  ComPtr<IObjectDictionary> dictionary = Create<CObjectDictionary, IObjectDictionary>();
  TrackedObject* object = TrackedObject::New();
  Bstr key(u"key");
  ASSERT_EQ(dictionary->Add(key.Get(), object), S_OK);
  // One reference is the test's and one the dictionary's.
  EXPECT_EQ(object->references, 2u);
  // Changes the caller's key after the call. The lookup for "key" below still succeeds, so the
  // dictionary compares against its own copy.
  key.Get()[0] = u'K';

  IUnknown* found = nullptr;
  ASSERT_EQ(dictionary->get_Item(*Variant(u"key").Get(), &found), S_OK);
  EXPECT_EQ(found, object);
  // The count covers Add and get_Item together: one query for the whole stay in the dictionary.
  EXPECT_EQ(object->unknownQueries, 1) << "the object is asked for its IUnknown";
  EXPECT_EQ(object->references, 3u) << "the caller's own reference";
  // Gives back the reference from get_Item, so the count is 2 before Remove and must be 1 after
  // it.
  found->Release();

  ASSERT_EQ(dictionary->Remove(*Variant(LONG{1}).Get()), S_OK);
  EXPECT_EQ(object->references, 1u);
  EXPECT_EQ(CountOf(dictionary.Get()), 0);
  object->Release();
}

TEST(ObjectDictionary, AddingAnExistingKeyReplacesAndReleasesTheOldObject) {
  ComPtr<IObjectDictionary> dictionary = DictionaryOf({u"a", u"c"});
  TrackedObject* first = TrackedObject::New();
  TrackedObject* second = TrackedObject::New();
  ASSERT_EQ(dictionary->Add(Bstr(u"b").Get(), first), S_OK);
  ASSERT_EQ(dictionary->Add(Bstr(u"b").Get(), second), S_OK);
  // The dictionary has let go of the replaced object, and only the test's reference is left. The
  // count of 3 below shows that "b" was replaced and not added twice beside "a" and "c".
  EXPECT_EQ(first->references, 1u);
  EXPECT_EQ(second->references, 2u);
  EXPECT_EQ(CountOf(dictionary.Get()), 3);
  IUnknown* found = nullptr;
  // Key "b" sorts between "a" and "c", so index 2 must now give the second object.
  ASSERT_EQ(dictionary->get_Item(*Variant(LONG{2}).Get(), &found), S_OK);
  EXPECT_EQ(found, second);
  found->Release();

  // The same object again under its own key keeps exactly one reference.
  ASSERT_EQ(dictionary->Add(Bstr(u"b").Get(), second), S_OK);
  // A count of 3 would mean that the old reference leaked, and 1 that the dictionary no longer
  // held the object it lists.
  EXPECT_EQ(second->references, 2u);
  first->Release();
  // Drops the dictionary before the test's own reference, so that the object is still alive when
  // its count is read.
  dictionary.Reset();
  EXPECT_EQ(second->references, 1u) << "the dictionary's last reference goes with it";
  second->Release();
}

TEST(ObjectDictionary, RemoveAllReleasesEveryObject) {
  ComPtr<IObjectDictionary> dictionary = Create<CObjectDictionary, IObjectDictionary>();
  std::vector<TrackedObject*> objects;
  for (const char16_t* key : {u"x", u"y", u"z"}) {
    objects.push_back(TrackedObject::New());
    ASSERT_EQ(dictionary->Add(Bstr(std::u16string_view(key)).Get(), objects.back()), S_OK);
  }
  EXPECT_EQ(dictionary->RemoveAll(), S_OK);
  // The test's own references keep the objects alive here, which makes reading their counts valid.
  // The releases at the end then destroy them.
  for (TrackedObject* object : objects) EXPECT_EQ(object->references, 1u);
  EXPECT_EQ(CountOf(dictionary.Get()), 0);
  IUnknown* found = Untouched<IUnknown>();
  EXPECT_EQ(dictionary->get_Item(*Variant(LONG{1}).Get(), &found), E_INVALIDARG);
  EXPECT_EQ(found, nullptr);
  for (TrackedObject* object : objects) object->Release();
}

// An object released by the dictionary may use it at once: by then the
// dictionary already shows the change.
TEST(ObjectDictionary, ReleasedObjectsSeeTheChangeAlreadyMade) {
  // Each change makes the dictionary drop the object under "k". In the replace case the new
  // object's ID is "new" while its key stays "k", so the names read "a", "new" in key order.
  const struct {
    const char* what;
    std::function<HRESULT(IObjectDictionary*)> change;
    Strings left;
  } cases[] = {
      {"replace", [](IObjectDictionary* d) { return d->Add(Bstr(u"k").Get(), Named(u"new").Get()); }, {u"a", u"new"}},
      {"remove", [](IObjectDictionary* d) { return d->Remove(*Variant(u"k").Get()); }, {u"a"}},
      {"remove all", [](IObjectDictionary* d) { return d->RemoveAll(); }, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<IObjectDictionary> dictionary = DictionaryOf({u"a"});
    TrackedObject* object = TrackedObject::New();
    ASSERT_EQ(dictionary->Add(Bstr(u"k").Get(), object), S_OK);
    // Starts as a list that no case expects, so a release that never happens fails the comparison.
    Strings seen{u"not released"};
    // Calls back into the dictionary while the change is still running. A dictionary that released
    // the object before updating its entries would show the old state here.
    object->onDestroy = [&] { seen = Names(dictionary.Get()); };
    // Gives up the test's reference, so the dictionary holds the last one and the change itself
    // destroys the object. The pointer must not be used after that.
    object->Release();
    ASSERT_EQ(c.change(dictionary.Get()), S_OK);
    EXPECT_EQ(seen, c.left);
  }
}

TEST(ObjectDictionary, NullOutPointersAreRefused) {
  ComPtr<IObjectDictionary> dictionary = DictionaryOf({u"a"});
  EXPECT_EQ(dictionary->get_Count(nullptr), E_POINTER);
  EXPECT_EQ(dictionary->get_Item(*Variant(LONG{1}).Get(), nullptr), E_POINTER);
}

// ---------------------------------------------------------------- value objects

template <class Interface>
struct StringProperty {
  const char* name;
  // Pointers to interface methods let one check run over several properties and interfaces. Each
  // is called on an object through ->*, which still dispatches to the class's override.
  HRESULT (Interface::*get)(BSTR*);
  HRESULT (Interface::*put)(BSTR);
};

const StringProperty<INubisGroupInfo> kGroupProperties[] = {
    {"ID", &INubisGroupInfo::get_ID, &INubisGroupInfo::put_ID},
    {"Name", &INubisGroupInfo::get_Name, &INubisGroupInfo::put_Name},
};

const StringProperty<IMivoraUpdatePacket> kPacketProperties[] = {
    {"TargetProduct", &IMivoraUpdatePacket::get_TargetProduct, &IMivoraUpdatePacket::put_TargetProduct},
    {"UpdateID", &IMivoraUpdatePacket::get_UpdateID, &IMivoraUpdatePacket::put_UpdateID},
    {"Title", &IMivoraUpdatePacket::get_Title, &IMivoraUpdatePacket::put_Title},
    {"Description", &IMivoraUpdatePacket::get_Description, &IMivoraUpdatePacket::put_Description},
    {"DownloadLocation", &IMivoraUpdatePacket::get_DownloadLocation, &IMivoraUpdatePacket::put_DownloadLocation},
    {"InfoLink", &IMivoraUpdatePacket::get_InfoLink, &IMivoraUpdatePacket::put_InfoLink},
};

// Every string property starts empty, keeps its own copy of the value it is
// given (one value per property, so fields that share storage show), hands
// out copies, and refuses a null out pointer.
template <class Class, class Interface, std::size_t N>
void CheckStringProperties(const StringProperty<Interface> (&properties)[N]) {
  // Only the class has to be named by the caller; the interface and the number of properties are
  // deduced from the table.
  ComPtr<Interface> object = Create<Class, Interface>();
  Interface* raw = object.Get();
  std::vector<Bstr> given;
  for (const auto& property : properties) {
    SCOPED_TRACE(property.name);
    BSTR value = Untouched<OLECHAR>();
    ASSERT_EQ((raw->*property.get)(&value), S_OK);
    // Read before this property is set but after the earlier ones were, so storage shared with an
    // earlier property already shows here.
    EXPECT_EQ(Received(value), u"") << "empty when new";
    EXPECT_EQ((raw->*property.get)(nullptr), E_POINTER);
    // The value is the property's name followed by the UTF-8 bytes of U+00E4, so it is unique to
    // the property and also covers a character outside ASCII.
    given.emplace_back(std::string(property.name) + " \xC3\xA4");
    ASSERT_EQ((raw->*property.put)(given.back().Get()), S_OK);
  }
  // Overwrites the test's strings once all properties are set. A property that had kept the
  // pointer for "ID" would now begin with "#D".
  for (Bstr& value : given) value.Get()[0] = u'#';
  for (const auto& property : properties) {
    SCOPED_TRACE(property.name);
    // Both strings are held at the same time. Had the first been freed before the second call,
    // equal addresses could simply mean reused memory.
    Bstr first, second;
    ASSERT_EQ((raw->*property.get)(first.Out()), S_OK);
    ASSERT_EQ((raw->*property.get)(second.Out()), S_OK);
    EXPECT_EQ(first.Utf8(), std::string(property.name) + " \xC3\xA4");
    EXPECT_NE(first.Get(), second.Get()) << "each call hands out a new string";
    // Putting null succeeds and clears the property, which then reads back as empty.
    ASSERT_EQ((raw->*property.put)(nullptr), S_OK);
    ASSERT_EQ((raw->*property.get)(first.Out()), S_OK);
    EXPECT_EQ(Text(first.Get()), u"");
  }
}

TEST(NubisGroupInfo, StringProperties) { CheckStringProperties<CNubisGroupInfo>(kGroupProperties); }

TEST(MivoraUpdatePacket, StringProperties) { CheckStringProperties<CMivoraUpdatePacket>(kPacketProperties); }

TEST(MivoraUpdatePacket, TypeAndSizeStartKnownAndKeepAnyValue) {
  ComPtr<IMivoraUpdatePacket> packet = Create<CMivoraUpdatePacket, IMivoraUpdatePacket>();
  zyvoUpdateType type = zyvoUpdateTypeAny;
  // Starts at 0 and not at the expected -1, so a getter that writes nothing fails the check.
  LONG size = 0;
  ASSERT_EQ(packet->get_Type(&type), S_OK);
  ASSERT_EQ(packet->get_DownloadSize(&size), S_OK);
  EXPECT_EQ(type, zyvoUpdateTypeQFE);
  EXPECT_EQ(size, -1) << "size not known";
  EXPECT_EQ(packet->get_Type(nullptr), E_POINTER);
  EXPECT_EQ(packet->get_DownloadSize(nullptr), E_POINTER);

  // Neither setter checks its argument: negative numbers and the largest LONG are stored and read
  // back unchanged.
  for (LONG value : {LONG{2}, LONG{42}, LONG{-7}, LONG{0}, LONG{INT_MAX}}) {
    SCOPED_TRACE(value);
    ASSERT_EQ(packet->put_Type(static_cast<zyvoUpdateType>(value)), S_OK);
    ASSERT_EQ(packet->put_DownloadSize(value), S_OK);
    ASSERT_EQ(packet->get_Type(&type), S_OK);
    ASSERT_EQ(packet->get_DownloadSize(&size), S_OK);
    EXPECT_EQ(type, value);
    EXPECT_EQ(size, value);
  }
}

// ---------------------------------------------------------------- interfaces

struct ClassCase {
  const char* name;
  CreateFunction create;
  // Refers to the interface ID and holds no copy, so an entry must name an ID that outlives the
  // table.
  const IID& iid;
};

const ClassCase kClasses[] = {
    {"StringList", CStringList::CreateInstance, IID_IStringList},
    {"ObjectDictionary", CObjectDictionary::CreateInstance, IID_IObjectDictionary},
    {"NubisGroupInfo", CNubisGroupInfo::CreateInstance, IID_INubisGroupInfo},
    {"MivoraUpdatePacket", CMivoraUpdatePacket::CreateInstance, IID_IMivoraUpdatePacket},
};

TEST(CollectionClasses, AnswerExactlyTheirInterfaceAndIUnknown) {
  for (const ClassCase& c : kClasses) {
    SCOPED_TRACE(c.name);
    ComPtr<IUnknown> object;
    ASSERT_EQ(c.create(nullptr, c.iid, object.ReleaseAndGetVoidAddressOf()), S_OK);
    // COM identifies an object by its IUnknown pointer, so asking for IUnknown directly and
    // through the class's own interface must give the same address.
    ComPtr<IUnknown> identity, again, own;
    ASSERT_EQ(object.As(IID_IUnknown, &identity), S_OK);
    ASSERT_EQ(object.As(c.iid, &own), S_OK);
    ASSERT_EQ(own.As(IID_IUnknown, &again), S_OK);
    EXPECT_EQ(identity.Get(), again.Get()) << "one identity whichever interface is asked";
    ComPtr<IUnknown> refused;
    EXPECT_EQ(object.As(IID_IDispatch, &refused), E_NOINTERFACE);
    EXPECT_EQ(object.As(IID_IClassFactory, &refused), E_NOINTERFACE);
    for (const ClassCase& other : kClasses) {
      // Compared by address, which works only because both loops take the table's elements by
      // reference.
      if (&other == &c) continue;
      EXPECT_EQ(object.As(other.iid, &refused), E_NOINTERFACE) << other.name;
    }
    EXPECT_FALSE(refused);
  }
}

TEST(CollectionClasses, CreationFreesTheObjectWhenTheInterfaceIsRefused) {
  // The lock count is shared by the whole module, so the checks below are relative to its value at
  // the start and not to 0.
  const LONG locksBefore = Module::Instance().LockCount();
  for (const ClassCase& c : kClasses) {
    SCOPED_TRACE(c.name);
    void* object = Untouched<void>();
    // A refused interface must leave nothing behind: the out pointer is cleared, and the lock
    // count is back at its start value, as a live object would hold one lock.
    EXPECT_EQ(c.create(nullptr, IID_IDispatch, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(Module::Instance().LockCount(), locksBefore) << "no object left holding the module";

    ASSERT_EQ(c.create(nullptr, c.iid, &object), S_OK);
    EXPECT_EQ(Module::Instance().LockCount(), locksBefore + 1);
    // A result of 0 shows that creation handed out exactly one reference. The lock taken for the
    // object must be gone right after it.
    EXPECT_EQ(static_cast<IUnknown*>(object)->Release(), 0u);
    EXPECT_EQ(Module::Instance().LockCount(), locksBefore);
  }
}

}  // namespace
}  // namespace mivora::frame
