#include "osklet-files/standard_output.h"

#include "osklet-files/held_output.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace osklet_files {

void StandardOutput::start(bool output_closed) {
  platform_streams::prepare(output_closed);
  interactive_ = platform_streams::output_is_terminal();
  text_mode_ = platform_streams::text_mode();
  buffer_.attach(platform_streams::write_output, !interactive_, text_mode_);
  // The pieces of one writing out, made now: the head writes whatever
  // memory is left (without the room, held lines are copied instead).
  try {
    pieces_.reserve(kMostPieces);
  } catch (const std::bad_alloc&) {
  }
  // Without memory for the block, the frame's buffer serves.
  if (!interactive_) {
    platform_streams::widen_pipe();
    gather(kBlockSize);
  }
}

void StandardOutput::use_binary() {
  if (!text_mode_)
    return;
  text_mode_ = false;
  buffer_.attach(platform_streams::write_output, !interactive_, false);
}

bool StandardOutput::shows_colors() {
  return interactive_ && platform_streams::output_shows_colors();
}

bool StandardOutput::error_interactive() const {
  return platform_streams::error_is_terminal();
}

void StandardOutput::gather(std::size_t size) {
  if (interactive_ || used_ > 0)
    return;
  std::unique_ptr<char[]> block(new (std::nothrow) char[size]);
  if (block == nullptr)
    return;
  block_ = std::move(block);
  block_size_ = size;
}

void StandardOutput::write_chunks(const Chunk* first) {
  for (const Chunk* c = first; c != nullptr; c = c->next) {
    std::string_view bytes(const_cast<Chunk*>(c)->data(), c->size);
    if (leave_out_ && !bytes.empty()) {
      bytes.remove_prefix(1);
      leave_out_ = false;
    }
    if (bytes.empty())
      continue;
    // Through the frame's buffer where line ends are translated.
    if (block_ == nullptr || text_mode_) {
      write(bytes);
      continue;
    }
    // The room for the pieces was made at the start: once it is full, what
    // is gathered goes out; without it, the bytes go through the block.
    if (pieces_.capacity() < 2) {
      write(bytes);
      continue;
    }
    if (pieces_.size() == pieces_.capacity())
      send();
    if (pieces_.empty() && used_ > 0)
      pieces_.emplace_back(block_.get(), used_);
    pieces_.push_back(bytes);
  }
}

void StandardOutput::send() {
  if (pieces_.empty())
    return;
  buffer_.write_out();
  platform_streams::write_output(pieces_.data(), pieces_.size());
  pieces_.clear();
  used_ = 0;
}

void StandardOutput::write(std::string_view bytes) {
  send_if_pending();
  if (leave_out_ && !bytes.empty()) {
    bytes.remove_prefix(1);
    leave_out_ = false;
  }
  if (block_ == nullptr) {
    buffer_.write(bytes);
    return;
  }
  if (bytes.size() <= block_size_ - used_) {
    std::memcpy(block_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return;
  }
  flush();
  if (bytes.size() >= block_size_) {
    pass(bytes);
    return;
  }
  std::memcpy(block_.get(), bytes.data(), bytes.size());
  used_ = bytes.size();
}

void StandardOutput::write_made(std::size_t size,
                                checker::DiagnosticOutput::Maker make,
                                const void* context) {
  send_if_pending();
  if (block_ != nullptr && size <= block_size_) {
    if (size > block_size_ - used_)
      flush();
    char* const at = block_.get() + used_;
    std::size_t made = static_cast<std::size_t>(make(at, context) - at);
    if (leave_out_ && made > 0) {
      std::memmove(at, at + 1, --made);
      leave_out_ = false;
    }
    used_ += made;
    return;
  }
  char piece[256];
  std::unique_ptr<char[]> long_piece;
  char* at = piece;
  if (size > sizeof piece) {
    long_piece.reset(new (std::nothrow) char[size]);
    // Without memory for it the piece is lost, as a line is that osklet
    // cannot write.
    if (long_piece == nullptr)
      return;
    at = long_piece.get();
  }
  const char* end = make(at, context);
  write({at, static_cast<std::size_t>(end - at)});
}

void StandardOutput::flush() {
  send_if_pending();
  if (used_ > 0) {
    const std::size_t n = used_;
    used_ = 0;
    pass({block_.get(), n});
  }
  buffer_.write_out();
}

// Hands a block on: as it is, in one write, unless its line ends need
// translating.
void StandardOutput::pass(std::string_view bytes) {
  if (!text_mode_) {
    buffer_.write_out();
    platform_streams::write_output(bytes.data(), bytes.size());
    return;
  }
  buffer_.write(bytes);
}

// Standard error keeps the platform's line ends when standard output is
// made binary: only the text written there must pass byte for byte.
std::string_view StandardOutput::error_line_end() {
  return platform_streams::text_mode() ? "\r\n" : "\n";
}

void StandardOutput::error_line(
    std::initializer_list<std::string_view> pieces) {
  error_line(std::span<const std::string_view>(pieces.begin(), pieces.size()));
}

void StandardOutput::error_line(std::span<const std::string_view> pieces) {
  flush();
  const std::string_view end = error_line_end();
  std::size_t size = end.size();
  for (std::string_view piece : pieces)
    size += piece.size();
  // In one write, so that the line reaches a standard error it shares with
  // other programs whole: joined on the stack where it fits, else in
  // memory made for it, and piece by piece without any left.
  char room[2048];
  std::unique_ptr<char[]> longer;
  char* line = room;
  if (size > sizeof room) {
    longer.reset(new (std::nothrow) char[size]);
    line = longer.get();
  }
  if (line == nullptr) {
    for (std::string_view piece : pieces)
      platform_streams::write_error(piece.data(), piece.size());
    platform_streams::write_error(end.data(), end.size());
    return;
  }
  char* at = line;
  for (std::string_view piece : pieces)
    at = std::copy(piece.begin(), piece.end(), at);
  std::copy(end.begin(), end.end(), at);
  platform_streams::write_error(line, size);
}

void StandardOutput::error_piece(std::string_view piece, bool last) {
  flush();
  platform_streams::write_error(piece.data(), piece.size());
  if (last) {
    const std::string_view end = error_line_end();
    platform_streams::write_error(end.data(), end.size());
  }
}

}  // namespace osklet_files
