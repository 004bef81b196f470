/*
 * Holds one line's bytes in a malloc block whose length and capacity fit in 32 bits. When append
 * has to grow the block and cannot, the bytes held stay as they were and failure_ tells why.
 */
#include "checker/line_buffer.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace checker {

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

}  // namespace

std::int32_t grown_capacity(std::int32_t capacity, std::int64_t needed) {
  if (needed > kMax)
    return 0;
  // Doubling in 64 bits cannot overflow: from 32, a need of 100 gives 128, and 1073741824 doubles
  // to 2147483648, which is cut to kMax.
  std::int64_t next = capacity > 0 ? capacity : 32;
  while (next < needed)
    next *= 2;
  return next > kMax ? kMax : static_cast<std::int32_t>(next);
}

LineBuffer::~LineBuffer() { std::free(data_); }

bool LineBuffer::create(std::int32_t capacity) {
  data_ = static_cast<char*>(std::malloc(static_cast<std::size_t>(capacity)));
  if (data_ == nullptr)
    return false;
  capacity_ = capacity;
  length_ = 0;
  return true;
}

bool LineBuffer::append(const char* data, std::size_t size) {
  if (size == 0)
    return true;
  const std::int64_t needed = static_cast<std::int64_t>(length_) +
                              static_cast<std::int64_t>(size);
  if (needed > capacity_ && !grow(needed))
    return false;
  std::memcpy(data_ + length_, data, size);
  length_ = static_cast<std::int32_t>(needed);
  return true;
}

bool LineBuffer::grow(std::int64_t needed) {
  const std::int32_t capacity = grown_capacity(capacity_, needed);
  if (capacity == 0) {
    failure_ = Failure::too_long;
    return false;
  }
  // The result is kept apart until checked, since a failed realloc leaves the old block allocated
  // and data_ must still own it.
  void* data = std::realloc(data_, static_cast<std::size_t>(capacity));
  if (data == nullptr) {
    failure_ = Failure::no_memory;
    return false;
  }
  data_ = static_cast<char*>(data);
  capacity_ = capacity;
  return true;
}

}  // namespace checker
