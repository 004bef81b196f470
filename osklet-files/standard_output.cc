#include "osklet-files/standard_output.h"

#include <new>
#include <string>

namespace osklet_files {

void StandardOutput::start() {
  platform_streams::prepare();
  interactive_ = platform_streams::output_is_character_device();
  text_mode_ = platform_streams::text_mode();
  buffer_.attach(platform_streams::write_output, !interactive_, text_mode_);
}

void StandardOutput::gather(std::size_t size) {
  if (interactive_)
    return;
  try {
    block_.reserve(size);
  } catch (const std::bad_alloc&) {
    return;  // without the memory, each piece goes on as it comes
  }
  block_size_ = size;
}

void StandardOutput::write(std::string_view bytes) {
  if (leave_out_ && !bytes.empty()) {
    bytes.remove_prefix(1);
    leave_out_ = false;
  }
  if (block_size_ == 0) {
    pass(bytes);
    return;
  }
  // The block never grows past the room it was given.
  if (bytes.size() > block_size_ - block_.size()) {
    if (!block_.empty())
      pass(block_);
    block_.clear();
    if (bytes.size() >= block_size_) {
      pass(bytes);
      return;
    }
  }
  block_ += bytes;
}

void StandardOutput::flush() {
  if (!block_.empty()) {
    pass(block_);
    block_.clear();
  }
  buffer_.write_out();
}

void StandardOutput::pass(std::string_view bytes) {
  // A piece of a block or more goes out as it is, in one write, unless
  // its line ends need translating.
  if (!text_mode_ && bytes.size() >= frame::OutputBuffer::kCapacity) {
    buffer_.write_out();
    platform_streams::write_output(bytes.data(), bytes.size());
    return;
  }
  buffer_.write(bytes);
}

void StandardOutput::error_line(std::initializer_list<std::string_view> pieces) {
  flush();
  std::string line;
  for (std::string_view piece : pieces)
    line += piece;
  line += text_mode_ ? "\r\n" : "\n";
  platform_streams::write_error(line.data(), line.size());
}

}  // namespace osklet_files
