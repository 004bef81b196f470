// Runs a real program as a separate process, with its standard streams on
// pipes, files or closed, for end-to-end tests.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace subprocess {

// What a standard stream of the child is attached to: a pipe to this
// process, nothing (closed), or a descriptor of this process handed over.
inline constexpr int kPipe = -1;
inline constexpr int kClosed = -2;

struct Options {
  Options(std::vector<std::string> argv_, std::string program_ = {},
          int in_ = kPipe, int out_ = kPipe, int err_ = kPipe)
      : argv(std::move(argv_)),
        program(std::move(program_)),
        in(in_),
        out(out_),
        err(err_) {}

  std::vector<std::string> argv;
  std::string program;  // the file to run; argv[0] when empty
  int in;
  int out;
  int err;
};

struct Result {
  std::string out;
  std::string err;
  int status = -1;  // exit status, or -1 when a signal ended the child
  int signal = 0;   // the signal that ended the child, or 0
};

class Child {
 public:
  explicit Child(const Options& options);
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  // This process's ends of the pipes, or -1.
  int in() const { return in_; }
  int out() const { return out_; }
  int err() const { return err_; }

  void close_in();
  // Feeds `input` to the child's stdin (then closes it) while collecting
  // its stdout and stderr, and waits for it to end.
  Result communicate(std::string_view input = {});
  // Collects what is left on stdout and stderr and waits, leaving stdin
  // as it is (open, if it is a pipe nobody closed). `so_far` is what the
  // caller already read from stdout.
  Result finish(std::string so_far = {});

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;

  Result collect(std::string_view input, bool feed);
};

// Runs argv with `input` on a pipe to its stdin.
Result run(std::vector<std::string> argv, std::string_view input = {});

// Writes `count` copies of `byte` into fd, in large pieces; false when the
// reader went away first.
bool write_repeated(int fd, char byte, std::int64_t count);

// Reads whatever is available on fd within timeout_ms; "" at the end.
std::string read_some(int fd, int timeout_ms);

// A file under the test's temporary folder holding `content`.
std::string temp_file(std::string_view name, std::string_view content);

std::string read_file(const std::string& path);

// The state letter of /proc/PID/stat: 'R' running, 'S' asleep in a system
// call, 'T' stopped, 'Z' ended; 0 when there is no such process.
char process_state(pid_t pid);

// Asks `done` every 100 microseconds until it says yes; throws after
// `limit`.
template <typename Condition>
void poll_until(Condition done, const char* what,
                std::chrono::seconds limit = std::chrono::seconds(10)) {
  const auto give_up = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up)
      throw std::runtime_error(std::string("timed out waiting for ") + what);
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

// Waits until the process sleeps in a system call (for the tools: a read
// or a write that cannot go on). False when it ended first.
bool wait_until_asleep(pid_t pid);

// Waits until the process has ended (and waits to be reaped); throws after
// ten seconds.
void wait_until_ended(pid_t pid);

}  // namespace subprocess
