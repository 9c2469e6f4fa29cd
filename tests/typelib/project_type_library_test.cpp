// The type library of this project as the component library carries it: its
// types, their members in slot order, help strings and class interfaces,
// checked against the public and internal headers made from the same source.
#include <cstdint>
#include <cstring>
#include <optional>

#include "MivoraFileHelper.h"
#include "MivoraFileHelperAdmin.h"
#include "typelib_test_support.h"

namespace zyvo::testing {
namespace {

// The byte offset of a virtual method's vtable slot: in the Itanium C++ ABI a
// pointer to a virtual member function holds that offset plus one.
template <class Method>
SHORT VtableOffset(Method method) {
  // The two words of such a pointer; the adjustment of "this" is not needed here. With 8-byte
  // pointers, IUnknown's three methods take offsets 0, 8 and 16, so an interface's first own
  // method holds 25 and the function returns 24.
  struct {
    std::uintptr_t pointer;
    std::ptrdiff_t adjustment;
  } parts;
  // Stops the build where member pointers have another size, since the copy below would then read
  // too much or leave part of the value out.
  static_assert(sizeof parts == sizeof method);
  // The bytes are copied because C++ has no cast from a member pointer to an integer.
  std::memcpy(&parts, &method, sizeof parts);
  // This works for virtual methods only: the first word of a non-virtual one is a code address,
  // which would be cut to 16 bits here.
  return static_cast<SHORT>(parts.pointer - 1);
}

class ProjectTypeLibrary : public ::testing::Test {
 protected:
  // Runs before each test, so each has a library it loaded itself. A failed assertion here keeps
  // the test body from running, which is why the tests use library_ without a check.
  void SetUp() override {
    library_ = LoadTypeLibrary(ProjectTypeLibraryPath());
    ASSERT_TRUE(library_);
  }

  ComPtr<ITypeInfo> Type(REFGUID guid) { return TypeOfGuid(library_.Get(), guid); }

  ComPtr<ITypeLib> library_;
};

// The values the tests compare, copied out so that the TYPEATTR can be released at once and no
// test has to do it.
struct Attributes {
  TYPEKIND typekind;
  WORD cFuncs, cVars, cImplTypes, cbSizeVft;
};

// EXPECT is used because ASSERT works only in functions that return void. If the call fails, the
// test is already marked as failed and the result is all zeros, which reads as TKIND_ENUM without
// members.
Attributes AttributesOf(ITypeInfo* type) {
  TYPEATTR* attributes = nullptr;
  EXPECT_EQ(type->GetTypeAttr(&attributes), S_OK);
  if (!attributes) return {};
  const Attributes result{attributes->typekind, attributes->cFuncs, attributes->cVars, attributes->cImplTypes,
                          attributes->cbSizeVft};
  type->ReleaseTypeAttr(attributes);
  return result;
}

TEST_F(ProjectTypeLibrary, HoldsEveryEnumerationInterfaceAndClassOnce) {
  const UINT count = library_->GetTypeInfoCount();
  ASSERT_EQ(count, 39u);
  int enumerations = 0, interfaces = 0, classes = 0;
  for (UINT index = 0; index < count; ++index) {
    TYPEKIND kind;
    ASSERT_EQ(library_->GetTypeInfoType(index, &kind), S_OK);
    ComPtr<ITypeInfo> type;
    ASSERT_EQ(library_->GetTypeInfo(index, type.GetAddressOf()), S_OK);
    // The kind can be had from the library by index and from the type's own attributes; both
    // routes must agree.
    EXPECT_EQ(AttributesOf(type.Get()).typekind, kind) << index;
    Bstr name, doc;
    // The index is signed here, unlike in the calls above, because -1 stands for the library
    // itself.
    ASSERT_EQ(library_->GetDocumentation(static_cast<INT>(index), name.Out(), doc.Out(), nullptr, nullptr), S_OK);
    EXPECT_EQ(name.View(), NameOf(type.Get())) << index;
    EXPECT_EQ(doc.View(), DocStringOf(type.Get())) << index;
    enumerations += kind == TKIND_ENUM;
    interfaces += kind == TKIND_INTERFACE;
    classes += kind == TKIND_COCLASS;
  }
  // The three counts add up to 7 + 17 + 15 = 39, the whole library, so no type is of another kind.
  EXPECT_EQ(enumerations, 7);
  EXPECT_EQ(interfaces, 17);
  EXPECT_EQ(classes, 15);
}

TEST_F(ProjectTypeLibrary, DescribesEachInterfaceWithTheVtableOfItsDeclaration) {
  const struct {
    const IID& iid;
    const char16_t* name;
    // Counts the interface's own methods, without the three of IUnknown.
    int methods;
    // Taken from the last method the header declares. IStringList has 6 methods after IUnknown's
    // three, so Add is in slot 8 at offset 64, and the whole table takes 72 bytes.
    SHORT lastSlotOffset;
  } interfaces[] = {
      {IID_INuboSignOn, u"INuboSignOn", 5, VtableOffset(&INuboSignOn::GetURI)},
      {IID_IDownloadCallback, u"IDownloadCallback", 3, VtableOffset(&IDownloadCallback::Update)},
      {IID_IUploadCallback, u"IUploadCallback", 3, VtableOffset(&IUploadCallback::Update)},
      {IID_IPackageHelper, u"IPackageHelper", 9, VtableOffset(&IPackageHelper::GetPackageTargetVersion)},
      {IID_IWebMapHelper, u"IWebMapHelper", 3, VtableOffset(&IWebMapHelper::GetWebMap)},
      {IID_IMivoraCacheMgr, u"IMivoraCacheMgr", 1, VtableOffset(&IMivoraCacheMgr::RegisterCacheForDeletion)},
      {IID_IConnectionTest, u"IConnectionTest", 5, VtableOffset(&IConnectionTest::TestConnectionToURL)},
      {IID_IKMLFileAssociation, u"IKMLFileAssociation", 3, VtableOffset(&IKMLFileAssociation::Unregister)},
      {IID_IStringList, u"IStringList", 6, VtableOffset(&IStringList::Add)},
      {IID_IObjectDictionary, u"IObjectDictionary", 5, VtableOffset(&IObjectDictionary::RemoveAll)},
      {IID_IMivoraUpdatePacket, u"IMivoraUpdatePacket", 16, VtableOffset(&IMivoraUpdatePacket::put_InfoLink)},
      {IID_INubisGroupInfo, u"INubisGroupInfo", 4, VtableOffset(&INubisGroupInfo::put_Name)},
      {IID_IMivoraUpdater, u"IMivoraUpdater", 8, VtableOffset(&IMivoraUpdater::IsConnected)},
      {IID_IDownloader, u"IDownloader", 1, VtableOffset(&IDownloader::Download)},
      {IID_INubisUploader, u"INubisUploader", 5, VtableOffset(&INubisUploader::GetUserQuotas)},
      {IID_IDownloadDialog, u"IDownloadDialog", 1, VtableOffset(&IDownloadDialog::put_Label)},
      {IID_IUploadDialog, u"IUploadDialog", 1, VtableOffset(&IUploadDialog::put_Label)},
  };
  for (const auto& expected : interfaces) {
    // The trace needs narrow text. Each UTF-16 unit becomes one char, which loses nothing because
    // these names are plain ASCII.
    SCOPED_TRACE(std::string(expected.name, expected.name + std::char_traits<char16_t>::length(expected.name)));
    ComPtr<ITypeInfo> type = Type(expected.iid);
    ASSERT_TRUE(type);
    EXPECT_EQ(NameOf(type.Get()), expected.name);
    const Attributes attributes = AttributesOf(type.Get());
    EXPECT_EQ(attributes.typekind, TKIND_INTERFACE);
    EXPECT_EQ(attributes.cFuncs, expected.methods);
    EXPECT_EQ(attributes.cVars, 0);
    // The library names no base interface, so IUnknown shows only in the offsets and in the size
    // of the table.
    EXPECT_EQ(attributes.cImplTypes, 0);
    EXPECT_EQ(attributes.cbSizeVft, expected.lastSlotOffset + sizeof(void*));
    FUNCDESC* last = nullptr;
    // Function indexes start at 0 with the first method after IUnknown's, so the last one is the
    // method count less one.
    ASSERT_EQ(type->GetFuncDesc(expected.methods - 1, &last), S_OK);
    EXPECT_EQ(last->oVft, expected.lastSlotOffset);
    type->ReleaseFuncDesc(last);
  }
}

TEST_F(ProjectTypeLibrary, ListsStringListMembersInSlotOrder) {
  const struct {
    MEMBERID memid;
    INVOKEKIND invkind;
    SHORT cParams;
    SHORT oVft;
    // The member's own name followed by those of its parameters. The out parameter of Count is
    // itself called Count, so one parameter gives the same name twice.
    std::vector<std::u16string> names;
  } methods[] = {
      {1, INVOKE_PROPERTYGET, 1, VtableOffset(&IStringList::get_Count), {u"Count", u"Count"}},
      {2, INVOKE_PROPERTYGET, 2, VtableOffset(&IStringList::get_Element), {u"Element", u"index", u"Element"}},
      // The setter shares the getter's member id; GetNames describes the getter.
      {2, INVOKE_PROPERTYPUT, 2, VtableOffset(&IStringList::put_Element), {u"Element", u"index", u"Element"}},
      {3, INVOKE_FUNC, 1, VtableOffset(&IStringList::Remove), {u"Remove", u"index"}},
      {4, INVOKE_FUNC, 0, VtableOffset(&IStringList::RemoveAll), {u"RemoveAll"}},
      {5, INVOKE_FUNC, 1, VtableOffset(&IStringList::Add), {u"Add", u"Element"}},
  };
  ComPtr<ITypeInfo> type = Type(IID_IStringList);
  ASSERT_TRUE(type);
  for (UINT index = 0; index < std::size(methods); ++index) {
    SCOPED_TRACE(index);
    FUNCDESC* function = nullptr;
    ASSERT_EQ(type->GetFuncDesc(index, &function), S_OK);
    EXPECT_EQ(function->memid, methods[index].memid);
    EXPECT_EQ(function->invkind, methods[index].invkind);
    EXPECT_EQ(function->cParams, methods[index].cParams);
    EXPECT_EQ(function->oVft, methods[index].oVft);
    // The check above ties the description to the header, and this one ties it to the order of the
    // list: offsets run from 24 for index 0 to 64 for index 5, without gaps.
    EXPECT_EQ(function->oVft, static_cast<SHORT>((3 + index) * sizeof(void*)));
    EXPECT_EQ(NamesOf(type.Get(), function->memid), methods[index].names);
    type->ReleaseFuncDesc(function);
  }
}

TEST_F(ProjectTypeLibrary, ObjectDictionaryItemIsDispatchIdZero) {
  ComPtr<ITypeInfo> type = Type(IID_IObjectDictionary);
  ASSERT_TRUE(type);
  FUNCDESC* item = nullptr;
  // The 2 is the position among the functions, while the member id is a separate number, here 0. A
  // lookup must not mix the two.
  ASSERT_EQ(type->GetFuncDesc(2, &item), S_OK);
  // Member id 0 is DISPID_VALUE, the default member, which an Automation client reaches without
  // naming it.
  EXPECT_EQ(item->memid, 0);
  EXPECT_EQ(item->invkind, INVOKE_PROPERTYGET);
  EXPECT_EQ(item->oVft, VtableOffset(&IObjectDictionary::get_Item));
  type->ReleaseFuncDesc(item);
  EXPECT_EQ(NamesOf(type.Get(), 0), (std::vector<std::u16string>{u"Item", u"index", u"pValue"}));
  // Zero is a real member id. The type itself is asked for with MEMBERID_NIL, which is -1, so 0
  // must not be taken for "no member".
  EXPECT_EQ(NameOf(type.Get(), 0), u"Item");
}

TEST_F(ProjectTypeLibrary, KeepsTheHelpStringsOfTypesAndMembers) {
  const struct {
    const GUID& type;
    // MEMBERID_NIL selects the texts of the type itself, and other values select those of one
    // member.
    MEMBERID memid;
    const char16_t* name;
    // The "(none)" of one entry is compared as literal text that the library carries, not as a
    // sign for a missing help string.
    const char16_t* doc;
  } cases[] = {
      {IID_IStringList, MEMBERID_NIL, u"IStringList", u"Provides access to members that control string arrays."},
      {IID_IStringList, 1, u"Count", u"The element count."},
      {IID_IStringList, 2, u"Element", u"An element in the array."},
      {IID_IStringList, 5, u"Add", u"Add an element."},
      {IID_IObjectDictionary, 2, u"Count", u"(none)"},
      {IID_IPackageHelper, MEMBERID_NIL, u"IPackageHelper", u"ILayerPackage Interface"},
      {CLSID_StringList, MEMBERID_NIL, u"StringList", u"An object for holding a String list."},
      {CLSID_NubisUploader, MEMBERID_NIL, u"NubisUploader", u"Uploader Class"},
  };
  for (const auto& c : cases) {
    ComPtr<ITypeInfo> type = Type(c.type);
    ASSERT_TRUE(type);
    EXPECT_EQ(NameOf(type.Get(), c.memid), c.name);
    EXPECT_EQ(DocStringOf(type.Get(), c.memid), c.doc) << Utf16ToUtf8(NameOf(type.Get(), c.memid));
    Bstr helpFile;
    // Starts at 5, so that the 0 below shows a write.
    DWORD helpContext = 5;
    // Passing null for the name and the help string also shows that a caller may ask for the help
    // fields alone.
    ASSERT_EQ(type->GetDocumentation(c.memid, nullptr, nullptr, &helpContext, helpFile.Out()), S_OK);
    EXPECT_EQ(helpContext, 0u);
    EXPECT_EQ(helpFile.Get(), nullptr);
  }
}

TEST_F(ProjectTypeLibrary, NamesEachClassesPublicInterfacesOnly) {
  const struct {
    const CLSID& clsid;
    // In the order of the class's own interface indexes. The class's main interface has the
    // default flag, and the callback that the two dialogs also name has none.
    std::vector<std::pair<std::u16string, INT>> interfaces;  // name, flags
  } classes[] = {
      {CLSID_NuboSignOn, {{u"INuboSignOn", IMPLTYPEFLAG_FDEFAULT}}},
      {CLSID_PackageHelper, {{u"IPackageHelper", IMPLTYPEFLAG_FDEFAULT}}},
      {CLSID_DownloadDialog, {{u"IDownloadDialog", IMPLTYPEFLAG_FDEFAULT}, {u"IDownloadCallback", 0}}},
      {CLSID_UploadDialog, {{u"IUploadDialog", IMPLTYPEFLAG_FDEFAULT}, {u"IUploadCallback", 0}}},
      {CLSID_ObjectDictionary, {{u"IObjectDictionary", IMPLTYPEFLAG_FDEFAULT}}},
  };
  for (const auto& expected : classes) {
    ComPtr<ITypeInfo> type = Type(expected.clsid);
    ASSERT_TRUE(type);
    SCOPED_TRACE(Utf16ToUtf8(NameOf(type.Get())));
    const Attributes attributes = AttributesOf(type.Get());
    EXPECT_EQ(attributes.typekind, TKIND_COCLASS);
    // The loop below walks the expected list, so without this check a further interface in the
    // library would go unseen, and a missing one would be asked for by an index that does not
    // exist.
    ASSERT_EQ(attributes.cImplTypes, expected.interfaces.size());
    for (UINT index = 0; index < expected.interfaces.size(); ++index) {
      INT flags = -1;
      ASSERT_EQ(type->GetImplTypeFlags(index, &flags), S_OK);
      EXPECT_EQ(flags, expected.interfaces[index].second);
      // An implemented interface is reached in two steps: the index gives a reference, and the
      // type info that gave the reference turns it into the interface's own type info.
      HREFTYPE reference = 0;
      ASSERT_EQ(type->GetRefTypeOfImplType(index, &reference), S_OK);
      ComPtr<ITypeInfo> implemented;
      ASSERT_EQ(type->GetRefTypeInfo(reference, implemented.GetAddressOf()), S_OK);
      EXPECT_EQ(NameOf(implemented.Get()), expected.interfaces[index].first);
      EXPECT_EQ(AttributesOf(implemented.Get()).typekind, TKIND_INTERFACE);
    }
  }
}

TEST_F(ProjectTypeLibrary, LeavesTheInternalInterfacesOut) {
  for (const IID* internal : {&IID_INuboSignOnAdmin, &IID_INuboMSVEAdmin, &IID_IPackageHelperAdmin}) {
    // Starts as a non-null value that is never followed, to show that a failed lookup sets the
    // pointer to null.
    ITypeInfo* type = reinterpret_cast<ITypeInfo*>(std::uintptr_t{1});
    EXPECT_EQ(library_->GetTypeInfoOfGuid(*internal, &type), TYPE_E_ELEMENTNOTFOUND);
    EXPECT_EQ(type, nullptr);
  }
  // The lookups above cover three known interfaces. The search by name also catches any other type
  // with "Admin" in its name.
  for (UINT index = 0; index < library_->GetTypeInfoCount(); ++index) {
    Bstr name;
    ASSERT_EQ(library_->GetDocumentation(static_cast<INT>(index), name.Out(), nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(name.View().find(u"Admin"), std::u16string_view::npos) << Utf16ToUtf8(name.View());
  }
}

TEST_F(ProjectTypeLibrary, DescribesEnumerationMembersWithTheirValues) {
  // The values come from the header's enumerators, so this compares header and library with each
  // other and not with fixed numbers.
  const std::pair<std::u16string, LONG> members[] = {
      {u"zyvoMivoraOnlineUriBase", zyvoMivoraOnlineUriBase},
      {u"zyvoMivoraOnlineUriSecure", zyvoMivoraOnlineUriSecure},
      {u"zyvoMivoraOnlineUriUpdate", zyvoMivoraOnlineUriUpdate},
      {u"zyvoMivoraOnlineUriPing", zyvoMivoraOnlineUriPing},
      {u"zyvoMivoraOnlineUriSpeed", zyvoMivoraOnlineUriSpeed},
      {u"zyvoMivoraOnlineBasemapQuery", zyvoMivoraOnlineBasemapQuery},
  };
  ComPtr<ITypeInfo> type = Type({0x9A6CDAC4, 0x1C09, 0x4269, {0x94, 0xCE, 0x05, 0x38, 0x9A, 0x42, 0xC6, 0xD3}});
  ASSERT_TRUE(type);
  EXPECT_EQ(NameOf(type.Get()), u"zyvoMivoraOnlineUri");
  EXPECT_EQ(DocStringOf(type.Get()), u"Kinds of service address");
  const Attributes attributes = AttributesOf(type.Get());
  EXPECT_EQ(attributes.typekind, TKIND_ENUM);
  EXPECT_EQ(attributes.cFuncs, 0);
  // Stops on a different count, since the loop below would otherwise ask for members that are not
  // there or pass over extra ones.
  ASSERT_EQ(attributes.cVars, std::size(members));
  for (UINT index = 0; index < std::size(members); ++index) {
    VARDESC* member = nullptr;
    ASSERT_EQ(type->GetVarDesc(index, &member), S_OK);
    // An enumeration member is a constant, so its value is held in the description itself and
    // belongs to no instance.
    EXPECT_EQ(member->varkind, VAR_CONST);
    EXPECT_EQ(member->lValue, members[index].second);
    // A constant has no parameters, so the list holds its own name and nothing else.
    EXPECT_EQ(NamesOf(type.Get(), member->memid), std::vector<std::u16string>{members[index].first});
    EXPECT_EQ(NameOf(type.Get(), member->memid), members[index].first);
    EXPECT_EQ(DocStringOf(type.Get(), member->memid), u"(none)");
    type->ReleaseVarDesc(member);
  }
}

}  // namespace
}  // namespace zyvo::testing
