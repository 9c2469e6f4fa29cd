// The master keys of the credential protector: 32 random bytes in a file of
// their own, in a folder of their own. Every read checks the folder and the
// file as opened (no symbolic link, the right owner, no forbidden mode bits),
// so a key planted or loosened by someone else is refused rather than used,
// and a refused key is never replaced.
#pragma once

#include <sys/types.h>

#include <array>
#include <string>

#include "zyvo/types.h"

namespace zyvo::components {

inline constexpr std::size_t kMasterKeySize = 32;

// Wiped when it goes.
class MasterKey {
 public:
  MasterKey() = default;
  ~MasterKey();
  MasterKey(const MasterKey&) = delete;
  MasterKey& operator=(const MasterKey&) = delete;

  unsigned char* data() { return bytes_.data(); }
  const unsigned char* data() const { return bytes_.data(); }

 private:
  std::array<unsigned char, kMasterKeySize> bytes_{};
};

// Where a key lives and what makes its folder or file unsafe.
struct KeyScope {
  std::string folder;
  std::string fileName;
  mode_t folderMode;     // given to a new folder
  mode_t fileMode;       // given to a new file
  mode_t forbiddenBits;  // group and other bits the folder and file must not have
  bool rootMayOwn;       // besides the caller, root may own the folder and file
};

// $XDG_DATA_HOME/zyvo/credential-protector/master.key, private to the user.
KeyScope UserKeyScope();
// $ZYVO_MACHINE_ROOT/credential-protector/machine.key, readable by every user.
KeyScope MachineKeyScope();

// The scope's key: S_OK, CREDPROT_E_NO_KEY when it has none yet,
// CREDPROT_E_UNSAFE_KEY, CREDPROT_E_KEY_UNREADABLE.
HRESULT LoadKey(const KeyScope& scope, MasterKey* key);
// The same, but a missing folder or file is made first (from the system's
// random source); two processes doing so at once end with the same key.
HRESULT LoadOrCreateKey(const KeyScope& scope, MasterKey* key);

}  // namespace zyvo::components
