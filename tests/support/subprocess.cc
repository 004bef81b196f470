/*
 * Spawns a program with its standard streams wired as asked, then feeds and drains them until it
 * ends. The constructor makes the pipes and starts the process; communicate and finish both go
 * through collect, which polls the open streams together and then reaps the child. A descriptor of
 * -1 means there is no open pipe end, and a pid_ of -1 means there is nothing left to reap;
 * collect and the destructor rely on both. The free functions watch a process through /proc or
 * help with descriptors and files.
 */
#include "tests/support/subprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace subprocess {

namespace {

// Reads errno, so it must directly follow the call it checks.
void check(bool ok, const char* what) {
  if (!ok)
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

void close_fd(int& fd) {
  if (fd >= 0)
    ::close(fd);
  fd = -1;
}

// Gives the child end of a stream: a new pipe, nothing, or a handed fd.
// Returns the parent's end of a new pipe, or -1.
int plan(posix_spawn_file_actions_t* actions, int attach_to, int target,
         bool child_reads, std::vector<int>& child_ends) {
  if (attach_to == kClosed) {
    posix_spawn_file_actions_addclose(actions, target);
    return -1;
  }
  if (attach_to >= 0) {
    // Actions run in the order added, stdin first, so handing over fd 1 for stderr means the
    // child's new stdout.
    posix_spawn_file_actions_adddup2(actions, attach_to, target);
    return -1;
  }
  int fds[2];
  // Close-on-exec drops the original ends in the child, and dup2 leaves just the target open. If
  // the child kept the write end of its own stdin, it would never see end of file there.
  check(::pipe2(fds, O_CLOEXEC) == 0, "pipe2");
  const int child = child_reads ? fds[0] : fds[1];
  const int parent = child_reads ? fds[1] : fds[0];
  posix_spawn_file_actions_adddup2(actions, child, target);
  child_ends.push_back(child);
  return parent;
}

}  // namespace

Child::Child(const Options& options) {
  // A child that stops reading must not kill the test with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::vector<int> child_ends;
  in_ = plan(&actions, options.in, 0, true, child_ends);
  out_ = plan(&actions, options.out, 1, false, child_ends);
  err_ = plan(&actions, options.err, 2, false, child_ends);

  // The child starts with no signal blocked and default dispositions, so
  // that a test runner's settings do not leak into what is tested.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none;
  sigemptyset(&none);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  // Ignored signals stay ignored across exec, so the SIG_IGN set above would otherwise reach the
  // child.
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv;
  for (const std::string& arg : options.argv)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const std::string& program =
      options.program.empty() ? options.argv.at(0) : options.program;
  const int rc = posix_spawn(&pid_, program.c_str(), &actions, &attributes,
                             argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // While this process held a write end of the child's stdout or stderr, reading that pipe would
  // never reach end of file.
  for (int fd : child_ends)
    ::close(fd);
  if (rc != 0) {
    // posix_spawn returns its error number, while check reports errno.
    errno = rc;
    check(false, "posix_spawn");
  }
}

// A child nobody waited for is killed and reaped here, so it does not outlive its object.
Child::~Child() {
  close_fd(in_);
  close_fd(out_);
  close_fd(err_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

void Child::close_in() { close_fd(in_); }

Result Child::communicate(std::string_view input) {
  return collect(input, true);
}

Result Child::finish(std::string so_far) {
  Result result = collect({}, false);
  result.out.insert(0, so_far);
  return result;
}

// Loops until stdout and stderr reach end of file and, when feeding, stdin is closed. Only then is
// the child waited for, so that it is not left stuck on a full output pipe. There is no time
// limit.
Result Child::collect(std::string_view input, bool feed) {
  Result result;
  while ((feed && in_ >= 0) || out_ >= 0 || err_ >= 0) {
    pollfd fds[3];
    int n = 0;
    if (feed && in_ >= 0) {
      if (input.empty()) {
        close_fd(in_);
        // Back to the loop condition, as there may be nothing left to poll.
        continue;
      }
      fds[n++] = {in_, POLLOUT, 0};
    }
    if (out_ >= 0)
      fds[n++] = {out_, POLLIN, 0};
    if (err_ >= 0)
      fds[n++] = {err_, POLLIN, 0};
    if (::poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      check(errno == EINTR, "poll");
      continue;
    }
    for (int i = 0; i < n; ++i) {
      // Hang-ups and errors pass this test too: the read then gives 0 or the write fails, and that
      // closes the stream.
      if (fds[i].revents == 0)
        continue;
      if (feed && fds[i].fd == in_) {
        // No more than poll promised room for, so that the write does not
        // block while the child waits for us to read its output.
        const ssize_t w = ::write(
            in_, input.data(), std::min<std::size_t>(input.size(), PIPE_BUF));
        if (w < 0) {
          close_fd(in_);  // the child does not read: fine
        } else {
          input.remove_prefix(static_cast<std::size_t>(w));
        }
        continue;
      }
      char buffer[65536];
      const ssize_t r = ::read(fds[i].fd, buffer, sizeof buffer);
      std::string& into = fds[i].fd == out_ ? result.out : result.err;
      if (r > 0) {
        into.append(buffer, static_cast<std::size_t>(r));
      } else if (r == 0 || errno != EINTR) {
        close_fd(fds[i].fd == out_ ? out_ : err_);
      }
    }
  }
  int status = 0;
  check(::waitpid(pid_, &status, 0) == pid_, "waitpid");
  // Keeps the destructor from signalling a pid that may have been reused.
  pid_ = -1;
  if (WIFEXITED(status))
    result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status))
    result.signal = WTERMSIG(status);
  return result;
}

Result run(std::vector<std::string> argv, std::string_view input) {
  Child child(Options(std::move(argv)));
  return child.communicate(input);
}

bool write_repeated(int fd, char byte, std::int64_t count) {
  char block[1 << 16];
  std::fill(std::begin(block), std::end(block), byte);
  while (count > 0) {
    const std::size_t n =
        static_cast<std::size_t>(std::min<std::int64_t>(count, sizeof block));
    // A count of 100000 asks for 65536 bytes, then 34464; a short write lowers count by what went.
    // A pipe without a reader gives -1 here only while SIGPIPE is ignored, as Child's constructor
    // arranges.
    const ssize_t w = write(fd, block, n);
    if (w <= 0)
      return false;
    count -= w;
  }
  return true;
}

std::string read_some(int fd, int timeout_ms) {
  pollfd p{fd, POLLIN, 0};
  // A timeout, an error and the end of the stream all give an empty string.
  if (::poll(&p, 1, timeout_ms) <= 0)
    return {};
  char buffer[65536];
  const ssize_t r = ::read(fd, buffer, sizeof buffer);
  return r > 0 ? std::string(buffer, static_cast<std::size_t>(r)) : "";
}

std::string temp_file(std::string_view name, std::string_view content) {
  const char* base = std::getenv("TEST_TMPDIR");
  // The pid keeps test processes that run at once apart; the same name used twice in one process
  // overwrites the file.
  std::string path = std::string(base ? base : "/tmp") + "/" +
                     std::to_string(::getpid()) + "-" + std::string(name);
  FILE* f = std::fopen(path.c_str(), "wb");
  check(f != nullptr, "fopen");
  std::fwrite(content.data(), 1, content.size(), f);
  std::fclose(f);
  return path;
}

std::string read_file(const std::string& path) {
  std::string content;
  FILE* f = std::fopen(path.c_str(), "rb");
  check(f != nullptr, "fopen");
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
    content.append(buffer, n);
  std::fclose(f);
  return content;
}

char process_state(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr)
    return 0;
  char text[512];
  const std::size_t n = std::fread(text, 1, sizeof text, f);
  std::fclose(f);
  const std::string_view stat(text, n);
  // "PID (COMMAND) STATE ...": the command may hold anything, so the state
  // follows the last parenthesis.
  const std::size_t close = stat.rfind(')');
  // In "42 (my) prog) S 1" the last parenthesis is followed by a space and then the state S.
  return close != std::string_view::npos && close + 2 < stat.size()
             ? stat[close + 2]
             : 0;
}

bool wait_until_asleep(pid_t pid) {
  char state = 0;
  poll_until(
      [&] {
        state = process_state(pid);
        // An ended process stops the wait as well, which would otherwise run into the timeout.
        return state == 'S' || state == 'Z' || state == 0;
      },
      "the process to block");
  return state == 'S';
}

// This does not reap the process, so a Child can still collect its exit status.
void wait_until_ended(pid_t pid) {
  poll_until(
      [&] {
        const char state = process_state(pid);
        return state == 'Z' || state == 0;
      },
      "the process to end");
}

}  // namespace subprocess
