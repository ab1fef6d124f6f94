#pragma once

#include <csignal>

namespace vornel::platform::posix {

// Every signal held back while it lives (the handlers of Signals among them),
// so that none runs between a call of the host and the count of what the
// call did: a handler that did the same work again from the count would do
// part of it twice. What came meanwhile is delivered at its end. It costs two
// system calls, so it is kept for calls that move whole blocks; both are
// async-signal-safe, so it serves inside a handler too.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace vornel::platform::posix
