// CoGetClassObject and CoCreateInstance: class contexts, where the server is
// registered, failures, and what the server's own answers turn into.
#include <fstream>
#include <functional>

#include "class_loading_fixture.h"

namespace zyvo::testing {
namespace {

// {0B7A3E19-64C2-4F8D-B1A0-93E5D7C2F618}: a class used only for failure cases.
constexpr CLSID CLSID_Elsewhere = {0x0B7A3E19, 0x64C2, 0x4F8D, {0xB1, 0xA0, 0x93, 0xE5, 0xD7, 0xC2, 0xF6, 0x18}};

void* const kUntouched = reinterpret_cast<void*>(0x1);  // must be nulled by any failure

// 0x17 is 0x1 | 0x2 | 0x4 | 0x10: in-process server, in-process handler, local server and remote
// server. The "ALL" case below therefore includes the in-process server bit.
static_assert(CLSCTX_ALL == 0x17);

using ClassObjects = ClassLoadingTest;

// The in-process server bit alone decides. The class is registered in every case, yet a context
// without that bit, 0 included, answers as if it were not.
TEST_F(ClassObjects, EveryContextWithTheInprocServerCreatesTheClass) {
  const struct {
    const char* name;
    DWORD context;
    HRESULT expected;
  } cases[] = {
      {"INPROC_SERVER", CLSCTX_INPROC_SERVER, S_OK},
      {"ALL", CLSCTX_ALL, S_OK},
      {"SERVER", CLSCTX_SERVER, S_OK},
      {"INPROC", CLSCTX_INPROC, S_OK},
      {"INPROC_SERVER | LOCAL_SERVER", CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, S_OK},
      {"LOCAL_SERVER", CLSCTX_LOCAL_SERVER, REGDB_E_CLASSNOTREG},
      {"INPROC_HANDLER", CLSCTX_INPROC_HANDLER, REGDB_E_CLASSNOTREG},
      {"REMOTE_SERVER", CLSCTX_REMOTE_SERVER, REGDB_E_CLASSNOTREG},
      {"none", 0, REGDB_E_CLASSNOTREG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    void* object = kUntouched;
    // Asserted rather than expected, because the code below calls through both pointers after a
    // success.
    ASSERT_EQ(CoCreateInstance(CLSID_TestWidget, nullptr, c.context, IID_ITestWidget, &object), c.expected);
    void* factory = kUntouched;
    ASSERT_EQ(CoGetClassObject(CLSID_TestWidget, c.context, nullptr, IID_IClassFactory, &factory), c.expected);
    if (FAILED(c.expected)) {
      EXPECT_EQ(object, nullptr);
      EXPECT_EQ(factory, nullptr);
      continue;
    }
    auto* widget = static_cast<ITestWidget*>(object);
    EXPECT_EQ(Sum(widget, 2, 3), 5);
    widget->Release();
    static_cast<IClassFactory*>(factory)->Release();
  }
}

TEST_F(ClassObjects, RegistrationIsFoundInTheMachineHiveToo) {
  // The class is one the test server does not serve, which tells the two failures apart: a missed
  // registration would give REGDB_E_CLASSNOTREG, while CLASS_E_CLASSNOTAVAILABLE shows that the
  // path was read.
  RegisterServer(CLSID_Elsewhere, TestServerPath(), HKEY_LOCAL_MACHINE);
  void* factory = nullptr;
  // Found (the library answers), though only the machine hive names it.
  EXPECT_EQ(CoGetClassObject(CLSID_Elsewhere, CLSCTX_ALL, nullptr, IID_IClassFactory, &factory),
            CLASS_E_CLASSNOTAVAILABLE);
  EXPECT_TRUE(IsLoaded(TestServerPath()));

  // SetUp registered TestWidget for the current user. That key has to go first, or the widget
  // could be created without the machine hive being read.
  ASSERT_EQ(RegDeleteTree(HKEY_CURRENT_USER, ServerKeyName(u"Software\\Classes", CLSID_TestWidget).c_str()),
            ERROR_SUCCESS);
  RegisterServer(CLSID_TestWidget, TestServerPath(), HKEY_LOCAL_MACHINE);
  ITestWidget* widget = CreateWidget();
  ASSERT_NE(widget, nullptr);
  widget->Release();
}

TEST_F(ClassObjects, FailuresAreReportedWithTheOutPointerNulled) {
  const std::string notALibrary = profile_.Path("not-a-library.so");
  std::ofstream(notALibrary) << "just text\n";
  const DWORD number = 7;
  // The expected codes fall into two groups. Without a usable path in the registry the class
  // counts as not registered; with a path whose file is missing, is no server or does not serve
  // the class, it counts as not available.
  const struct {
    const char* name;
    std::function<void()> registerElsewhere;
    HRESULT expected;
  } cases[] = {
      {"not registered", [] {}, REGDB_E_CLASSNOTREG},
      {"key without a default value", [] { RegisterServerValue(HKEY_CURRENT_USER, CLSID_Elsewhere, REG_NONE, nullptr, 0); },
       REGDB_E_CLASSNOTREG},
      {"empty path", [] { RegisterServer(CLSID_Elsewhere, ""); }, REGDB_E_CLASSNOTREG},
      {"path that is not a string",
       [&] { RegisterServerValue(HKEY_CURRENT_USER, CLSID_Elsewhere, REG_DWORD, &number, sizeof number); },
       REGDB_E_CLASSNOTREG},
      {"missing file", [&] { RegisterServer(CLSID_Elsewhere, profile_.Path("missing/libnone.so")); },
       CLASS_E_CLASSNOTAVAILABLE},
      {"file that is not a library", [&] { RegisterServer(CLSID_Elsewhere, notALibrary); },
       CLASS_E_CLASSNOTAVAILABLE},
      {"library without the entry points", [] { RegisterServer(CLSID_Elsewhere, PlainLibraryPath()); },
       CLASS_E_CLASSNOTAVAILABLE},
      {"server that does not serve the class", [] { RegisterServer(CLSID_Elsewhere, TestServerPath()); },
       CLASS_E_CLASSNOTAVAILABLE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // RegCreateKeyEx opens an existing key with its values intact, so a case that writes no value
    // would inherit the path of an earlier one. The result is ignored because there is nothing to
    // delete in the first round.
    RegDeleteTree(HKEY_CURRENT_USER, ServerKeyName(u"Software\\Classes", CLSID_Elsewhere).c_str());
    c.registerElsewhere();
    void* factory = kUntouched;
    EXPECT_EQ(CoGetClassObject(CLSID_Elsewhere, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &factory),
              c.expected);
    // In the last case the test server returns without touching the out pointer, so the null seen
    // here can only come from the runtime.
    EXPECT_EQ(factory, nullptr);
    void* object = kUntouched;
    EXPECT_EQ(CoCreateInstance(CLSID_Elsewhere, nullptr, CLSCTX_ALL, IID_ITestWidget, &object), c.expected);
    EXPECT_EQ(object, nullptr);
  }
  // CoFreeUnusedLibraries has not been called in this test, so the failed requests themselves must
  // have let the library go.
  EXPECT_FALSE(IsLoaded(PlainLibraryPath())) << "a library that is no server is not kept loaded";
}

TEST_F(ClassObjects, NullOutPointerIsRefused) {
  EXPECT_EQ(CoGetClassObject(CLSID_TestWidget, CLSCTX_ALL, nullptr, IID_IClassFactory, nullptr), E_POINTER);
  EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, nullptr, CLSCTX_ALL, IID_ITestWidget, nullptr), E_POINTER);
}

TEST_F(ClassObjects, TheServersOwnAnswersReachTheCaller) {
  void* out = kUntouched;
  // The factory and the widget are each asked for the interface that only the other has. The class
  // is found both times, so E_NOINTERFACE is the object's own answer and not a registration
  // failure.
  EXPECT_EQ(CoGetClassObject(CLSID_TestWidget, CLSCTX_ALL, nullptr, IID_ITestWidget, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  out = kUntouched;
  EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, nullptr, CLSCTX_ALL, IID_IClassFactory, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);

  ITestWidget* outer = CreateWidget();
  ASSERT_NE(outer, nullptr);
  out = kUntouched;
  // COM lets an aggregating caller ask only for IUnknown, so with that interface requested the
  // refusal is about the outer object and nothing else.
  EXPECT_EQ(CoCreateInstance(CLSID_TestWidget, outer, CLSCTX_ALL, IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
  outer->Release();
}

TEST_F(ClassObjects, TheLibraryIsLoadedOnceAndAskedOnEveryRequest) {
  void* first = nullptr;
  ASSERT_EQ(CoGetClassObject(CLSID_TestWidget, CLSCTX_ALL, nullptr, IID_IClassFactory, &first), S_OK);
  // Read after the first request, because the helper answers -1 while the library is not loaded.
  const LONG requestsBefore = TestServerRequests();
  void* second = nullptr;
  ASSERT_EQ(CoGetClassObject(CLSID_TestWidget, CLSCTX_ALL, nullptr, IID_IClassFactory, &second), S_OK);
  EXPECT_EQ(first, second) << "the library's one static factory, so the same loaded copy";
  ITestWidget* widget = CreateWidget();
  ASSERT_NE(widget, nullptr);
  // One request comes from the second CoGetClassObject and one from the CoCreateInstance inside
  // CreateWidget. A runtime that kept the factory for itself would raise the count by less than 2.
  EXPECT_EQ(TestServerRequests(), requestsBefore + 2);

  // The widget and both factory references each count on the module. With one of them left,
  // DllCanUnloadNow would answer S_FALSE and the library would stay.
  widget->Release();
  static_cast<IClassFactory*>(first)->Release();
  static_cast<IClassFactory*>(second)->Release();
  // One free unloads it: the runtime held a single loader reference.
  CoFreeUnusedLibraries();
  EXPECT_FALSE(IsLoaded(TestServerPath()));
}

}  // namespace
}  // namespace zyvo::testing
