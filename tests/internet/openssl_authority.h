// A certificate authority made with the openssl program in a folder of the
// test's own, and server certificates it issues for whatever names a test
// asks for, so that a client trusting the authority meets a certificate that
// verifies but names another host.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "run_program.h"

namespace zyvo::testing {

class OpensslAuthority {
 public:
  struct Issued {
    std::filesystem::path certificate, key;
  };

  // Makes the authority's key and certificate; ok() says whether openssl could.
  explicit OpensslAuthority(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    std::ofstream(Config()) << "[req]\ndistinguished_name = dn\n[dn]\n";
    const ProgramResult made = Openssl({"-keyout", Path("ca.key"), "-out", CertificateFile().string(), "-subj",
                                        "/CN=Fault Test Authority", "-addext", "basicConstraints=critical,CA:TRUE",
                                        "-addext", "keyUsage=critical,keyCertSign"});
    ok_ = made.exitCode == 0;
    error_ = made.output;
  }

  bool ok() const { return ok_; }
  const std::string& error() const { return error_; }
  // The authority's certificate (PEM), for SSL_CERT_FILE.
  std::filesystem::path CertificateFile() const { return folder_ / "ca.pem"; }

  // A server certificate whose only names are `subjectAltName` (for example
  // "DNS:wrong.example" or "IP:127.0.0.1"), issued under `name`. Empty paths
  // when openssl fails.
  Issued Issue(const std::string& name, const std::string& subjectAltName) {
    const Issued issued{folder_ / (name + "-cert.pem"), folder_ / (name + "-key.pem")};
    const ProgramResult made = Openssl({"-CA", CertificateFile().string(), "-CAkey", Path("ca.key"), "-keyout",
                                        issued.key.string(), "-out", issued.certificate.string(), "-subj",
                                        "/CN=" + name, "-addext", "subjectAltName=" + subjectAltName, "-addext",
                                        "basicConstraints=critical,CA:FALSE", "-addext",
                                        "extendedKeyUsage=serverAuth"});
    if (made.exitCode != 0) {
      error_ = made.output;
      return {};
    }
    return issued;
  }

 private:
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  std::string Config() const { return Path("req.cnf"); }
  ProgramResult Openssl(std::vector<std::string> words) const {
    std::vector<std::string> all = {"req",    "-config", Config(), "-x509", "-newkey", "ec",
                                    "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-days", "2"};
    all.insert(all.end(), words.begin(), words.end());
    return RunProgram("openssl", all);
  }

  std::filesystem::path folder_;
  bool ok_ = false;
  std::string error_;
};

}  // namespace zyvo::testing
