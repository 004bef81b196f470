#include "checker/input_stream.h"

#include <cstring>

#include "common/frame.h"

namespace checker {

namespace {

constexpr char kCtrlZ = 0x1A;

frame::ReadResult read_standard_input(void*, char* into,
                                      std::size_t capacity) {
  return frame::read_input(into, capacity);
}

}  // namespace

ByteSource standard_input() { return {read_standard_input, nullptr}; }

bool InputStream::refill() {
  char* const block = data_ + kCarry + 1;
  // What is left goes right in front of the block.
  const std::size_t carried = end_ - begin_;
  std::memmove(block - carried, data_ + begin_, carried);
  begin_ = kCarry + 1 - carried;
  end_ = begin_ + carried;
  while (!ended_) {
    std::size_t size = 0;
    if (!last_block_) {
      const frame::ReadResult read =
          source_.read(source_.context, block, kBlockSize);
      if (read.error != 0) {
        error_ = read.error;
        ended_ = true;
        return false;
      }
      size = read.size;
      if (size == 0)
        last_block_ = true;
      else if (console_)
        size = drop_console_tails(block, size);
      else
        size = cut_at_ctrl_z(block, size);
      if (size == 0 && !last_block_)
        continue;  // all of it dropped; a held CR waits on
    }

    // A CR held back from the last block stays unless a LF follows it.
    if (held_cr_) {
      held_cr_ = false;
      if (size > 0 && block[0] == '\n') {
        // The pair ends a line: the CR goes.
      } else {
        // It joins what is left, which moves up a byte to make room.
        std::memmove(data_ + begin_ - 1, data_ + begin_, carried);
        --begin_;
        block[-1] = '\r';
      }
    }
    end_ = static_cast<std::size_t>(block - data_) + join_cr_lf(block, size);
    if (end_ - begin_ > carried)
      return true;
    if (last_block_)
      ended_ = true;
  }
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

// Drops the CR of every CR LF in the block. A CR that ends the block is held
// back until the next block shows what follows it, unless the input ends
// here: then it is an ordinary last byte.
std::size_t InputStream::join_cr_lf(char* block, std::size_t size) {
  char* const end = block + size;
  char* in = static_cast<char*>(std::memchr(block, '\r', size));
  if (in == nullptr)
    return size;
  char* out = in;
  while (in < end) {
    // `in` is at a CR.
    if (in + 1 < end && in[1] == '\n') {
      ++in;
    } else if (in + 1 == end && !last_block_) {
      held_cr_ = true;
      break;
    } else {
      *out++ = *in++;
    }
    char* next = static_cast<char*>(
        std::memchr(in, '\r', static_cast<std::size_t>(end - in)));
    if (next == nullptr)
      next = end;
    std::memmove(out, in, static_cast<std::size_t>(next - in));
    out += next - in;
    in = next;
  }
  return static_cast<std::size_t>(out - block);
}

}  // namespace checker
