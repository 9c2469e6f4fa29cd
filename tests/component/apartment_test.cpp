// CoInitialize, CoInitializeEx and CoUninitialize: a count per thread.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "zyvo/component.h"

namespace {

// Each case runs on a fresh thread, so no other test's apartment is in the way.
void OnNewThread(const std::function<void()>& body) { std::thread(body).join(); }

TEST(Apartment, FirstEntryIsOkFurtherOnesAreFalseUntilBalanced) {
  OnNewThread([] {
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE), S_FALSE);
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    // Three entries are open here, as the two S_FALSE answers count too. Two leaves bring the
    // count to one, so the next entry is again S_FALSE and needs two more leaves to reach zero.
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE) << "one entry still open";
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK) << "fully left, any model again";
    CoUninitialize();
  });
}

TEST(Apartment, EachThreadCountsOnItsOwn) {
  OnNewThread([] {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // The inner thread picks the other model while the outer one is still entered; S_OK shows that
    // neither the count nor the model is shared.
    OnNewThread([] {
      EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
      CoUninitialize();
    });
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
  });
}

TEST(Apartment, TheOtherModelIsRefusedAndNotCounted) {
  const struct {
    DWORD first, second;
  } cases[] = {{COINIT_APARTMENTTHREADED, COINIT_MULTITHREADED}, {COINIT_MULTITHREADED, COINIT_APARTMENTTHREADED}};
  for (const auto& c : cases) {
    OnNewThread([&] {
      ASSERT_EQ(CoInitializeEx(nullptr, c.first), S_OK);
      EXPECT_EQ(CoInitializeEx(nullptr, c.second), RPC_E_CHANGED_MODE);
      // One leave balances the first entry alone. Had the refused call been counted, the thread
      // would still be in the first model and the next entry would be refused again.
      CoUninitialize();
      EXPECT_EQ(CoInitializeEx(nullptr, c.second), S_OK) << "the refused call left nothing to undo";
      CoUninitialize();
    });
  }
}

TEST(Apartment, LeavingWithoutEnteringChangesNothing) {
  OnNewThread([] {
    // A surplus leave must not push the count below zero, or the next entry would no longer be a
    // first one.
    CoUninitialize();
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    CoUninitialize();
  });
}

}  // namespace
