// mivora-portal: the portal emulator as a program, for the demo and for
// trying clients by hand.
//
//   mivora-portal [--root DIR] [--http-port N] [--https-port N] [--ready-file F]
//                 [--request-log F] [--account NAME:PASSWORD]...
//
// The token service knows the accounts given (repeat --account for more);
// without any, the demo account "demo" with the password "demo-password".
// The imagery adaptor accepts the imagery token "demo-imagery-token".
//
// Once both listeners listen it prints, and with --ready-file also writes to F
// (whole, at once), the lines
//   http=http://127.0.0.1:P
//   https=https://127.0.0.1:Q
//   ca=<the certificate authority file>
//   urilist=<the service address list file>
// and serves until SIGINT or SIGTERM, then exits with 0. With --request-log,
// each request it receives is also a line "METHOD TARGET" of F. Without
// --root it keeps its state in a folder of its own in TMPDIR, removed at
// exit. Exit 1: it could not start; exit 2: bad usage.
#include <csignal>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/cli.h"
#include "portal/file_output.h"
#include "portal/imagery_service.h"
#include "portal/portal_emulator.h"
#include "portal/token_service.h"

namespace {

constexpr const char* kUsage =
    "usage: mivora-portal [--root DIR] [--http-port N] [--https-port N] [--ready-file F]\n"
    "                     [--request-log F] [--account NAME:PASSWORD]...\n";

int PortOption(const mivora::Args& args, const std::string& name) {
  const std::optional<std::string> text = args.Option(name);
  if (!text) return 0;
  std::size_t used = 0;
  int port = -1;
  try {
    port = std::stoi(*text, &used);
  } catch (const std::exception&) {
  }
  if (used != text->size() || port < 0 || port > 65535) {
    throw mivora::UsageError("--" + name + " needs a port number from 0 to 65535");
  }
  return port;
}

// Removes every "--account NAME:PASSWORD" (or "--account=...") from words:
// the only option that may be repeated.
std::vector<zyvo::portal::PortalAccount> TakeAccounts(std::vector<std::string>& words) {
  std::vector<zyvo::portal::PortalAccount> accounts;
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::optional<std::string> value;
    if (words[i] == "--account") {
      if (i + 1 == words.size()) throw mivora::UsageError("--account needs NAME:PASSWORD");
      value = words[++i];
    } else if (words[i].starts_with("--account=")) {
      value = words[i].substr(10);
    } else {
      rest.push_back(words[i]);
      continue;
    }
    zyvo::portal::PortalAccount account;
    if (!zyvo::portal::ParseAccount(*value, account)) throw mivora::UsageError("--account needs NAME:PASSWORD");
    accounts.push_back(account);
  }
  words = rest;
  if (accounts.empty()) accounts.push_back(zyvo::portal::kDemoAccount);
  return accounts;
}

std::string ReadyLines(const zyvo::portal::PortalEmulator& portal) {
  return "http=" + portal.HttpUrl() + "\nhttps=" + portal.HttpsUrl() + "\nca=" + portal.CaFile().string() +
         "\nurilist=" + portal.ServiceListFile().string() + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  zyvo::portal::PortalOptions options;
  std::optional<std::string> readyFile;
  std::vector<zyvo::portal::PortalAccount> accounts;
  try {
    std::vector<std::string> words(argv + 1, argv + argc);
    accounts = TakeAccounts(words);
    const mivora::Args args(words, {"root", "http-port", "https-port", "ready-file", "request-log"}, {});
    args.ExpectPositional(0, 0);
    options.root = args.Option("root").value_or("");
    options.httpPort = PortOption(args, "http-port");
    options.httpsPort = PortOption(args, "https-port");
    readyFile = args.Option("ready-file");
    options.requestLogFile = args.Option("request-log").value_or("");
  } catch (const mivora::UsageError& e) {
    std::cerr << "mivora-portal: " << e.what() << "\n" << kUsage;
    return mivora::kExitUsage;
  }

  // The signals are taken by sigwait below; blocked before any thread starts,
  // so that every thread inherits the mask and none is killed by them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  zyvo::portal::PortalEmulator portal(options);
  zyvo::portal::AddTokenService(portal, accounts);
  zyvo::portal::AddImageryService(portal);
  std::string error;
  if (!portal.Start(error)) {
    std::cerr << "mivora-portal: " << error << "\n";
    return mivora::kExitFailed;
  }
  const std::string lines = ReadyLines(portal);
  std::cout << lines << std::flush;
  if (readyFile && !zyvo::portal::WriteFileAtomically(*readyFile, lines, error)) {
    std::cerr << "mivora-portal: " << error << "\n";
    return mivora::kExitFailed;
  }

  int signal = 0;
  sigwait(&stopSignals, &signal);
  portal.Stop();
  return mivora::kExitOk;
}
