// Every method of the connection test refuses a missing output before it
// does anything.
#include <gtest/gtest.h>

#include "conntest/connection_test.h"
#include "zyvo/com_ptr.h"

namespace mivora::conntest {
namespace {

// Each call leaves out one output and passes valid pointers for the others, so a method that
// checked just some of its outputs would be caught.
TEST(ConnectionTest, NullOutputsAreRefused) {
  zyvo::ComPtr<IConnectionTest> test;
  ASSERT_EQ(CConnectionTest::CreateInstance(nullptr, IID_IConnectionTest, test.ReleaseAndGetVoidAddressOf()),
            S_OK);
  const zyvo::Bstr host(std::string_view("127.0.0.1"));
  // 5 is a marker: a method that cleared or filled its other outputs before refusing would change
  // it, and the checks at the end would show that.
  LONG a = 5, b = 5, c = 5;
  zyvo::Bstr text;
  EXPECT_EQ(test->Ping(host.Get(), text.InOut(), nullptr, &b, &c), E_POINTER);
  EXPECT_EQ(test->Ping(host.Get(), text.InOut(), &a, nullptr, &c), E_POINTER);
  EXPECT_EQ(test->Ping(host.Get(), text.InOut(), &a, &b, nullptr), E_POINTER);
  // The same string can stand for two arguments because a refused call must not write to either.
  EXPECT_EQ(test->TraceRoute(host.Get(), text.InOut(), nullptr, text.InOut()), E_POINTER);
  EXPECT_EQ(test->TraceRoute(host.Get(), text.InOut(), &a, nullptr), E_POINTER);
  EXPECT_EQ(test->SpeedTest(nullptr, nullptr, &b, &c), E_POINTER);
  EXPECT_EQ(test->SpeedTest(nullptr, &a, nullptr, &c), E_POINTER);
  EXPECT_EQ(test->SpeedTest(nullptr, &a, &b, nullptr), E_POINTER);
  EXPECT_EQ(test->ProxyTest(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(test->TestConnectionToURL(nullptr, nullptr), E_POINTER);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 5);
  EXPECT_EQ(c, 5);
  EXPECT_EQ(text.Get(), nullptr);
}

}  // namespace
}  // namespace mivora::conntest
