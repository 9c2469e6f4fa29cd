// Options: timeouts on every kind of handle, copied into handles made later;
// proxy credentials on requests only.
#include <gtest/gtest.h>

#include "internet_test_support.h"

namespace {

using namespace zyvo::testing;

// Writes options with InternetSetOption and reads them back through two helpers, so a test sees
// what a handle really holds. Timeouts go through QueryTimeout as a DWORD, credentials through
// QueryText as UTF-16 text. Handles are built from session to connection to request, and the order
// of setting and opening is what the timeout test checks. Neither test sends a request, so nothing
// has to listen on port 80.
DWORD QueryTimeout(HINTERNET handle, DWORD option) {
  DWORD value = 0;
  DWORD length = sizeof value;
  EXPECT_TRUE(InternetQueryOption(handle, option, &value, &length)) << GetLastError();
  return value;
}

// Asks twice: the call without a buffer must fail and leave the needed size in length, then the
// second call fills a buffer of that size. Sizes here are bytes, hence the division by
// sizeof(char16_t). The last resize keeps only what the second call reports.
std::u16string QueryText(HINTERNET handle, DWORD option) {
  DWORD length = 0;
  EXPECT_FALSE(InternetQueryOption(handle, option, nullptr, &length));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::u16string text(length / sizeof(char16_t), u'\0');
  EXPECT_TRUE(InternetQueryOption(handle, option, text.data(), &length)) << GetLastError();
  text.resize(length / sizeof(char16_t));
  return text;
}

TEST(InternetOptions, TimeoutsAreCopiedIntoHandlesMadeLater) {
  InternetHandle session = OpenSession();
  ASSERT_TRUE(session);
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                       INTERNET_OPTION_RECEIVE_TIMEOUT})
    EXPECT_EQ(QueryTimeout(session.get(), option), 30000u) << option;

  DWORD value = 1500;
  ASSERT_TRUE(InternetSetOption(session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &value, sizeof value));
  InternetHandle connection(
      InternetConnect(session.get(), u"127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
  ASSERT_TRUE(connection);
  // Set after the connection exists but before the request is opened, so the request must pick up
  // 1500 from the session by way of the connection and 2500 from the connection itself.
  value = 2500;
  ASSERT_TRUE(InternetSetOption(connection.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &value, sizeof value));
  InternetHandle request(HttpOpenRequest(connection.get(), nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0));
  ASSERT_TRUE(request);
  EXPECT_EQ(QueryTimeout(request.get(), INTERNET_OPTION_CONNECT_TIMEOUT), 1500u);
  EXPECT_EQ(QueryTimeout(request.get(), INTERNET_OPTION_RECEIVE_TIMEOUT), 2500u);
  EXPECT_EQ(QueryTimeout(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT), 30000u) << "parents keep theirs";

  // Zero brings back 30000, not the 1500 the request was opened with.
  value = 0;
  ASSERT_TRUE(InternetSetOption(request.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &value, sizeof value));
  EXPECT_EQ(QueryTimeout(request.get(), INTERNET_OPTION_CONNECT_TIMEOUT), 30000u) << "0 means the default";
  EXPECT_FALSE(InternetSetOption(request.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &value, 2));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_BAD_OPTION_LENGTH);
  EXPECT_FALSE(InternetSetOption(request.get(), 9999, &value, sizeof value));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_OPTION);
}

TEST(InternetOptions, ProxyCredentialsBelongToRequests) {
  InternetHandle session = OpenSession();
  InternetHandle connection(
      InternetConnect(session.get(), u"127.0.0.1", 80, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
  InternetHandle request(HttpOpenRequest(connection.get(), nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0));
  ASSERT_TRUE(request);
  char16_t user[] = u"alice";
  char16_t password[] = u"s3cr\u00e9t|x";
  ASSERT_TRUE(InternetSetOption(request.get(), INTERNET_OPTION_PROXY_USERNAME, user, 0));
  // The length given when setting counts characters: the password has 8, while its UTF-16 form
  // takes 16 bytes. The 0 given for the user name means the text runs to its terminator.
  ASSERT_TRUE(InternetSetOption(request.get(), INTERNET_OPTION_PROXY_PASSWORD, password, 8));
  EXPECT_EQ(QueryText(request.get(), INTERNET_OPTION_PROXY_USERNAME), u"alice");
  EXPECT_EQ(QueryText(request.get(), INTERNET_OPTION_PROXY_PASSWORD), u"s3cr\u00e9t|x");

  EXPECT_FALSE(InternetSetOption(session.get(), INTERNET_OPTION_PROXY_USERNAME, user, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
  EXPECT_FALSE(InternetSetOption(connection.get(), INTERNET_OPTION_PROXY_PASSWORD, password, 0));
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
}

}  // namespace
