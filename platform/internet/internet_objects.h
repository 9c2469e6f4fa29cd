// What internet handles stand for: sessions, connections (requests are in
// http_request.h), with the options that children copy when they are made.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "internet/exchange.h"
#include "zyvo/internet.h"

namespace zyvo::internet {

struct Timeouts {
  static constexpr DWORD kDefaultMs = 30000;
  DWORD connectMs = kDefaultMs;
  DWORD sendMs = kDefaultMs;
  DWORD receiveMs = kDefaultMs;
};

class InternetObject {
 public:
  enum class Kind { Session, Connection, Request };
  InternetObject(Kind kind, Timeouts timeouts) : kind(kind), timeouts(timeouts) {}
  virtual ~InternetObject() = default;

  const Kind kind;
  Timeouts timeouts;
};

class Session : public InternetObject {
 public:
  static constexpr Kind kKind = Kind::Session;
  Session(std::string agent, bool direct) : InternetObject(kKind, {}), agent(std::move(agent)), direct(direct) {}

  // The proxy for a URL of this scheme and host: empty for a direct connection.
  std::string ProxyFor(const std::string& scheme, const std::string& host) const;
  // Credentials that a proxy accepted from an earlier request of the session.
  std::optional<ProxyCredentials> RememberedCredentials(const std::string& proxy) const;
  void RememberCredentials(const std::string& proxy, const ProxyCredentials& credentials);

  const std::string agent;  // UTF-8; empty: no User-Agent
  const bool direct;

 private:
  mutable std::mutex mutex_;  // requests of the session may run on several threads
  std::map<std::string, ProxyCredentials> remembered_;
};

struct Connection : public InternetObject {
  static constexpr Kind kKind = Kind::Connection;
  Connection(std::shared_ptr<Session> session, std::string host, INTERNET_PORT port)
      : InternetObject(kKind, session->timeouts), session(std::move(session)), host(std::move(host)),
        port(port) {}

  const std::shared_ptr<Session> session;
  const std::string host;  // UTF-8, an IPv6 address in brackets
  const INTERNET_PORT port;  // 0: the scheme's default
};

}  // namespace zyvo::internet
