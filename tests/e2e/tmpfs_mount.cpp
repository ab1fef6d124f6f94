/*
 * One flag carries the mount's state: the constructor sets it, a successful unmount clears it, and
 * the destructor acts only while it is set.
 */
#include "e2e/tmpfs_mount.hpp"

#include <sys/mount.h>

#include <cerrno>

namespace vornel_e2e {

TmpfsMount::TmpfsMount(std::filesystem::path target, const std::string& options)
    : target_(std::move(target)) {
  mounted_ = ::mount("tmpfs", target_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
  if (!mounted_) error_ = errno;
}

TmpfsMount::~TmpfsMount() {
  // Detached when still busy, so that no mount outlives the test.
  if (mounted_ && unmount() != 0) ::umount2(target_.c_str(), MNT_DETACH);
}

int TmpfsMount::remount_read_only() {
  // A remount replaces the mount's flags, so nosuid and nodev are given again; left out, they
  // would be cleared.
  const unsigned long flags = MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV;
  return ::mount(nullptr, target_.c_str(), nullptr, flags, nullptr) == 0 ? 0 : errno;
}

int TmpfsMount::unmount() {
  if (!mounted_) return EINVAL;
  if (::umount2(target_.c_str(), 0) != 0) return errno;
  mounted_ = false;
  return 0;
}

}  // namespace vornel_e2e
