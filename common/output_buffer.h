// Standard output's buffer. A disk file or pipe collects bytes in 4096-byte
// blocks, each handed to the sink as it fills; a character device gets every
// piece at once. In text mode each LF leaves as CR LF.
//
// It knows nothing of signals or threads: the frame makes every call one
// uninterrupted output operation, so that the interrupt handler, which
// calls write_out(), only ever sees a consistent buffer.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace frame {

class OutputBuffer {
 public:
  // Receives bytes on their way out; must write them all or lose them.
  using Sink = void (*)(const char* data, std::size_t size);

  static constexpr std::size_t kCapacity = 4096;

  void attach(Sink sink, bool buffered, bool text_mode);

  void write(std::string_view bytes) {
    // The common case, a short piece into a block with room to spare, is
    // one copy; whatever fills the block or needs a line-end translation
    // takes the general road.
    if (plain_ && !bytes.empty() && bytes.size() < kCapacity - length_) {
      std::memcpy(data_ + length_, bytes.data(), bytes.size());
      length_ += bytes.size();
      return;
    }
    write_general(bytes);
  }

  // The room at the end of the block for pieces made in place, up to
  // limit(), or nullptr where pieces must go through write() instead:
  // unbuffered or in text mode.
  char* room() { return plain_ ? data_ + length_ : nullptr; }
  char* limit() { return data_ + kCapacity; }
  // Takes the pieces made in the room up to `end`, which stays short of the
  // limit: nothing is due to the sink yet.
  void commit(const char* end) {
    length_ = static_cast<std::size_t>(end - data_);
  }

  // Hands whatever is held to the sink. Safe in a signal handler: it only
  // calls the sink.
  void write_out();

 private:
  void write_general(std::string_view bytes);
  void put(std::string_view bytes);
  void put_text(std::string_view bytes);
  void send_text(std::string_view bytes);

  Sink sink_ = nullptr;
  bool buffered_ = false;
  bool text_mode_ = false;
  bool plain_ = false;  // buffered, without text mode
  std::size_t length_ = 0;
  char data_[kCapacity];
};

}  // namespace frame
