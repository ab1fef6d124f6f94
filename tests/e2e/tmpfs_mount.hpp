#pragma once

// A tmpfs mounted over a directory for the life of the object, so that a test can give the
// program a small, full or read-only disk and leave none behind whatever happens.

#include <filesystem>
#include <string>

namespace vornel_e2e {

class TmpfsMount {
 public:
  // Mounts with the given mount options, such as "size=16k"; error() tells how it went.
  TmpfsMount(std::filesystem::path target, const std::string& options);
  ~TmpfsMount();
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  // 0 when the mount was made, otherwise its errno.
  int error() const { return error_; }
  // 0, or the errno of the failure.
  int remount_read_only();
  // 0, or the errno of the failure: EBUSY while a file of it is still held.
  int unmount();

 private:
  std::filesystem::path target_;
  int error_ = 0;
  bool mounted_ = false;
};

}  // namespace vornel_e2e
