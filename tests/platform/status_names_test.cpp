/*
 * Checks that a status code is described as eight hex digits, followed by its name in parentheses
 * where one is known.
 */
#include <gtest/gtest.h>

#include "runtime/status_names.h"
#include "zyvo/internet.h"

namespace {

TEST(StatusNames, CodesComeWithTheirNames) {
  struct Case {
    HRESULT code;
    const char* text;
  };
  // Win32 errors are named bare or wrapped: 0x80070002 holds error 2 in its low 16 bits.
  const Case cases[] = {
      {S_OK, "0x00000000 (S_OK)"},
      {E_FAIL, "0x80004005 (E_FAIL)"},
      {REGDB_E_CLASSNOTREG, "0x80040154 (REGDB_E_CLASSNOTREG)"},
      {HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), "0x80070002 (ERROR_FILE_NOT_FOUND)"},
      {ERROR_MORE_DATA, "0x000000EA (ERROR_MORE_DATA)"},
      {HRESULT_FROM_WIN32(ERROR_INTERNET_CANNOT_CONNECT), "0x80072EFD (ERROR_INTERNET_CANNOT_CONNECT)"},
      {static_cast<HRESULT>(0x8123ABCDu), "0x8123ABCD"},
  };
  for (const Case& c : cases) EXPECT_EQ(zyvo::DescribeStatus(c.code), c.text);
}

}  // namespace
