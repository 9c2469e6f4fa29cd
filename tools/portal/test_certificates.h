// The HTTPS listener's credentials, made anew at each start: a certificate
// authority of its own, and a server certificate it issues for 127.0.0.1 and
// localhost. Nothing outside the emulator's root folder trusts them.
#pragma once

#include <filesystem>
#include <string>

namespace zyvo::portal {

struct CertificateFiles {
  std::filesystem::path authority;  // the authority's certificate (PEM), for clients to trust
  std::filesystem::path serverCertificate;  // PEM
  std::filesystem::path serverKey;          // PEM, mode 0600
};

// Makes the keys and certificates and writes them into `folder` as ca.pem,
// server-cert.pem and server-key.pem. The authority's private key is not
// kept. False, with the reason in `error`, on any failure.
bool MakeTestCertificates(const std::filesystem::path& folder, CertificateFiles& files, std::string& error);

}  // namespace zyvo::portal
