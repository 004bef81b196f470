// The frame on POSIX systems.
//
// The interrupt handler writes out what is buffered, then the notice. To
// keep standard output intact it must never run in the middle of an output
// operation: while one is under way a signal is only noted, and the
// operation delivers it when it ends. A blocking write thus finishes (or
// fails) before the notice follows it, and nothing is lost or doubled.
//
// A write that fails loses its bytes and the run goes on, except when the
// reader of a pipe is gone (EPIPE): nothing can reach anyone any more, so
// the run ends there, with status 0, unless its end was already decided
// (the notice, a failure), which then keeps its status.

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "common/frame.h"
#include "common/notice.h"
#include "common/output_buffer.h"

namespace frame {

namespace {

std::string_view program_name = "?";
OutputBuffer output;
bool input_chr = false;
sigset_t handled_signals;

volatile sig_atomic_t in_output = 0;
volatile sig_atomic_t pending_signal = 0;
// Set once the notice or a failure is on its way out.
volatile sig_atomic_t end_decided = 0;

// Waits until fd is ready after EAGAIN, for a descriptor someone left in
// non-blocking mode. False when waiting itself fails.
bool wait_ready(int fd, short events) {
  pollfd p{fd, events, 0};
  return ::poll(&p, 1, -1) >= 0 || errno == EINTR;
}

// Writes all of it, retrying partial and interrupted writes; on an error the
// rest is lost and its code returned. Safe in a signal handler.
int write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
               wait_ready(fd, POLLOUT)) {
      continue;
    } else {
      return n < 0 ? errno : EIO;
    }
  }
  return 0;
}

void write_stdout(const char* data, std::size_t size) {
  if (write_all(STDOUT_FILENO, data, size) == EPIPE && !end_decided)
    _exit(0);
}

[[noreturn]] void die(int signal) {
  sigprocmask(SIG_BLOCK, &handled_signals, nullptr);
  end_decided = 1;
  output.write_out();
  char text[kNoticeCapacity];
  output.write(format_notice(signal, text));
  output.write_out();
  _exit(1);
}

void on_signal(int signal) {
  if (in_output) {
    if (pending_signal == 0)
      pending_signal = signal;
    return;
  }
  die(pending_signal != 0 ? pending_signal : signal);
}

// Marks one output operation; a signal that arrives during it is delivered
// as it ends.
class OutputOperation {
 public:
  OutputOperation() {
    in_output = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
  }
  ~OutputOperation() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    in_output = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (pending_signal != 0)
      die(pending_signal);
  }
  OutputOperation(const OutputOperation&) = delete;
  OutputOperation& operator=(const OutputOperation&) = delete;
};

bool is_character_device(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
}

void write_out_for_exit() {
  {
    OutputOperation op;
    output.write_out();
  }
  sigprocmask(SIG_BLOCK, &handled_signals, nullptr);
}

}  // namespace

void start(std::string_view program, Interrupts which) {
  program_name = program;
  // The streams first: from the moment a handler is in place it may write
  // out the buffer and the notice, to a reader that may be gone.
  output.attach(write_stdout, !is_character_device(STDOUT_FILENO),
                /*text_mode=*/false);
  input_chr = is_character_device(STDIN_FILENO);
  signal(SIGPIPE, SIG_IGN);

  sigemptyset(&handled_signals);
  sigaddset(&handled_signals, SIGINT);
  sigaddset(&handled_signals, SIGABRT);
  if (which == Interrupts::all) {
    sigaddset(&handled_signals, SIGTERM);
    sigaddset(&handled_signals, SIGHUP);  // the terminal went away
    sigaddset(&handled_signals, SIGQUIT);
  }
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = on_signal;
  action.sa_mask = handled_signals;
  action.sa_flags = SA_RESTART;
  for (int s : {SIGINT, SIGABRT, SIGTERM, SIGHUP, SIGQUIT})
    if (sigismember(&handled_signals, s))
      sigaction(s, &action, nullptr);
}

std::span<const std::string_view> arguments(int argc, char** argv) {
  static std::string_view* list = nullptr;
  const std::size_t count = argc > 0 ? static_cast<std::size_t>(argc) : 0;
  list = static_cast<std::string_view*>(
      std::malloc((count + 1) * sizeof(std::string_view)));
  if (list == nullptr)
    out_of_memory_at_startup();
  for (std::size_t i = 0; i < count; ++i)
    list[i] = std::string_view(argv[i]);
  return {list, count};
}

void write(std::string_view bytes) {
  OutputOperation op;
  output.write(bytes);
}

void write_made(Maker make, const void* context) {
  OutputOperation op;
  if (char* room = output.room(kMadePiece)) {
    output.commit(make(room, context));
    return;
  }
  char piece[kMadePiece];
  const char* end = make(piece, context);
  output.write({piece, static_cast<std::size_t>(end - piece)});
}

ReadResult read_input(char* into, std::size_t capacity) {
  for (;;) {
    const ssize_t n = ::read(STDIN_FILENO, into, capacity);
    if (n >= 0)
      return {static_cast<std::size_t>(n), 0};
    if (errno == EINTR)
      continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) &&
        wait_ready(STDIN_FILENO, POLLIN))
      continue;
    return {0, errno};
  }
}

bool input_is_character_device() { return input_chr; }

std::string_view error_text(int error) { return std::strerror(error); }

void exit(int status) {
  write_out_for_exit();
  std::exit(status);
}

void fail(std::initializer_list<std::string_view> message, int status) {
  end_decided = 1;
  write_out_for_exit();
  char line[512];
  std::size_t n = 0;
  for (std::string_view piece : message) {
    const std::size_t take = std::min(piece.size(), sizeof line - 1 - n);
    std::memcpy(line + n, piece.data(), take);
    n += take;
  }
  line[n++] = '\n';
  write_all(STDERR_FILENO, line, n);
  std::exit(status);
}

void out_of_memory_at_startup() {
  char line[128];
  const std::string_view tail = ": out of memory at start-up\n";
  const std::size_t name =
      std::min(program_name.size(), sizeof line - tail.size());
  std::memcpy(line, program_name.data(), name);
  std::memcpy(line + name, tail.data(), tail.size());
  write_all(STDERR_FILENO, line, name + tail.size());
  _exit(kStatusNoMemoryAtStartup);
}

}  // namespace frame
