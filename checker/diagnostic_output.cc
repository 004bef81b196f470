#include "checker/diagnostic_output.h"

#include <memory>
#include <new>

namespace checker {

void FrameOutput::write_long(std::size_t size, Maker make,
                             const void* context) {
  const std::unique_ptr<char[]> piece(new (std::nothrow) char[size]);
  if (piece == nullptr)
    return;  // lost, like a line whose write fails
  const char* end = make(piece.get(), context);
  frame::write({piece.get(), static_cast<std::size_t>(end - piece.get())});
}

}  // namespace checker
