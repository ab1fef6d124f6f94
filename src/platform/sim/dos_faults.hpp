#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "platform/dos.hpp"

namespace vornel::platform::sim {

// The file services of the sim DOS that a test can make fail. A write of zero
// bytes is a cut, not a write. The setting of a handle's device information
// (44h, subfunction 01h) is made only for a handle that is not a standard
// one; a disk reset answers nothing, so a refusal of it goes unseen.
enum class DosCall : std::uint8_t {
  open,
  create,
  read,
  write,
  close,
  cut,
  set_device_information,
  disk_reset
};

// How one call goes wrong, in place of what the disk would have done.
class Fault {
 public:
  // The call fails with the DOS error; the extended error is then `extended`,
  // or the error itself when none is given.
  struct Refusal {
    std::uint16_t error;
    std::uint16_t extended;
  };
  // The write reports this many bytes written and no error.
  struct ShortWrite {
    std::uint16_t written;
  };
  // DOS records the extended error and calls the critical-error handler with
  // the condition. A handler that returns leaves the call failed with "access
  // denied".
  struct Critical {
    CriticalCondition condition;
    std::uint16_t extended;
  };
  // The action runs first; if it returns, the call goes on as usual.
  struct Action {
    std::function<void()> run;
  };
  using Kind = std::variant<Refusal, ShortWrite, Critical, Action>;

  static Fault refusal(std::uint16_t error, std::optional<std::uint16_t> extended = {}) {
    return Fault(Refusal{error, extended.value_or(error)});
  }
  static Fault short_write(std::uint16_t written) { return Fault(ShortWrite{written}); }
  // Without a given extended error, the one DOS gives a critical condition:
  // 13h plus its code.
  static Fault critical(CriticalCondition condition, std::optional<std::uint16_t> extended = {}) {
    return Fault(Critical{condition, extended.value_or(0x13 + condition.code)});
  }
  static Fault action(std::function<void()> run) { return Fault(Action{std::move(run)}); }

  const Kind& kind() const { return kind_; }

 private:
  explicit Fault(Kind kind) : kind_(std::move(kind)) {}
  Kind kind_;
};

// One request of the file services, as the sim DOS received it.
struct DosRequest {
  DosCall call;
  std::size_t bytes_asked;  // read and write: the bytes asked for; 0 otherwise
  bool operator==(const DosRequest&) const = default;
};

// The faults planned for the coming file requests of the sim DOS (the
// standard handles are never counted nor failed), and the record of the
// requests made.
class DosFaults {
 public:
  // The next request of the kind fails with the DOS error (and extended error).
  DosFaults& fail_next(DosCall call, std::uint16_t error,
                       std::optional<std::uint16_t> extended = {}) {
    return on_call(call, 1, Fault::refusal(error, extended));
  }
  DosFaults& fail_next(DosCall call, Fault fault) { return on_call(call, 1, std::move(fault)); }
  // The n-th request of the kind from now (1: the next) meets the fault; a
  // later plan for the same request replaces an earlier one.
  DosFaults& on_call(DosCall call, int n, Fault fault);

  std::size_t requests(DosCall call) const { return requests_[index(call)]; }
  std::size_t bytes_asked(DosCall call) const { return bytes_asked_[index(call)]; }
  const std::vector<DosRequest>& history() const { return history_; }

  // For the sim DOS: records a request and hands over the fault planned for
  // it, if any.
  std::optional<Fault> take(DosCall call, std::size_t bytes_asked);

 private:
  static constexpr std::size_t kCalls = 8;
  static std::size_t index(DosCall call) { return static_cast<std::size_t>(call); }

  std::array<std::size_t, kCalls> requests_{};
  std::array<std::size_t, kCalls> bytes_asked_{};
  std::vector<DosRequest> history_;
  // By kind and the number of the request of that kind, counted from 1.
  std::map<std::pair<DosCall, std::size_t>, Fault> planned_;
};

}  // namespace vornel::platform::sim
