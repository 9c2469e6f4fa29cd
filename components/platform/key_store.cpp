#include "key_store.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/descriptor.h"
#include "folders/known_folders.h"
#include "zyvo/platform_components.h"

namespace zyvo::components {
namespace {

using files::Descriptor;
using files::WriteAll;

std::string Parent(const std::string& path) { return path.substr(0, path.find_last_of('/')); }

// What an open failure means: a symbolic link (or a non-folder where the
// folder should be) is unsafe, a missing entry is no key, the rest unreadable.
HRESULT OpenFailure(int error) {
  if (error == ELOOP || error == ENOTDIR) return CREDPROT_E_UNSAFE_KEY;
  if (error == ENOENT) return CREDPROT_E_NO_KEY;
  return CREDPROT_E_KEY_UNREADABLE;
}

bool SafeOwnerAndMode(const KeyScope& scope, const struct stat& info) {
  const bool owner = info.st_uid == geteuid() || (scope.rootMayOwn && info.st_uid == 0);
  return owner && (info.st_mode & scope.forbiddenBits) == 0;
}

HRESULT OpenFolder(const KeyScope& scope, int* fd) {
  *fd = open(scope.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (*fd < 0) return OpenFailure(errno);
  struct stat info{};
  if (fstat(*fd, &info) != 0) return CREDPROT_E_KEY_UNREADABLE;
  return SafeOwnerAndMode(scope, info) ? S_OK : CREDPROT_E_UNSAFE_KEY;
}

HRESULT ReadKeyFile(const KeyScope& scope, int folder, MasterKey* key) {
  const Descriptor file(openat(folder, scope.fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return OpenFailure(errno);
  struct stat info{};
  if (fstat(file.get(), &info) != 0) return CREDPROT_E_KEY_UNREADABLE;
  if (!S_ISREG(info.st_mode) || !SafeOwnerAndMode(scope, info)) return CREDPROT_E_UNSAFE_KEY;
  if (info.st_size != static_cast<off_t>(kMasterKeySize)) return CREDPROT_E_KEY_UNREADABLE;
  std::size_t done = 0;
  while (done < kMasterKeySize) {
    const ssize_t n = read(file.get(), key->data() + done, kMasterKeySize - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return CREDPROT_E_KEY_UNREADABLE;
    done += static_cast<std::size_t>(n);
  }
  return S_OK;
}

// Writes a new key under a temporary name and links it into place, so a
// reader never sees a partly written key and an existing key is never
// overwritten (a racing creator's key wins, and both then read it).
HRESULT CreateKeyFile(const KeyScope& scope, int folder) {
  unsigned char suffix[8];
  randombytes_buf(suffix, sizeof suffix);
  std::string temporary = "." + scope.fileName + ".";
  for (unsigned char c : suffix) temporary += static_cast<char>('a' + c % 26);
  const Descriptor file(
      openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, scope.fileMode));
  if (file.get() < 0) return CREDPROT_E_KEY_UNREADABLE;
  MasterKey fresh;
  randombytes_buf(fresh.data(), kMasterKeySize);
  const bool written = fchmod(file.get(), scope.fileMode) == 0 && WriteAll(file.get(), fresh.data(), kMasterKeySize) &&
                       fsync(file.get()) == 0;
  const bool linked = written && (linkat(folder, temporary.c_str(), folder, scope.fileName.c_str(), 0) == 0 ||
                                  errno == EEXIST);
  unlinkat(folder, temporary.c_str(), 0);
  return linked ? S_OK : CREDPROT_E_KEY_UNREADABLE;
}

// Makes the key folder when it is missing; an existing entry is left alone
// for OpenFolder to judge.
bool MakeFolder(const KeyScope& scope) {
  if (!folders::EnsureFolder(Parent(scope.folder), scope.folderMode)) return false;
  if (mkdir(scope.folder.c_str(), scope.folderMode) == 0) return chmod(scope.folder.c_str(), scope.folderMode) == 0;
  return errno == EEXIST;
}

}  // namespace

MasterKey::~MasterKey() { sodium_memzero(bytes_.data(), bytes_.size()); }

KeyScope UserKeyScope() {
  return {folders::UserData() + "/zyvo/credential-protector", "master.key", 0700, 0600, 0077, false};
}

KeyScope MachineKeyScope() {
  return {folders::MachineRoot() + "/credential-protector", "machine.key", 0755, 0644, 0022, true};
}

HRESULT LoadKey(const KeyScope& scope, MasterKey* key) {
  int fd = -1;
  const HRESULT opened = OpenFolder(scope, &fd);
  const Descriptor folder(fd);
  return FAILED(opened) ? opened : ReadKeyFile(scope, folder.get(), key);
}

HRESULT LoadOrCreateKey(const KeyScope& scope, MasterKey* key) {
  if (sodium_init() < 0) return CREDPROT_E_KEY_UNREADABLE;
  HRESULT hr = LoadKey(scope, key);
  if (hr != CREDPROT_E_NO_KEY) return hr;
  if (!MakeFolder(scope)) return CREDPROT_E_KEY_UNREADABLE;
  int fd = -1;
  hr = OpenFolder(scope, &fd);
  const Descriptor folder(fd);
  if (FAILED(hr)) return hr;
  hr = ReadKeyFile(scope, folder.get(), key);
  if (hr != CREDPROT_E_NO_KEY) return hr;
  hr = CreateKeyFile(scope, folder.get());
  return FAILED(hr) ? hr : ReadKeyFile(scope, folder.get(), key);
}

}  // namespace zyvo::components
