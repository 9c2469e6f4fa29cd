// CoFreeUnusedLibraries: a server stays loaded while anything of it is alive,
// is unloaded once its DllCanUnloadNow says so, and comes back on demand.
#include <functional>
#include <latch>
#include <thread>
#include <vector>

#include "class_loading_fixture.h"

namespace zyvo::testing {
namespace {

using Unloading = ClassLoadingTest;

// The caller owns the returned reference, which keeps the server loaded until it is released. A
// failure is recorded and gives null.
IClassFactory* GetFactory() {
  void* factory = nullptr;
  EXPECT_EQ(CoGetClassObject(CLSID_TestWidget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &factory), S_OK);
  return static_cast<IClassFactory*>(factory);
}

TEST_F(Unloading, ServerStaysWhileAnythingOfItIsAliveAndGoesAfter) {
  // Each case takes hold of the server and returns how to let go.
  const struct {
    const char* name;
    std::function<std::function<void()>()> hold;
  } cases[] = {
      {"live object",
       [] {
         ITestWidget* widget = CreateWidget();
         return [widget] {
           EXPECT_EQ(Sum(widget, 20, 22), 42) << "the object's code is still there";
           widget->Release();
         };
       }},
      {"held factory",
       [] {
         IClassFactory* factory = GetFactory();
         return [factory] { factory->Release(); };
       }},
      {"server lock",
       [] {
         IClassFactory* factory = GetFactory();
         EXPECT_EQ(factory->LockServer(TRUE), S_OK);
         // The count goes to 1 with the factory, 2 with the lock and back to 1 here, so the lock
         // alone holds the server. Letting go takes a new factory reference (2), unlocks (1) and
         // releases (0).
         factory->Release();
         return [] {
           IClassFactory* again = GetFactory();
           EXPECT_EQ(again->LockServer(FALSE), S_OK);
           again->Release();
         };
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::function<void()> letGo = c.hold();
    CoFreeUnusedLibraries();
    // Asserted because letGo calls into the library; if it were already unloaded, that call would
    // jump into unmapped code.
    ASSERT_TRUE(IsLoaded(TestServerPath()));
    letGo();
    EXPECT_TRUE(IsLoaded(TestServerPath())) << "unloading waits for CoFreeUnusedLibraries";
    CoFreeUnusedLibraries();
    EXPECT_FALSE(IsLoaded(TestServerPath()));
  }
}

TEST_F(Unloading, AnUnloadedServerIsLoadedAgainOnTheNextRequest) {
  // The second round begins with the library unloaded by the first, so it covers loading again
  // after an unload.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ITestWidget* widget = CreateWidget();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(Sum(widget, round, 1), round + 1);
    widget->Release();
    CoFreeUnusedLibraries();
    EXPECT_FALSE(IsLoaded(TestServerPath()));
  }
}

TEST_F(Unloading, AServerWithoutDllCanUnloadNowIsNeverUnloaded) {
  // Overwrites the path that SetUp registered for the same class, so the ordinary test server is
  // not loaded here.
  RegisterServer(CLSID_TestWidget, PinnedServerPath());
  ITestWidget* widget = CreateWidget();
  ASSERT_NE(widget, nullptr);
  widget->Release();
  CoFreeUnusedLibraries();
  // Nothing of this server is alive any more; it stays because it has no DllCanUnloadNow to agree
  // to unloading.
  EXPECT_TRUE(IsLoaded(PinnedServerPath()));
  EXPECT_FALSE(IsLoaded(TestServerPath()));
}

TEST_F(Unloading, AServerIsKeptWhileItAnswersARequest) {
  RegisterServer(CLSID_TestWidgetFreeingFirst, TestServerPath());
  void* object = nullptr;
  // The free call runs inside DllGetClassObject, when the module count is still 0 and
  // DllCanUnloadNow would answer S_OK. Unless the runtime marks the server as in use before
  // calling it, the code would be unloaded while it runs.
  ASSERT_EQ(CoCreateInstance(CLSID_TestWidgetFreeingFirst, nullptr, CLSCTX_ALL, IID_ITestWidget, &object), S_OK);
  auto* widget = static_cast<ITestWidget*>(object);
  EXPECT_EQ(Sum(widget, 1, 2), 3);
  widget->Release();
}

// Threads asking for a server that is not loaded yet may each load it; the
// table keeps one loader reference, so one free still unloads it.
TEST_F(Unloading, ServersLoadedByRacingThreadsAreUnloadedByOneFree) {
  constexpr int kThreads = 8, kRounds = 20;
  // Whether the threads collide depends on timing, so the race is repeated. Each round ends with
  // the library unloaded, which gives the next one a first load to race for.
  for (int round = 0; round < kRounds; ++round) {
    std::vector<ITestWidget*> widgets(kThreads, nullptr);
    // Holds every thread until the eighth arrives, so that their requests start as close together
    // as possible.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      // The index is copied because the loop changes it while threads run. The rest is taken by
      // reference, which holds because all threads are joined within the round, and each writes
      // only its own slot.
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        widgets[t] = CreateWidget();
      });
    }
    for (std::thread& thread : threads) thread.join();
    for (ITestWidget* widget : widgets) {
      ASSERT_NE(widget, nullptr);
      widget->Release();
    }
    CoFreeUnusedLibraries();
    // Stops at the first failing round, since a library still loaded would leave later rounds
    // without a first load.
    ASSERT_FALSE(IsLoaded(TestServerPath())) << "round " << round;
  }
}

}  // namespace
}  // namespace zyvo::testing
