/*
 * Generates two P-256 keys, a self-signed authority certificate and a server certificate signed by
 * that authority, then writes both certificates and the server key as PEM. A failed step throws,
 * the owning pointers free what exists so far, and MakeTestCertificates turns the exception into
 * false and a text. Keys and certificates are all made before the first write, so a failure in
 * making them leaves the folder untouched.
 */
#include "portal/test_certificates.h"

#include <openssl/bio.h>
#include <openssl/buffer.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <memory>

#include "portal/file_output.h"

namespace zyvo::portal {
namespace {

namespace fs = std::filesystem;

// One overload per OpenSSL type, so the pointer's type picks the matching free function.
struct OpenSslFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  void operator()(X509* cert) const { X509_free(cert); }
  void operator()(BIO* bio) const { BIO_free(bio); }
  void operator()(X509_EXTENSION* ext) const { X509_EXTENSION_free(ext); }
};
using Key = std::unique_ptr<EVP_PKEY, OpenSslFree>;
using Certificate = std::unique_ptr<X509, OpenSslFree>;

// Both offsets count from the present, so a certificate spans 365 days plus the backdated hour:
// 31,536,000 + 3,600 seconds.
constexpr long kValiditySeconds = 365L * 24 * 60 * 60;
constexpr long kBackdateSeconds = 60L * 60;  // tolerates a clock that is a little behind

// Thrown inside this file only; MakeTestCertificates turns it into `error`.
struct CertificateFailure {
  std::string what;
};

// Adds the earliest queued OpenSSL error, if there is one, to the step's name. The queue is then
// cleared so that a later failure does not report a leftover reason.
void Require(bool ok, const char* step) {
  if (ok) return;
  std::string what = std::string("cannot make the test certificates: ") + step;
  if (const unsigned long code = ERR_get_error(); code != 0) {
    char text[256];
    ERR_error_string_n(code, text, sizeof text);
    what += std::string(" (") + text + ")";
  }
  ERR_clear_error();
  throw CertificateFailure{what};
}

Key NewKey() {
  Key key(EVP_EC_gen("P-256"));
  Require(key != nullptr, "key generation");
  return key;
}

// The context lets the "hash" and "keyid" values reach the certificate's key and the issuer's
// identifier. X509_add_ext stores a copy, so ext is still freed here; -1 appends it after the
// others.
void AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  std::unique_ptr<X509_EXTENSION, OpenSslFree> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value));
  Require(ext != nullptr && X509_add_ext(cert, ext.get(), -1) == 1, "certificate extension");
}

// A certificate for `key` named `commonName`; issued by `issuer` signing with
// `issuerKey`, or self-signed when issuer is null.
Certificate NewCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey) {
  Certificate cert(X509_new());
  Require(cert != nullptr, "certificate");
  std::uint64_t serial = 0;
  Require(RAND_bytes(reinterpret_cast<unsigned char*>(&serial), sizeof serial) == 1, "serial number");
  serial &= 0x7fffffffffffffffULL;  // positive, as serial numbers must be
  // Versions count from zero: 2 means X.509 v3, which extensions need. The public key must be set
  // before the extensions, since the subject key identifier is a hash of it.
  Require(X509_set_version(cert.get(), 2) == 1 &&
              ASN1_INTEGER_set_uint64(X509_get_serialNumber(cert.get()), serial) == 1 &&
              X509_gmtime_adj(X509_getm_notBefore(cert.get()), -kBackdateSeconds) != nullptr &&
              X509_gmtime_adj(X509_getm_notAfter(cert.get()), kValiditySeconds) != nullptr &&
              X509_set_pubkey(cert.get(), key) == 1,
          "certificate fields");
  X509_NAME* subject = X509_get_subject_name(cert.get());
  Require(X509_NAME_add_entry_by_txt(subject, "O", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>("Mivora portal emulator"), -1, -1,
                                     0) == 1 &&
              X509_NAME_add_entry_by_txt(subject, "CN", MBSTRING_ASC,
                                         reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0) == 1,
          "certificate name");
  X509* signer = issuer ? issuer : cert.get();
  Require(X509_set_issuer_name(cert.get(), X509_get_subject_name(signer)) == 1, "issuer name");
  // This identifier must come first: a self-signed certificate is its own signer, so
  // "keyid:always" reads the one just added and fails without it.
  AddExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  AddExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
  if (issuer) {
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
    AddExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
  } else {
    // With pathlen:0 the authority can issue end certificates but no further authorities.
    AddExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    AddExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  }
  // Signing comes last because the signature covers every field and extension set above. X509_sign
  // returns the signature's length, hence the test for more than zero.
  Require(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signature");
  return cert;
}

template <typename WritePem>
std::string Pem(WritePem writePem) {
  std::unique_ptr<BIO, OpenSslFree> bio(BIO_new(BIO_s_mem()));
  Require(bio != nullptr && writePem(bio.get()) == 1, "PEM encoding");
  BUF_MEM* memory = nullptr;
  BIO_get_mem_ptr(bio.get(), &memory);
  // The memory belongs to the BIO, so it is copied, by its length, before the BIO is freed on
  // return.
  return std::string(memory->data, memory->length);
}

void Write(const fs::path& path, const std::string& content, fs::perms mode) {
  std::string error;
  if (!WriteWholeFile(path, content, error, mode)) throw CertificateFailure{error};
}

}  // namespace

bool MakeTestCertificates(const fs::path& folder, CertificateFiles& files, std::string& error) {
  try {
    const Key authorityKey = NewKey();
    const Certificate authority =
        NewCertificate(authorityKey.get(), "Mivora portal emulator test authority", nullptr, nullptr);
    const Key serverKey = NewKey();
    const Certificate server = NewCertificate(serverKey.get(), "127.0.0.1", authority.get(), authorityKey.get());

    constexpr fs::perms kPublic =
        fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    constexpr fs::perms kPrivate = fs::perms::owner_read | fs::perms::owner_write;
    // Set before the writes, so the paths count only when the result is true.
    files = {folder / "ca.pem", folder / "server-cert.pem", folder / "server-key.pem"};
    Write(files.authority, Pem([&](BIO* bio) { return PEM_write_bio_X509(bio, authority.get()); }), kPublic);
    Write(files.serverCertificate, Pem([&](BIO* bio) { return PEM_write_bio_X509(bio, server.get()); }), kPublic);
    // No cipher or passphrase is given: the key is stored unencrypted, which is why its mode
    // admits only the owner.
    Write(files.serverKey, Pem([&](BIO* bio) {
            return PEM_write_bio_PrivateKey(bio, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr);
          }),
          kPrivate);
    return true;
  } catch (const CertificateFailure& failure) {
    error = failure.what;
    return false;
  }
}

}  // namespace zyvo::portal
