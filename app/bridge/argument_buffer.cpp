/*
 * Encodes one call's arguments into a vector that the core allocates and resizes, then gives that
 * vector up. Numbers and texts end in raw(), while boolean() has a growth rule of its own. The
 * writes share written_, which stays at or below capacity_, and finished_, which ends both the
 * writing and this object's ownership.
 */
#include "bridge/argument_buffer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "bridge/bridge_error.h"
#include "folvane/bridge/utf8.h"

namespace folvane::app {
namespace {

constexpr std::int64_t kMaxLength = std::numeric_limits<std::int32_t>::max();
// A write of a whole document (at least 1 MiB) larger than doubling gives
// leaves 64 KiB of room: the small arguments after it then fit, instead of
// doubling, zero-filling and copying a buffer of that size.
constexpr std::int64_t kLargeWrite = 1024 * 1024;
constexpr std::int64_t kRoomAfterLargeWrite = 64 * 1024;

}  // namespace

ArgumentBuffer::ArgumentBuffer(decltype(&core_vec_new) vecNew, decltype(&core_vec_resize) vecResize)
    : vecResize_(vecResize), ptr_(vecNew(kInitialCapacity)) {}

ArgumentBuffer::~ArgumentBuffer() {
  if (!finished_) vecResize_(ptr_, capacity_, 0);
}

void ArgumentBuffer::checkOpen() const {
  if (finished_) throw BridgeError::state(QStringLiteral("Argumenten na het afsluiten van de oproep geschreven"));
}

void ArgumentBuffer::resize(std::int64_t newCapacity) {
  newCapacity = std::min(newCapacity, kMaxLength);
  ptr_ = vecResize_(ptr_, capacity_, static_cast<std::int32_t>(newCapacity));
  capacity_ = static_cast<std::int32_t>(newCapacity);
}

void ArgumentBuffer::raw(const void* bytes, std::size_t n) {
  checkOpen();
  // written_ never exceeds kMaxLength, so the difference is not negative; comparing before adding
  // keeps a huge n from overflowing the sum.
  if (n > static_cast<std::size_t>(kMaxLength - written_)) {
    throw BridgeError::state(QStringLiteral("Argumenten te groot voor de kern (%1 bytes extra)").arg(n));
  }
  const std::int64_t newEnd = std::int64_t{written_} + static_cast<std::int64_t>(n);
  // Reaching the capacity is enough to grow: 4 bytes written plus 4 more end at 8, so a capacity
  // of 8 becomes 16. With 20 more the end is 24, past 16, and the capacity becomes exactly 24.
  if (newEnd >= capacity_) {
    const std::int64_t doubled = 2 * std::int64_t{capacity_};
    if (newEnd <= doubled) {
      resize(doubled);
    } else {
      resize(static_cast<std::int64_t>(n) >= kLargeWrite ? newEnd + kRoomAfterLargeWrite : newEnd);
    }
  }
  if (n > 0) std::memcpy(ptr_ + written_, bytes, n);
  written_ = static_cast<std::int32_t>(newEnd);
}

void ArgumentBuffer::boolean(bool value) {
  checkOpen();
  // A bool may take the last byte: at 7 of 8 it is written without a resize.
  if (written_ == capacity_) {
    if (capacity_ == kMaxLength) throw BridgeError::state(QStringLiteral("Argumenten te groot voor de kern"));
    resize(2 * std::int64_t{capacity_});
  }
  ptr_[written_++] = value ? 1 : 0;
}

void ArgumentBuffer::count(std::size_t n) {
  if (n > static_cast<std::size_t>(kMaxLength)) {
    throw BridgeError::state(QStringLiteral("Lijst of tekst te lang voor de kern (%1)").arg(n));
  }
  scalar<std::int32_t>(static_cast<std::int32_t>(n));
}

void ArgumentBuffer::string(std::string_view utf8) {
  if (bridge::is_valid_utf8(utf8)) {
    count(utf8.size());
    raw(utf8.data(), utf8.size());
  } else {
    // The length goes ahead of the text, so it must count the repaired bytes, whose number may
    // differ.
    const std::string repaired = bridge::to_valid_utf8(utf8);
    count(repaired.size());
    raw(repaired.data(), repaired.size());
  }
}

ArgumentBuffer::Message ArgumentBuffer::finish() {
  if (finished_) throw BridgeError::state(QStringLiteral("Argumentbuffer twee keer afgesloten"));
  finished_ = true;
  return Message{ptr_, capacity_, written_};
}

}  // namespace folvane::app
