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
// (an interrupt, the notice, a failure), which then keeps its status.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "common/descriptor_io.h"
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

// A signal that waits for the write to end has decided the end already:
// status 1, the notice with nowhere to go.
void write_stdout(const char* data, std::size_t size) {
  if (io::write_all(STDOUT_FILENO, data, size) == EPIPE && !end_decided)
    _exit(pending_signal != 0 ? 1 : 0);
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

// One output operation, from begin to end; a signal that arrives during it
// is delivered as it ends.
void begin_output() {
  in_output = 1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void end_output() {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  in_output = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (pending_signal != 0)
    die(pending_signal);
}

class OutputOperation {
 public:
  OutputOperation() { begin_output(); }
  ~OutputOperation() { end_output(); }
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

// The room is the rest of the block, taken again after every piece that
// goes through write(); what was made in it joins the block as the room is
// given back, before the operation ends.
OutputRoom::Span OutputRoom::lend() {
  begin_output();
  char* at = output.room();
  return {at, at != nullptr ? output.limit() : nullptr};
}

void OutputRoom::give_back(char* end) {
  if (end != nullptr)
    output.commit(end);
  end_output();
}

OutputRoom::Span OutputRoom::write_after(char* end, std::string_view piece) {
  if (end != nullptr)
    output.commit(end);
  output.write(piece);
  char* at = output.room();
  return {at, at != nullptr ? output.limit() : nullptr};
}

std::span<const std::string_view> utf8_arguments(int argc, char** argv) {
  return arguments(argc, argv);
}

ReadResult read_input(char* into, std::size_t capacity) {
  return io::read_some(STDIN_FILENO, into, capacity);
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
  io::write_all(STDERR_FILENO, line, n);
  std::exit(status);
}

void out_of_memory_at_startup() {
  char line[128];
  const std::string_view tail = ": out of memory at start-up\n";
  const std::size_t name =
      std::min(program_name.size(), sizeof line - tail.size());
  std::memcpy(line, program_name.data(), name);
  std::memcpy(line + name, tail.data(), tail.size());
  io::write_all(STDERR_FILENO, line, name + tail.size());
  _exit(kStatusNoMemoryAtStartup);
}

}  // namespace frame
