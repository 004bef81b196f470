#include <poll.h>
#include <unistd.h>

#include <csignal>

#include "common/descriptor_io.h"
#include "common/output_buffer.h"
#include "osklet-lsp/channel.h"

namespace osklet_lsp::channel {

namespace {

void write_error(const char* data, std::size_t size) {
  frame::io::write_all(STDERR_FILENO, data, size);
}

}  // namespace

void start() {
  // A write to a client that has gone fails with EPIPE instead; the end of
  // its input then ends the server.
  std::signal(SIGPIPE, SIG_IGN);
}

frame::ReadResult read_input(char* into, std::size_t capacity) {
  return frame::io::read_some(STDIN_FILENO, into, capacity);
}

bool input_waiting() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

bool write_output(std::string_view bytes) {
  return frame::io::write_all(STDOUT_FILENO, bytes.data(), bytes.size()) == 0;
}

void log(std::initializer_list<std::string_view> pieces) {
  // Made without allocating: the line may tell that memory has run out.
  frame::OutputBuffer line;
  line.attach(write_error, true, false);
  line.write("osklet-lsp: ");
  for (std::string_view piece : pieces)
    line.write(piece);
  line.write("\n");
  line.write_out();
}

}  // namespace osklet_lsp::channel
