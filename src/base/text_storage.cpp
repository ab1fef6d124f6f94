/*
 * Counts the bytes charged to one storage: charge adds them, and the Charge it returns takes them
 * off again when released.
 */
#include "base/text_storage.hpp"

#include <algorithm>

#include "base/runtime_error.hpp"

namespace vornel::base {

TextStorage::Charge& TextStorage::Charge::operator=(Charge&& other) noexcept {
  if (this != &other) {
    release();
    storage_ = other.storage_;
    bytes_ = other.bytes_;
    // The emptied source's destructor then gives nothing back a second time.
    other.storage_ = nullptr;
    other.bytes_ = 0;
  }
  return *this;
}

void TextStorage::Charge::release() {
  if (storage_) storage_->in_use_ -= bytes_;
  storage_ = nullptr;
  bytes_ = 0;
}

void TextStorage::set_up(std::size_t room) {
  if (room < kLeastRoom) raise_error(err::out_of_memory);
  capacity_ = std::min(room, kCapacity);
}

TextStorage::Charge TextStorage::charge(std::size_t length) {
  const std::size_t bytes = length + kOverhead;
  // The difference is unsigned, so set_up must not lower capacity_ below in_use_.
  if (bytes > capacity_ - in_use_) raise_error(err::out_of_string_space);
  in_use_ += bytes;
  return Charge(this, bytes);
}

}  // namespace vornel::base
