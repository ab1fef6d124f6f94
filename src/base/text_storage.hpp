#pragma once

#include <cstddef>

namespace vornel::base {

// The one storage that every text of the system is charged to. A text costs
// its length plus the two bytes that tie it to its owner; when the storage
// cannot take a text, error 14 "Out of string space" is raised. A charge is
// released when its text goes.
class TextStorage {
 public:
  static constexpr std::size_t kCapacity = 61120;
  static constexpr std::size_t kOverhead = 2;
  // The least room the storage can be set up in: one whole line of the line
  // editor, 255 characters, with its tie.
  static constexpr std::size_t kLeastRoom = 255 + kOverhead;

  class Charge {
   public:
    Charge() = default;
    Charge(Charge&& other) noexcept { *this = static_cast<Charge&&>(other); }
    Charge& operator=(Charge&& other) noexcept;
    Charge(const Charge&) = delete;
    Charge& operator=(const Charge&) = delete;
    ~Charge() { release(); }

   private:
    friend class TextStorage;
    Charge(TextStorage* storage, std::size_t bytes) : storage_(storage), bytes_(bytes) {}
    void release();

    TextStorage* storage_ = nullptr;
    std::size_t bytes_ = 0;
  };

  explicit TextStorage(std::size_t capacity = kCapacity) : capacity_(capacity) {}
  TextStorage(const TextStorage&) = delete;
  TextStorage& operator=(const TextStorage&) = delete;

  // Start-up: the storage takes the room it is given, at most kCapacity;
  // error 7 "Out of memory" when the room is too small to set it up.
  void set_up(std::size_t room);
  // Charges a text of the given length.
  Charge charge(std::size_t length);
  std::size_t in_use() const { return in_use_; }

 private:
  std::size_t capacity_;
  std::size_t in_use_ = 0;
};

}  // namespace vornel::base
