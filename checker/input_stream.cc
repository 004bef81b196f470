#include "checker/input_stream.h"

#include <cstring>

#include "checker/text_line.h"
#include "common/frame.h"

namespace checker {

namespace {

frame::ReadResult read_standard_input(void*, char* into,
                                      std::size_t capacity) {
  return frame::read_input(into, capacity);
}

}  // namespace

ByteSource standard_input() { return {read_standard_input, nullptr}; }

bool InputStream::refill() {
  char* const block = data_ + kCarry;
  // What is left goes right in front of the block.
  const std::size_t carried = end_ - begin_;
  std::memmove(block - carried, data_ + begin_, carried);
  begin_ = kCarry - carried;
  end_ = kCarry;
  while (!ended_ && !last_block_) {
    const frame::ReadResult read =
        source_.read(source_.context, block, block_size_);
    if (read.error != 0) {
      error_ = read.error;
      break;
    }
    if (read.size == 0)
      break;
    const std::size_t size = console_ ? drop_console_tails(block, read.size)
                                      : cut_at_ctrl_z(block, read.size);
    if (size > 0) {
      end_ += size;
      return true;
    }
    // All of it dropped, or a Ctrl-Z first: read on unless that ended it.
  }
  ended_ = true;
  return false;
}

// Rule for terminals: a Ctrl-Z first on a typed line ends the input; later
// in one, it and the rest of the typed line, its LF included, are dropped.
std::size_t InputStream::drop_console_tails(char* block, std::size_t size) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const char c = block[i];
    if (dropping_) {
      if (c == '\n') {
        dropping_ = false;
        at_typed_line_start_ = true;
      }
      continue;
    }
    if (c == kCtrlZ) {
      if (at_typed_line_start_) {
        last_block_ = true;
        break;
      }
      dropping_ = true;
      continue;
    }
    block[kept++] = c;
    at_typed_line_start_ = c == '\n';
  }
  return kept;
}

// Rule for files and pipes: a Ctrl-Z ends the input; nothing after it is
// read.
std::size_t InputStream::cut_at_ctrl_z(char* block, std::size_t size) {
  const void* z = std::memchr(block, kCtrlZ, size);
  if (z == nullptr)
    return size;
  last_block_ = true;
  return static_cast<std::size_t>(static_cast<const char*>(z) - block);
}

}  // namespace checker
