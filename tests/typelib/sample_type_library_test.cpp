// The sample type library (sample.idl): what the project's own library does not
// show (a help file, a two-digit version, a default interface that is not the
// first), what a type answers for members it does not have, and the rules of
// its out pointers and identity.
#include <cstdint>
#include <functional>

#include "typelib_test_support.h"

namespace zyvo::testing {
namespace {

// These tests read one compiled type library back through ITypeLib and ITypeInfo and compare it
// with what its source is expected to declare. The fixture loads the library afresh for each test
// and fetches types by position, so the order of types in the library is part of the contract. The
// refusal test runs a table of lambdas, each making one invalid call and folding its HRESULT and
// the state of its out value into a single code. Attributes, descriptions and strings that come
// back through raw pointers are handed back by the test that asked for them.
constexpr GUID kSampleLibrary = {0x51800ADD, 0xCC62, 0x45F4, {0xB4, 0x52, 0xFB, 0x1C, 0x02, 0xF5, 0xB1, 0x0A}};
// Positions count from 0, so with four types index 4 is the first one past the end. The same
// numbers serve as the HREFTYPE values the class is expected to give for its interfaces.
constexpr UINT kColourIndex = 0, kOutlineIndex = 1, kShapeIndex = 2, kClassIndex = 3;

class SampleTypeLibrary : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so tests use library_ without checking
  // it again.
  void SetUp() override {
    library_ = LoadTypeLibrary(SampleTypeLibraryPath());
    ASSERT_TRUE(library_);
  }

  // ASSERT macros return without a value and so do not fit a function that returns one. A failed
  // lookup is therefore only recorded, and the caller receives whatever the pointer then holds.
  ComPtr<ITypeInfo> Type(UINT index) {
    ComPtr<ITypeInfo> type;
    EXPECT_EQ(library_->GetTypeInfo(index, type.GetAddressOf()), S_OK);
    return type;
  }

  ComPtr<ITypeLib> library_;
};

TEST_F(SampleTypeLibrary, ServesVersionAndHelpFile) {
  TLIBATTR* attributes = nullptr;
  ASSERT_EQ(library_->GetLibAttr(&attributes), S_OK);
  EXPECT_EQ(attributes->guid, kSampleLibrary);
  EXPECT_EQ(attributes->wMajorVerNum, 10);
  EXPECT_EQ(attributes->wMinorVerNum, 2);
  // The structure belongs to the library and must go back through this call. The checks above are
  // EXPECTs, so a mismatch still reaches the release.
  library_->ReleaseTLibAttr(attributes);

  Bstr libraryHelpFile, typeHelpFile;
  // Index -1 asks for the library itself instead of one of its types. The null arguments show that
  // a caller may ask for just one of the four texts.
  ASSERT_EQ(library_->GetDocumentation(-1, nullptr, nullptr, nullptr, libraryHelpFile.Out()), S_OK);
  EXPECT_EQ(libraryHelpFile.View(), u"/usr/share/help/sample/Shapes.chm");
  ASSERT_EQ(Type(kShapeIndex)->GetDocumentation(1, nullptr, nullptr, nullptr, typeHelpFile.Out()), S_OK);
  EXPECT_EQ(typeHelpFile.View(), u"/usr/share/help/sample/Shapes.chm") << "members name the library's help file";
}

TEST_F(SampleTypeLibrary, CountsImplicitEnumerationValuesOnFromTheLastOne) {
  ComPtr<ITypeInfo> colour = Type(kColourIndex);
  // 2 is what counting on from 1 gives, while 7 cannot come from counting and shows that a jump in
  // the values survives.
  const LONG expected[] = {1, 2, 7};
  for (UINT index = 0; index < std::size(expected); ++index) {
    VARDESC* member = nullptr;
    ASSERT_EQ(colour->GetVarDesc(index, &member), S_OK);
    EXPECT_EQ(member->memid, ZYVO_ENUM_MEMBERID_BASE + static_cast<MEMBERID>(index));
    EXPECT_EQ(member->lValue, expected[index]);
    colour->ReleaseVarDesc(member);
  }
  // DocStringOf gives "(none)" for a null string but an empty text for an empty one, so this
  // checks that no help string exists at all.
  EXPECT_EQ(DocStringOf(colour.Get()), u"(none)");
}

TEST_F(SampleTypeLibrary, FindsTheDefaultInterfaceWhereverItIsListed) {
  ComPtr<ITypeInfo> shapeClass = Type(kClassIndex);
  const struct {
    UINT href;
    // Zero is a valid answer for the first interface, which is why the loop starts flags at -1: an
    // out value that was never written cannot pass.
    INT flags;
  } expected[] = {{kOutlineIndex, 0}, {kShapeIndex, IMPLTYPEFLAG_FDEFAULT}};
  for (UINT index = 0; index < std::size(expected); ++index) {
    HREFTYPE href = 99;
    INT flags = -1;
    ASSERT_EQ(shapeClass->GetRefTypeOfImplType(index, &href), S_OK);
    ASSERT_EQ(shapeClass->GetImplTypeFlags(index, &flags), S_OK);
    EXPECT_EQ(href, expected[index].href);
    EXPECT_EQ(flags, expected[index].flags);
  }
}

TEST_F(SampleTypeLibrary, DescribesAPropertyPairByItsGetter) {
  ComPtr<ITypeInfo> shape = Type(kShapeIndex);
  // GetNames puts the member's own name first and its parameter names after it. The parentheses
  // keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(NamesOf(shape.Get(), 1), (std::vector<std::u16string>{u"Colour", u"colour"}));
  EXPECT_EQ(DocStringOf(shape.Get(), 1), u"The fill colour.");
  EXPECT_EQ(NamesOf(shape.Get(), 2), std::vector<std::u16string>{u"Draw"});
}

TEST_F(SampleTypeLibrary, GetNamesStopsAtTheCallersCapacity) {
  ComPtr<ITypeInfo> shape = Type(kShapeIndex);
  // Two slots are offered to a call that is told of one, so the second slot reveals a write past
  // the capacity. The count starts at 99 to show that it is set.
  BSTR names[2] = {nullptr, nullptr};
  UINT count = 99;
  ASSERT_EQ(shape->GetNames(1, names, 1, &count), S_OK);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(std::u16string_view(names[0]), u"Colour");
  EXPECT_EQ(names[1], nullptr) << "nothing is written past the capacity";
  SysFreeString(names[0]);
  // A capacity of zero is a valid request: it succeeds and replaces the earlier count of 1 with 0.
  // The array is still passed, because a null array is refused.
  ASSERT_EQ(shape->GetNames(1, names, 0, &count), S_OK);
  EXPECT_EQ(count, 0u);
}

// A call that must fail with the code given and leave its out value cleared.
struct Refusal {
  const char* what;
  HRESULT expected;
  // Every row gets the same four borrowed pointers and uses those it needs. They stay valid
  // because the test's ComPtrs outlive the loop.
  std::function<HRESULT(ITypeLib*, ITypeInfo* colour, ITypeInfo* shape, ITypeInfo* shapeClass)> call;
};

// Gives a non-null pointer that must not be dereferenced. Starting an out value with it tells a
// callee that cleared the value from one that left it alone, which a null start could not.
template <class T>
T* Poisoned() {
  return reinterpret_cast<T*>(std::uintptr_t{1});
}

TEST_F(SampleTypeLibrary, RefusesIndexesAndMembersATypeDoesNotHave) {
  const Refusal refusals[] = {
      {"type past the end", TYPE_E_ELEMENTNOTFOUND,
       [](ITypeLib* library, ITypeInfo*, ITypeInfo*, ITypeInfo*) {
         ITypeInfo* type = Poisoned<ITypeInfo>();
         const HRESULT hr = library->GetTypeInfo(4, &type);
         // A value that was not cleared turns the answer into E_UNEXPECTED. No row expects that
         // code, so the row fails even when the call itself returned the right error.
         return type ? E_UNEXPECTED : hr;
       }},
      {"kind past the end", TYPE_E_ELEMENTNOTFOUND,
       [](ITypeLib* library, ITypeInfo*, ITypeInfo*, ITypeInfo*) {
         // Left unset because only the returned code is examined here.
         TYPEKIND kind;
         return library->GetTypeInfoType(4, &kind);
       }},
      {"library documentation below -1", TYPE_E_ELEMENTNOTFOUND,
       [](ITypeLib* library, ITypeInfo*, ITypeInfo*, ITypeInfo*) {
         BSTR name = Poisoned<OLECHAR>();
         const HRESULT hr = library->GetDocumentation(-2, &name, nullptr, nullptr, nullptr);
         return name ? E_UNEXPECTED : hr;
       }},
      {"method of an enumeration", TYPE_E_ELEMENTNOTFOUND,
       [](ITypeLib*, ITypeInfo* colour, ITypeInfo*, ITypeInfo*) {
         FUNCDESC* function = Poisoned<FUNCDESC>();
         const HRESULT hr = colour->GetFuncDesc(0, &function);
         return function ? E_UNEXPECTED : hr;
       }},
      {"method past the last", TYPE_E_ELEMENTNOTFOUND,
       [](ITypeLib*, ITypeInfo*, ITypeInfo* shape, ITypeInfo*) {
         FUNCDESC* function = nullptr;
         // Function indexes count the getter and the setter of a property separately, so they run
         // on further than the member ids, which the two share.
         return shape->GetFuncDesc(3, &function);
       }},
      {"member of an interface", TYPE_E_ELEMENTNOTFOUND,
       [](ITypeLib*, ITypeInfo*, ITypeInfo* shape, ITypeInfo*) {
         VARDESC* member = Poisoned<VARDESC>();
         const HRESULT hr = shape->GetVarDesc(0, &member);
         return member ? E_UNEXPECTED : hr;
       }},
      {"member past the last", TYPE_E_ELEMENTNOTFOUND,
       [](ITypeLib*, ITypeInfo* colour, ITypeInfo*, ITypeInfo*) {
         VARDESC* member = nullptr;
         return colour->GetVarDesc(3, &member);
       }},
      {"names of an unknown member id", TYPE_E_ELEMENTNOTFOUND,
       [](ITypeLib*, ITypeInfo*, ITypeInfo* shape, ITypeInfo*) {
         BSTR names[1] = {};
         UINT count = 5;
         // Ids 1 and 2 exist on this interface, so 3 is the next unused one. The count must drop
         // from 5 to 0 even though the call fails.
         const HRESULT hr = shape->GetNames(3, names, 1, &count);
         return count ? E_UNEXPECTED : hr;
       }},
      {"enumeration member id past the last", TYPE_E_ELEMENTNOTFOUND,
       [](ITypeLib*, ITypeInfo* colour, ITypeInfo*, ITypeInfo*) {
         BSTR names[1] = {};
         UINT count = 0;
         // The three values have the ids base + 0 to base + 2, which makes base + 3 the first
         // unknown one.
         return colour->GetNames(ZYVO_ENUM_MEMBERID_BASE + 3, names, 1, &count);
       }},
      {"documentation of an unknown member id", TYPE_E_ELEMENTNOTFOUND,
       [](ITypeLib*, ITypeInfo*, ITypeInfo* shape, ITypeInfo*) {
         BSTR name = Poisoned<OLECHAR>(), doc = Poisoned<OLECHAR>();
         const HRESULT hr = shape->GetDocumentation(0, &name, &doc, nullptr, nullptr);
         return name || doc ? E_UNEXPECTED : hr;
       }},
      {"interface of an interface", TYPE_E_ELEMENTNOTFOUND,
       [](ITypeLib*, ITypeInfo*, ITypeInfo* shape, ITypeInfo*) {
         HREFTYPE href = 9;
         // Only the class lists interfaces here, so even index 0 is refused for an interface type.
         const HRESULT hr = shape->GetRefTypeOfImplType(0, &href);
         return href ? E_UNEXPECTED : hr;
       }},
      {"interface flags past the last", TYPE_E_ELEMENTNOTFOUND,
       [](ITypeLib*, ITypeInfo*, ITypeInfo*, ITypeInfo* shapeClass) {
         INT flags = 9;
         const HRESULT hr = shapeClass->GetImplTypeFlags(2, &flags);
         return flags ? E_UNEXPECTED : hr;
       }},
      {"reference past the end", TYPE_E_ELEMENTNOTFOUND,
       [](ITypeLib*, ITypeInfo*, ITypeInfo*, ITypeInfo* shapeClass) {
         ITypeInfo* type = Poisoned<ITypeInfo>();
         const HRESULT hr = shapeClass->GetRefTypeInfo(4, &type);
         return type ? E_UNEXPECTED : hr;
       }},
      {"no type attributes slot", E_INVALIDARG,
       [](ITypeLib*, ITypeInfo* colour, ITypeInfo*, ITypeInfo*) { return colour->GetTypeAttr(nullptr); }},
      {"no names array", E_INVALIDARG,
       [](ITypeLib*, ITypeInfo*, ITypeInfo* shape, ITypeInfo*) {
         UINT count = 0;
         // A valid count is supplied so that the missing array is the only reason to refuse; the
         // next row reverses the two.
         return shape->GetNames(1, nullptr, 1, &count);
       }},
      {"no count of names", E_INVALIDARG,
       [](ITypeLib*, ITypeInfo*, ITypeInfo* shape, ITypeInfo*) {
         BSTR names[1] = {};
         return shape->GetNames(1, names, 1, nullptr);
       }},
      {"no library slot", E_INVALIDARG,
       [](ITypeLib*, ITypeInfo* colour, ITypeInfo*, ITypeInfo*) {
         return colour->GetContainingTypeLib(nullptr, nullptr);
       }},
      {"no library attributes slot", E_INVALIDARG,
       [](ITypeLib* library, ITypeInfo*, ITypeInfo*, ITypeInfo*) { return library->GetLibAttr(nullptr); }},
      {"no type slot for a guid", E_INVALIDARG,
       [](ITypeLib* library, ITypeInfo*, ITypeInfo*, ITypeInfo*) {
         // The guid is the library's own. The code expected is the one for a missing slot, not the
         // one for a guid that was not found.
         return library->GetTypeInfoOfGuid(kSampleLibrary, nullptr);
       }},
  };
  ComPtr<ITypeInfo> colour = Type(kColourIndex), shape = Type(kShapeIndex), shapeClass = Type(kClassIndex);
  // EXPECT lets the remaining rows run after a failure, and the row's text says which one failed.
  for (const Refusal& refusal : refusals)
    EXPECT_EQ(refusal.call(library_.Get(), colour.Get(), shape.Get(), shapeClass.Get()), refusal.expected)
        << refusal.what;
}

TEST_F(SampleTypeLibrary, TypesAnswerOnlyTheirOwnInterfaceAndKnowTheirLibrary) {
  ComPtr<ITypeInfo> shape = Type(kShapeIndex);
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(shape.As(&unknown), S_OK);
  // Both pointers are compared as plain addresses, so asking for IUnknown must lead back to the
  // same object and not to a wrapper.
  EXPECT_EQ(static_cast<void*>(unknown.Get()), static_cast<void*>(shape.Get()));
  ComPtr<ITypeLib> notALibrary;
  EXPECT_EQ(shape.As(&notALibrary), E_NOINTERFACE);
  EXPECT_FALSE(notALibrary);
  ComPtr<ITypeInfo> notAType;
  EXPECT_EQ(library_.As(&notAType), E_NOINTERFACE);

  ComPtr<ITypeLib> containing;
  UINT index = 0;
  ASSERT_EQ(shape->GetContainingTypeLib(containing.GetAddressOf(), &index), S_OK);
  // The library reached from the type is the very object the fixture loaded, not a second copy,
  // and the index leads back to the type's own position.
  EXPECT_EQ(containing.Get(), library_.Get());
  EXPECT_EQ(index, kShapeIndex);
}

}  // namespace
}  // namespace zyvo::testing
