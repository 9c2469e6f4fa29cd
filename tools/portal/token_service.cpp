/*
 * Issues random tokens to known accounts and serves protected files to requests that carry a valid
 * one. The POST handler passes the form to Answer, which records each token with its expiry, user
 * and optional referer; the GET handler asks UserOf before it opens a file. Both handlers and the
 * returned TokenCheck share one TokenStore, whose mutex covers the token map and the random
 * generator because cpp-httplib handles requests on several threads.
 */
#include "portal/token_service.h"

#include <httplib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <random>

namespace zyvo::portal {
namespace {

constexpr long long kDefaultMinutes = 60;

long long NowMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Turns "a%2Bb+c" into "a+b c". A percent sign without two hex digits after it is kept as it
// stands, so "5%" remains "5%".
std::string FormDecode(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      decoded += ' ';
    } else if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

// Splits at "&" and at the first "=" before decoding, so an encoded %26 or a later "=" stays
// inside the value: "a=b=c" gives a the value "b=c". Pairs without "=" are dropped, and the last
// of several equal names wins.
std::map<std::string, std::string> ParseForm(std::string_view body) {
  std::map<std::string, std::string> fields;
  while (!body.empty()) {
    const std::size_t end = body.find('&');
    const std::string_view pair = body.substr(0, end);
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos) fields[FormDecode(pair.substr(0, equals))] = FormDecode(pair.substr(equals + 1));
    if (end == std::string_view::npos) break;
    body.remove_prefix(end + 1);
  }
  return fields;
}

// The details go into the JSON unescaped, so they must hold no quotes or backslashes; the callers
// pass fixed sentences.
std::string ErrorReply(const std::string& details) {
  return "{\"error\":{\"code\":400,\"message\":\"Unable to generate token.\",\"details\":[\"" + details + "\"]}}";
}

struct IssuedToken {
  long long expiresMs;
  std::string referer;  // empty: not bound
  std::string user;
};

class TokenStore final : public TokenCheck {
 public:
  explicit TokenStore(std::vector<PortalAccount> accounts) : accounts_(std::move(accounts)) {}

  std::string Answer(const std::string& body) {
    std::map<std::string, std::string> form = ParseForm(body);
    // Presence is tested with count, so an empty password passes here and is left to the account
    // comparison.
    if (!form.count("username") || !form.count("password")) return ErrorReply("Username and password required.");
    bool known = false;
    for (const PortalAccount& account : accounts_)
      known = known || (account.userName == form["username"] && account.password == form["password"]);
    if (!known) return ErrorReply("Invalid username or password.");
    long long minutes = kDefaultMinutes;
    if (form.count("expiration")) {
      try {
        minutes = std::stoll(form["expiration"]);
      } catch (const std::exception&) {
        return ErrorReply("Invalid expiration.");
      }
    }
    const bool boundToReferer = form["client"] == "referer";
    if (boundToReferer && form["referer"].empty()) return ErrorReply("Referer required.");

    std::lock_guard<std::mutex> lock(mutex_);
    std::string token;
    static constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // The sizeof includes the terminating zero, so subtracting 1 keeps the index within 0 to 61.
    // Letters and digits need no escaping in the JSON reply or in a query.
    for (int i = 0; i < 48; ++i) token += kAlphabet[random_() % (sizeof kAlphabet - 1)];
    // The default of 60 minutes adds 3,600,000 ms. With 0 the token is expired from the start, as
    // UserOf rejects it from the expiry millisecond onward.
    const long long expiresMs = NowMilliseconds() + minutes * 60000;
    tokens_[token] = IssuedToken{expiresMs, boundToReferer ? form["referer"] : "", form["username"]};
    return "{\"token\":\"" + token + "\",\"expires\":" + std::to_string(expiresMs) + ",\"ssl\":true}";
  }

  std::optional<std::string> UserOf(const std::string& token, const std::string& referer) const override {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto issued = tokens_.find(token);
    // A request without a Referer header arrives here with an empty string, which cannot match a
    // bound token.
    if (issued == tokens_.end() || NowMilliseconds() >= issued->second.expiresMs ||
        (!issued->second.referer.empty() && issued->second.referer != referer))
      return std::nullopt;
    return issued->second.user;
  }

 private:
  // Constant after construction, so Answer reads it before taking the lock.
  const std::vector<PortalAccount> accounts_;
  mutable std::mutex mutex_;
  std::mt19937_64 random_{std::random_device{}()};
  std::map<std::string, IssuedToken> tokens_;
};

}  // namespace

bool ParseAccount(const std::string& text, PortalAccount& account) {
  // Splits at the first colon: "demo:a:b" gives the name "demo" and the password "a:b", and
  // "demo:" an empty password. On failure the account is left unchanged.
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  account = PortalAccount{text.substr(0, colon), text.substr(colon + 1)};
  return true;
}

std::shared_ptr<const TokenCheck> AddTokenService(PortalEmulator& portal, std::vector<PortalAccount> accounts) {
  // The handlers hold the store by shared_ptr, so it lives on even if the caller drops the
  // returned check.
  const auto store = std::make_shared<TokenStore>(std::move(accounts));
  portal.AddService("POST", "/sharing/generateToken", [store](const httplib::Request& req, httplib::Response& res) {
    // The HTTP status is not set here even for a refusal: the code 400 appears only inside the
    // JSON.
    res.set_content(store->Answer(req.body), "application/json");
  });
  // The site folder is known once the emulator has started, which may be
  // after this call: it is looked up for each request.
  PortalEmulator* const emulator = &portal;
  portal.AddService("GET", "/protected/(.+)", [store, emulator](const httplib::Request& req, httplib::Response& res) {
    const std::string token = req.has_param("token") ? req.get_param_value("token") : "";
    if (!store->UserOf(token, req.get_header_value("Referer"))) {
      res.status = 403;
      res.set_content("{\"error\":{\"code\":403,\"message\":\"You do not have permissions to access this resource or "
                      "perform this operation.\"}}",
                      "application/json");
      return;
    }
    const std::string relative = req.matches[1];
    std::ifstream in;
    if (relative.find("..") == std::string::npos)
      in.open(emulator->SiteFolder() / "protected" / relative, std::ios::binary);
    if (!in) {
      res.status = 404;
      res.set_content("not found", "text/plain");
      return;
    }
    res.set_content(std::string(std::istreambuf_iterator<char>(in), {}), "application/octet-stream");
  });
  return store;
}

}  // namespace zyvo::portal
