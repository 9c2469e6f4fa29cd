// mivora signin, signout and token: the portal session of the token service.
#include <iostream>
#include <optional>
#include <string>

#include "MivoraFileHelperAdmin.h"
#include "commands.h"
#include "common/cli.h"
#include "library_objects.h"
#include "local_time.h"
#include "portal_credentials.h"

namespace mivora {
namespace {

HRESULT CreateSignOn(zyvo::ComPtr<INuboSignOn>& signOn) { return CreateLibraryObject(CLSID_NuboSignOn, &signOn); }

// The name the session belongs to (typed into the dialog or stored); empty
// when the service cannot tell.
std::string SignedInUser(INuboSignOn* signOn) {
  zyvo::ComPtr<INuboSignOnAdmin> admin;
  zyvo::Bstr user, password;
  // Compares with S_OK rather than testing for failure, so a success code such as S_FALSE also
  // counts as no known user.
  if (FAILED(zyvo::ComPtr<INuboSignOn>(signOn).As(&admin)) ||
      admin->GetSignedInUser(zyvoNuboTokenOptionNubo, user.InOut(), password.InOut()) != S_OK)
    return "";
  return user.Utf8();
}

// The message is the library's own text for the user: it names the user at
// most, never the password.
int ReportSignIn(HRESULT hr, const zyvo::Bstr& message, const std::string& user, LONG expiration) {
  // S_FALSE is a success code, so FAILED does not catch it. Without this test a cancelled sign-in
  // would be printed as a completed one.
  if (hr == S_FALSE) {
    std::cerr << "mivora: sign-in cancelled\n";
    return kExitCancelled;
  }
  if (FAILED(hr)) {
    if (!message.Empty()) std::cerr << "mivora: " << message.Utf8() << "\n";
    return ReportFailure("signing in", hr);
  }
  std::cout << "signed in" << (user.empty() ? "" : " as " + user) << " until " << LocalTime(expiration) << "\n";
  return kExitOk;
}

// A later command knows only what the registry kept, and a fresh token
// service reads just that back. The token service keeps the session (and the
// automatic sign-in asked for) without reporting a failure, for instance when
// the credential protector cannot use its key; the user hears of it here.
void ReportWhatWasNotKept(const std::optional<std::string>& automaticUser) {
  zyvo::ComPtr<INuboSignOn> fresh;
  if (FAILED(CreateSignOn(fresh))) return;
  zyvo::Bstr token, referer;
  LONG expiration = 0;
  // Asks the new object, not the one that signed in, because that one could answer from its own
  // memory and hide that nothing was kept.
  if (fresh->GetCurrentToken(zyvoNuboTokenOptionNubo, token.InOut(), referer.InOut(), &expiration) != S_OK)
    std::cerr << "mivora: signed in, but the sign-in could not be remembered for later commands\n";
  // No name means that automatic sign-in was not asked for, so only the session itself is checked.
  if (!automaticUser) return;
  zyvo::ComPtr<INuboSignOnAdmin> admin;
  zyvo::Bstr user, password;
  VARIANT_BOOL rememberName = VARIANT_FALSE, rememberPassword = VARIANT_FALSE, automatic = VARIANT_FALSE;
  // Counts as stored only if the entry can be read, automatic sign-in and the remembered password
  // are both on, and the name is the one just used. An older entry of another user thus does not
  // pass for this one.
  const bool stored =
      SUCCEEDED(fresh.As(&admin)) &&
      admin->GetStoredSignIn(zyvoNuboTokenOptionNubo, user.InOut(), password.InOut(), &rememberName,
                             &rememberPassword, &automatic) == S_OK &&
      automatic == VARIANT_TRUE && rememberPassword == VARIANT_TRUE && user.Utf8() == *automaticUser;
  if (!stored) std::cerr << "mivora: the automatic sign-in could not be stored\n";
}

// Has two ways in: without given credentials the token service finds a session by itself, with
// them it signs in as that user. Both end in the same report and the same check of what was kept.
int RunSignIn(const std::vector<std::string>& words) {
  const Args args(words, {"user"}, {"password-stdin", "remember"});
  args.ExpectPositional(0, 0);
  // Without --user there are no typed credentials that --remember could store.
  if (args.Flag("remember") && !args.Option("user")) throw UsageError("--remember needs --user");
  const PortalCredentials credentials = ReadCredentials(args);

  zyvo::ComPtr<INuboSignOn> signOn;
  HRESULT hr = CreateSignOn(signOn);
  if (FAILED(hr)) return ReportFailure("creating the token service", hr);
  zyvo::Bstr token, referer, message;
  LONG expiration = 0;
  if (!credentials.given) {
    hr = signOn->GetToken(0, zyvoNuboTokenOptionNubo, token.InOut(), referer.InOut(), &expiration, message.InOut());
    // The exit code is settled before the check that follows, so a session that could not be
    // remembered brings a warning but still counts as signed in.
    const int exitCode = ReportSignIn(hr, message, SUCCEEDED(hr) ? SignedInUser(signOn.Get()) : "", expiration);
    // S_OK exactly: after a cancelled sign-in there is no new session to look for.
    if (hr == S_OK) ReportWhatWasNotKept(std::nullopt);
    return exitCode;
  }
  const zyvo::Bstr user(credentials.user), password(credentials.password);
  hr = signOn->GetTokenWithCredentials(0, zyvoNuboTokenOptionNubo, user.Get(), password.Get(),
                                       token.InOut(), referer.InOut(), &expiration, message.InOut());
  // When the sign-in call fails, nothing is stored, so a refused password does not replace a
  // stored one.
  if (SUCCEEDED(hr) && args.Flag("remember")) {
    zyvo::ComPtr<INuboSignOnAdmin> admin;
    // The outcome of storing is not looked at here; ReportWhatWasNotKept reads the entry back and
    // tells the user if it is missing.
    if (SUCCEEDED(signOn.As(&admin)))
      admin->SetStoredSignIn(zyvoNuboTokenOptionNubo, user.Get(), password.Get(), VARIANT_TRUE, VARIANT_TRUE,
                             VARIANT_TRUE);
  }
  const int exitCode = ReportSignIn(hr, message, credentials.user, expiration);
  if (hr == S_OK)
    ReportWhatWasNotKept(args.Flag("remember") ? std::optional<std::string>(credentials.user) : std::nullopt);
  return exitCode;
}

int RunSignOut(const std::vector<std::string>& words) {
  const Args args(words, {}, {});
  args.ExpectPositional(0, 0);
  zyvo::ComPtr<INuboSignOn> signOn;
  HRESULT hr = CreateSignOn(signOn);
  if (FAILED(hr)) return ReportFailure("creating the token service", hr);
  hr = signOn->SignOut(zyvoNuboTokenOptionNubo);
  if (FAILED(hr)) return ReportFailure("signing out", hr);
  std::cout << "signed out\n";
  return kExitOk;
}

// Only reports: it asks for the current token and never calls GetToken, so it opens no sign-in
// dialog.
int RunToken(const std::vector<std::string>& words) {
  const Args args(words, {}, {"show"});
  args.ExpectPositional(0, 0);
  zyvo::ComPtr<INuboSignOn> signOn;
  HRESULT hr = CreateSignOn(signOn);
  if (FAILED(hr)) return ReportFailure("creating the token service", hr);
  zyvo::ComPtr<INuboSignOnAdmin> admin;
  hr = signOn.As(&admin);
  if (FAILED(hr)) return ReportFailure("asking for the session", hr);
  zyvo::Bstr token, referer, user, password;
  LONG expiration = 0;
  // Both answers must be S_OK, as a token without its user, or the reverse, is treated as not
  // signed in. GetSignedInUser hands out the password too, but it is not printed.
  if (signOn->GetCurrentToken(zyvoNuboTokenOptionNubo, token.InOut(), referer.InOut(), &expiration) != S_OK ||
      admin->GetSignedInUser(zyvoNuboTokenOptionNubo, user.InOut(), password.InOut()) != S_OK) {
    std::cerr << "mivora: not signed in\n";
    return kExitFailed;
  }
  std::cout << "user     " << user.Utf8() << "\nexpires  " << LocalTime(expiration) << "\n";
  // The token gives access to the session, so it reaches the output only on request.
  if (args.Flag("show")) std::cout << "token    " << token.Utf8() << "\nreferer  " << referer.Utf8() << "\n";
  return kExitOk;
}

}  // namespace

const Command kSignInCommand = {
    "signin",
    "usage: mivora signin [--user U --password-stdin [--remember]]\n"
    "  Signs in to the portal. With --user the password is read from standard input (without echo\n"
    "  on a terminal; never from the command line); --remember stores name and password for\n"
    "  automatic sign-in. Without --user: the cached session, the stored automatic sign-in, or\n"
    "  the sign-in dialog where one can be shown.\n",
    "sign in to the portal", RunSignIn};

const Command kSignOutCommand = {"signout",
                                 "usage: mivora signout\n  Ends the portal session and automatic sign-in.\n",
                                 "sign out of the portal", RunSignOut};

const Command kTokenCommand = {"token",
                               "usage: mivora token [--show]\n"
                               "  The signed-in user and the session's expiry in local time, from the cache\n"
                               "  (no network); --show also prints the token and its referer.\n",
                               "show the portal session", RunToken};

}  // namespace mivora
