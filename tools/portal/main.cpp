// mivora-portal: the portal emulator as a program, for the demo and for
// trying clients by hand.
//
//   mivora-portal [--root DIR] [--http-port N] [--https-port N] [--ready-file F]
//                 [--request-log F] [--upload-rate N] [--account NAME:PASSWORD]...
//                 [--imagery-token T | --imagery-token-file FILE]
//
// The token service knows the accounts given (repeat --account for more);
// without any, the demo account "demo" with the password "demo-password".
// The publishing services (publishing_service.h) keep those accounts' items
// while it runs; --upload-rate reads upload bodies at N bytes a second.
// The imagery adaptor accepts the imagery token given, or the first line of
// FILE; without either, "demo-imagery-token". A token on the command line is
// visible to every user of the machine in the process list; the file is not.
// The update site holds the sample updates of Corvel 10.0 and Lectum 10.0
// (update_site.h).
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
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "common/cli.h"
#include "portal/file_output.h"
#include "portal/imagery_service.h"
#include "portal/portal_emulator.h"
#include "portal/publishing_service.h"
#include "portal/token_service.h"
#include "portal/update_site.h"

namespace {

constexpr const char* kUsage =
    "usage: mivora-portal [--root DIR] [--http-port N] [--https-port N] [--ready-file F]\n"
    "                     [--request-log F] [--upload-rate N] [--account NAME:PASSWORD]...\n"
    "                     [--imagery-token T | --imagery-token-file FILE]\n";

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

// Bytes per second; 0 (no limit) when the option is absent.
std::uint64_t RateOption(const mivora::Args& args, const std::string& name) {
  const std::optional<std::string> text = args.Option(name);
  if (!text) return 0;
  std::size_t used = 0;
  unsigned long long rate = 0;
  try {
    rate = std::stoull(*text, &used);
  } catch (const std::exception&) {
  }
  if (text->empty() || used != text->size() || !std::isdigit(static_cast<unsigned char>(text->front())) || rate == 0)
    throw mivora::UsageError("--" + name + " needs a number of bytes per second");
  return rate;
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

// The imagery token the adaptor accepts: --imagery-token, the first line of
// --imagery-token-file, or the demo token.
std::string ImageryTokenOption(const mivora::Args& args) {
  const std::optional<std::string> given = args.Option("imagery-token");
  const std::optional<std::string> file = args.Option("imagery-token-file");
  if (given && file) throw mivora::UsageError("--imagery-token and --imagery-token-file exclude each other");
  std::string token = given.value_or(zyvo::portal::kDemoImageryToken);
  if (file) {
    std::ifstream in(*file);
    if (!in || !std::getline(in, token)) throw mivora::UsageError("--imagery-token-file cannot be read: " + *file);
    if (!token.empty() && token.back() == '\r') token.pop_back();
  }
  if (token.empty()) throw mivora::UsageError("the imagery token is empty");
  return token;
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
  std::uint64_t uploadRate = 0;
  std::string imageryToken;
  try {
    std::vector<std::string> words(argv + 1, argv + argc);
    accounts = TakeAccounts(words);
    const mivora::Args args(words,
                            {"root", "http-port", "https-port", "ready-file", "request-log", "upload-rate",
                             "imagery-token", "imagery-token-file"},
                            {});
    args.ExpectPositional(0, 0);
    options.root = args.Option("root").value_or("");
    options.httpPort = PortOption(args, "http-port");
    options.httpsPort = PortOption(args, "https-port");
    readyFile = args.Option("ready-file");
    options.requestLogFile = args.Option("request-log").value_or("");
    uploadRate = RateOption(args, "upload-rate");
    imageryToken = ImageryTokenOption(args);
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
  zyvo::portal::AddPublishingService(portal, zyvo::portal::AddTokenService(portal, accounts));
  zyvo::portal::AddImageryService(portal, imageryToken);
  portal.SetUploadRate(uploadRate);
  std::string error;
  if (!portal.Start(error)) {
    std::cerr << "mivora-portal: " << error << "\n";
    return mivora::kExitFailed;
  }
  zyvo::portal::AddSampleUpdateSite(portal);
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
