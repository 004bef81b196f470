#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "common/descriptor_io.h"
#include "osklet-lsp/channel.h"

namespace osklet_lsp::channel {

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
  std::string line = "osklet-lsp: ";
  for (std::string_view piece : pieces)
    line += piece;
  line += '\n';
  frame::io::write_all(STDERR_FILENO, line.data(), line.size());
}

}  // namespace osklet_lsp::channel
