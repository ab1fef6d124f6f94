#include "platform/posix/input_read_ahead.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/posix/pipes.hpp"
#include "platform/posix/signals_held.hpp"

namespace vornel::platform::posix {

static_assert(std::atomic<off_t>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);

namespace {

// tee(2)'s flag that it returns at once when it would wait.
#ifdef __linux__
constexpr unsigned kTeeNonblocking = SPLICE_F_NONBLOCK;
#else
constexpr unsigned kTeeNonblocking = 0;
#endif

}  // namespace

InputReadAhead::~InputReadAhead() {
  give_back();
  for (int fd : look_) {
    if (fd >= 0) ::close(fd);
  }
}

// A pipe is looked into only where tee works on it: tried once, on nothing,
// which returns at once.
InputReadAhead::Kind InputReadAhead::find_kind() {
  kind_ = Kind::none;
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return kind_;
  if (S_ISREG(st.st_mode)) {
    kind_ = Kind::file;
  } else if (S_ISFIFO(st.st_mode)) {
    kind_ = Kind::pipe_by_bytes;
    if (calls_.tee && open_pipe(look_, false) == 0) {
      if (calls_.tee(fd_, look_[1], 0, kTeeNonblocking) >= 0) {
        kind_ = Kind::pipe;
      } else {
        ::close(look_[0]);
        ::close(look_[1]);
        look_[0] = look_[1] = -1;
      }
    }
  }
  return kind_;
}

void InputReadAhead::forget() {
  if (kind() == Kind::file) end_ = begin_;
}

ssize_t InputReadAhead::read(std::span<std::uint8_t> into) {
  if (kind() == Kind::pipe_by_bytes)
    return calls_.read(fd_, into.data(), std::min<std::size_t>(into.size(), 1));
  if (begin_ == end_) {
    const ssize_t n = kind() == Kind::file ? fill_from_file() : fill_from_pipe();
    if (n <= 0) return n;
    begin_ = 0;
    end_ = static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(hand_out(into));
}

ssize_t InputReadAhead::fill_from_file() {
  off_t at = used_;
  if (at < 0) {
    at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0) return -1;
    used_ = at;
  }
  return ::pread(fd_, bytes_, kSize, at);
}

// The bytes handed out leave the pipe first, then what it holds is copied
// (waiting for something when it holds nothing) and read from our own pipe.
ssize_t InputReadAhead::fill_from_pipe() {
  take_handed_out();
  if (handed_ != 0) return -1;
  const ssize_t n = calls_.tee(fd_, look_[1], kSize, 0);
  if (n <= 0) return n;
  std::size_t got = 0;
  while (got < static_cast<std::size_t>(n)) {
    const ssize_t r = ::read(look_[0], bytes_ + got, static_cast<std::size_t>(n) - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return -1;
    got += static_cast<std::size_t>(r);
  }
  return n;
}

// Takes out of the pipe the bytes that were handed out; they are there, so
// this never waits. The signals are held from each read to its count, so a
// handler that gives back what is left never takes a byte again.
void InputReadAhead::take_handed_out() {
  if (handed_ == 0) return;
  const SignalsHeld held;
  for (std::size_t left = handed_; left > 0; left = handed_) {
    const ssize_t n = ::read(fd_, scrap_, std::min(left, sizeof scrap_));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    handed_ -= static_cast<std::size_t>(n);
  }
}

void InputReadAhead::give_back() {
  const int saved_errno = errno;
  if (kind_ == Kind::pipe) take_handed_out();
  const off_t at = used_;
  if (kind_ == Kind::file && at >= 0 && at != given_back_) {
    ::lseek(fd_, at, SEEK_SET);
    given_back_ = at;
  }
  errno = saved_errno;
}

}  // namespace vornel::platform::posix
