// The line buffer: one growable byte text, reused for every line, with
// 32-bit signed length and capacity. It grows by doubling and never
// shrinks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace checker {

// The capacity that doubling `capacity` (0 counting as 32) reaches first
// that holds `needed` bytes, capped at the largest 32-bit value; 0 when no
// 32-bit capacity holds `needed`.
std::int32_t grown_capacity(std::int32_t capacity, std::int64_t needed);

class LineBuffer {
 public:
  static constexpr std::int32_t kInitialCapacity = 256;

  enum class Failure { none, too_long, no_memory };

  LineBuffer() = default;
  ~LineBuffer();
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;

  // Makes the buffer with room for `capacity` bytes; false without memory.
  bool create(std::int32_t capacity = kInitialCapacity);

  void clear() { length_ = 0; }

  // Appends bytes, growing as needed. When the line would pass the 32-bit
  // length or memory runs out, nothing is appended, failure() tells which,
  // and false is returned.
  bool append(const char* data, std::size_t size);

  std::string_view view() const {
    return {data_, static_cast<std::size_t>(length_)};
  }
  std::int32_t length() const { return length_; }
  std::int32_t capacity() const { return capacity_; }
  Failure failure() const { return failure_; }

 private:
  bool grow(std::int64_t needed);

  char* data_ = nullptr;
  std::int32_t length_ = 0;
  std::int32_t capacity_ = 0;
  Failure failure_ = Failure::none;
};

}  // namespace checker
