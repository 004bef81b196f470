#include "osklet-files/standard_output.h"

#include <cstring>
#include <new>
#include <string>

namespace osklet_files {

void StandardOutput::start() {
  platform_streams::prepare();
  interactive_ = platform_streams::output_is_terminal();
  text_mode_ = platform_streams::text_mode();
  if (!interactive_ && !text_mode_)
    block_.reset(new (std::nothrow) char[kBlockSize]);
  // Without memory for the block, the frame's buffer serves.
  buffer_.attach(platform_streams::write_output,
                 !interactive_ && block_ == nullptr, text_mode_);
}

void StandardOutput::write(std::string_view bytes) {
  if (block_ != nullptr)
    write_block(bytes);
  else
    buffer_.write(bytes);
}

void StandardOutput::write_block(std::string_view bytes) {
  if (bytes.size() <= kBlockSize - used_) {
    std::memcpy(block_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return;
  }
  flush();
  // A piece of a block or more goes out as it is, in one write.
  if (bytes.size() >= kBlockSize) {
    platform_streams::write_output(bytes.data(), bytes.size());
    return;
  }
  std::memcpy(block_.get(), bytes.data(), bytes.size());
  used_ = bytes.size();
}

void StandardOutput::write_made(std::size_t size,
                                checker::DiagnosticOutput::Maker make,
                                const void* context) {
  if (block_ != nullptr && size <= kBlockSize) {
    if (size > kBlockSize - used_)
      flush();
    char* const at = block_.get() + used_;
    used_ += static_cast<std::size_t>(make(at, context) - at);
    return;
  }
  char line[256];
  std::unique_ptr<char[]> long_line;
  char* piece = line;
  if (size > sizeof line) {
    long_line.reset(new (std::nothrow) char[size]);
    // Without memory for it the line is lost, as a line is that osklet
    // cannot write.
    if (long_line == nullptr)
      return;
    piece = long_line.get();
  }
  const char* end = make(piece, context);
  write({piece, static_cast<std::size_t>(end - piece)});
}

void StandardOutput::flush() {
  if (used_ > 0) {
    const std::size_t n = used_;
    used_ = 0;
    platform_streams::write_output(block_.get(), n);
  }
  buffer_.write_out();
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
