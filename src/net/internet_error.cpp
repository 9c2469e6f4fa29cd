/*
 * Builds one message box text from the thread's last system error and the internet library's last
 * response text, naming the step that failed. Callers get nothing back, so they go on the same way
 * whether or not the box was shown.
 */
#include "net/internet_error.h"

#include <cstdio>
#include <string>

#include "registry/reg_key.h"
#include "runtime/utf.h"
#include "ui/message_box.h"
#include "zyvo/internet.h"

namespace mivora::net {
namespace {

constexpr DWORD kTextLimit = 2096;

bool ErrorMessagesWanted() {
  const zyvo::RegKey key = zyvo::RegKey::Create(HKEY_CURRENT_USER, u"SOFTWARE\\ZYVO\\Mivora Online", KEY_READ);
  const std::optional<DWORD> show = key ? key.ReadDword(u"Show Error Messages") : std::nullopt;
  // A missing key or value counts as no; only exactly 1 turns the box on.
  return show && *show == 1;
}

}  // namespace

void ReportInternetError(const std::u16string& failedStep) {
  // Taken first, because the calls below can overwrite the thread's last error.
  const DWORD systemError = GetLastError();
  char16_t systemText[kTextLimit] = {};
  // An error number without system text leaves the zeroed buffer empty, so the box still shows the
  // number.
  FormatMessage(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, systemError, 0, systemText,
                kTextLimit, nullptr);
  DWORD responseError = 0, responseLength = kTextLimit;
  char16_t responseText[kTextLimit] = {};
  InternetGetLastResponseInfo(&responseError, responseText, &responseLength);

  const std::u16string text = u"Error while " + failedStep + u"\nOperating System Error : # " +
                              zyvo::Utf8ToUtf16(std::to_string(systemError)) + u", " + systemText +
                              u" \nInternetLastReponseInfo : # " + zyvo::Utf8ToUtf16(std::to_string(responseError)) +
                              u", " + responseText;
  if (!ErrorMessagesWanted()) return;
  zyvo::ui::MessageBeep(zyvo::ui::MB_ICONHAND);
  zyvo::ui::MessageBox(nullptr, text, u"Internet Error", zyvo::ui::MB_ICONSTOP | zyvo::ui::MB_OK);
}

}  // namespace mivora::net
