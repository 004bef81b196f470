// The messages of the protocol's base layer: a header of "Name: value"
// lines, each ended by CR LF, an empty line, then a body of exactly as many
// bytes as its Content-Length says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/frame.h"

namespace osklet_lsp {

// The largest body taken. A header that claims more ends the server before
// anything is allocated for it.
inline constexpr std::uint64_t kMostContentLength = 256u << 20;

// What a header says: the body's length, or why it is unusable.
struct Header {
  enum class State { incomplete, complete, fault };
  State state = State::incomplete;
  std::size_t size = 0;  // the header's bytes, its empty line included
  std::uint64_t content_length = 0;
  std::string fault;
};

// Reads the header at the start of `bytes`. A header longer than 64 KiB
// without its empty line is a fault, as is one without a valid
// Content-Length or with one above the limit. Bare LFs are taken as line
// ends too.
Header read_header(std::string_view bytes);

class MessageReader {
 public:
  using Read = frame::ReadResult (*)(char* into, std::size_t capacity);

  explicit MessageReader(Read read) : read_(read) {}

  // `cut`: a message whose body could not be held for want of memory;
  // `body` holds as much of its start as could be, the rest was read past.
  enum class Outcome { message, cut, end, fault };

  // Reads the next message into `body`. At the end of the input, also
  // inside a message, `end`; at a header that cannot be used or a read
  // error, `fault`, with `error` saying what.
  Outcome next(std::string& body, std::string& error);

  // A whole message is held already: next() will not read.
  bool message_held() const;

 private:
  // Appends one read's bytes to what is held; false at the end or a fault.
  bool fill(std::string& error);

  Read read_;
  std::string held_;
  std::size_t begin_ = 0;  // held_ before this is taken
  bool ended_ = false;
};

}  // namespace osklet_lsp
