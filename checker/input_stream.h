// Standard input as the checker sees it: blocks of up to 4096 bytes (a
// caller may give larger ones for its files). From a file or pipe a Ctrl-Z
// ends the input. From a terminal a Ctrl-Z first on a
// typed line ends the input, and later in a line drops itself and the rest
// of that typed line. A CR is left where it is: read_line drops the one of
// a CR LF, and the layout rules never see it, since it ends its line.
//
// A line that a block ends in the middle of is mostly short: up to kCarry
// bytes of it move in front of the next block, so that the checker finds
// it whole in one place like the lines within a block.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "common/frame.h"

namespace checker {

// Where a stream's bytes come from: `read` fills `into` with up to
// `capacity` untranslated bytes, as frame::read_input does for standard
// input. osklet reads standard input; osklet-files reads the files it opens.
struct ByteSource {
  using Read = frame::ReadResult (*)(void* context, char* into,
                                     std::size_t capacity);
  Read read;
  void* context;
};

// Standard input, through the frame.
ByteSource standard_input();

// A text in memory as a source of bytes, for a caller that holds a file's
// text whole (the language server's documents, a file being fixed).
struct TextSource {
  std::string_view rest;

  ByteSource source() { return {read, this}; }
  static frame::ReadResult read(void* context, char* into,
                                std::size_t capacity) {
    TextSource& t = *static_cast<TextSource*>(context);
    const std::size_t n = capacity < t.rest.size() ? capacity : t.rest.size();
    t.rest.copy(into, n);
    t.rest.remove_prefix(n);
    return {n, 0};
  }
};

class InputStream {
 public:
  static constexpr std::size_t kBlockSize = 4096;
  static constexpr std::size_t kCarry = 256;

  explicit InputStream(bool console, ByteSource source = standard_input())
      : console_(console), source_(source) {}
  // Reads blocks of room.size() - kCarry bytes into `room`, which outlives
  // the stream: for a caller that reads a whole file in one go or two.
  InputStream(bool console, ByteSource source, std::span<char> room)
      : console_(console),
        source_(source),
        data_(room.data()),
        block_size_(room.size() - kCarry) {}

  // The translated bytes not yet taken.
  std::string_view available() const {
    return {data_ + begin_, end_ - begin_};
  }
  void take(std::size_t size) { begin_ += size; }

  // Reads the next block, after the bytes not yet taken, which must be at
  // most kCarry. True when there is more to take; false when the read found
  // no more input, or failed: then ended() is true, error() tells which,
  // and available() is what it was.
  bool refill();

  // The end-of-input condition: set by the read that finds no more input
  // (or fails), never before, and never cleared.
  bool ended() const { return ended_; }
  // The platform's error code of the read that failed, or 0.
  int error() const { return error_; }
  // A Ctrl-Z ended the input (nothing after it was taken).
  bool ended_by_ctrl_z() const { return last_block_; }

 private:
  std::size_t drop_console_tails(char* block, std::size_t size);
  std::size_t cut_at_ctrl_z(char* block, std::size_t size);

  const bool console_;
  const ByteSource source_;
  bool ended_ = false;
  int error_ = 0;
  // Nothing follows the current block: a Ctrl-Z ended the input.
  bool last_block_ = false;
  // Terminal input: at the start of a typed line, or inside the dropped
  // rest of one.
  bool at_typed_line_start_ = true;
  bool dropping_ = false;

  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  // The bytes carried over, then the block: its own, or the caller's.
  char* const data_ = own_;
  const std::size_t block_size_ = kBlockSize;
  alignas(64) char own_[kCarry + kBlockSize];
};

}  // namespace checker
