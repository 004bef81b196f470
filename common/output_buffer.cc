#include "common/output_buffer.h"

#include <algorithm>
#include <cstring>

namespace frame {

void OutputBuffer::attach(Sink sink, bool buffered, bool text_mode) {
  sink_ = sink;
  buffered_ = buffered;
  text_mode_ = text_mode;
  plain_ = buffered && !text_mode;
  length_ = 0;
}

void OutputBuffer::write_general(std::string_view bytes) {
  if (text_mode_)
    put_text(bytes);
  else if (buffered_)
    put(bytes);
  else if (!bytes.empty())
    sink_(bytes.data(), bytes.size());
}

void OutputBuffer::write_out() {
  if (length_ == 0)
    return;
  const std::size_t n = length_;
  length_ = 0;
  sink_(data_, n);
}

// Fills the block, handing it on each time it is full.
void OutputBuffer::put(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t n = std::min(bytes.size(), kCapacity - length_);
    std::memcpy(data_ + length_, bytes.data(), n);
    length_ += n;
    bytes.remove_prefix(n);
    if (length_ == kCapacity)
      write_out();
  }
}

// Text mode: the bytes between line feeds go as they are, each LF as CR LF.
void OutputBuffer::put_text(std::string_view bytes) {
  while (!bytes.empty()) {
    const void* lf = std::memchr(bytes.data(), '\n', bytes.size());
    const std::size_t run =
        lf ? static_cast<std::size_t>(static_cast<const char*>(lf) -
                                      bytes.data())
           : bytes.size();
    if (buffered_) {
      put(bytes.substr(0, run));
      if (lf)
        put("\r\n");
    } else {
      send_text(bytes.substr(0, lf ? run + 1 : run));
    }
    bytes.remove_prefix(lf ? run + 1 : run);
  }
}

// Unbuffered text mode: one sink call for a piece that ends in LF, with the
// CR put in front of it, so that a whole line reaches a console at once.
void OutputBuffer::send_text(std::string_view piece) {
  if (piece.empty())
    return;
  if (piece.back() != '\n') {
    sink_(piece.data(), piece.size());
    return;
  }
  if (piece.size() < kCapacity) {
    char line[kCapacity + 1];
    std::memcpy(line, piece.data(), piece.size() - 1);
    line[piece.size() - 1] = '\r';
    line[piece.size()] = '\n';
    sink_(line, piece.size() + 1);
    return;
  }
  sink_(piece.data(), piece.size() - 1);
  sink_("\r\n", 2);
}

}  // namespace frame
