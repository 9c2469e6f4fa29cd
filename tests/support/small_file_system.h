// A small tmpfs mounted on a folder for the length of a test, so that a
// writer meets a full file system part way through. Mounting needs root and
// a system that permits it: ok() is false otherwise, and the test skips with
// SkipReason().
#pragma once

#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace zyvo::testing {

class SmallFileSystem {
 public:
  // size: tmpfs's size option ("64k"); the folder is made when missing and
  // the file system's root gets mode 0700, as the user's private folders.
  SmallFileSystem(std::filesystem::path folder, const std::string& size) : folder_(std::move(folder)) {
    std::filesystem::create_directories(folder_);
    mounted_ = geteuid() == 0 &&
               mount("tmpfs", folder_.c_str(), "tmpfs", 0, ("size=" + size + ",mode=0700").c_str()) == 0;
  }
  ~SmallFileSystem() { Unmount(); }
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool ok() const { return mounted_; }
  static const char* SkipReason() {
    return "a full file system is a small tmpfs mounted by the test, which needs root and a system that permits "
           "mount";
  }
  // Gives the folder back to the file system below, with what the writer left
  // on the small one gone.
  void Unmount() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    mounted_ = false;
  }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
};

}  // namespace zyvo::testing
