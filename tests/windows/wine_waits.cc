#include "tests/windows/wine_waits.h"

#include <dirent.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/subprocess.h"

namespace wine_waits {

namespace {

// The Windows build is 32-bit: its threads make i386's system calls.
constexpr long kRead = 3;
constexpr long kWrite = 4;
constexpr long kFutex = 240;
constexpr long kFutexTime64 = 422;

// Wine takes its time to start a program on a busy machine.
constexpr std::chrono::seconds kLimit(60);

std::string proc(pid_t pid) { return "/proc/" + std::to_string(pid); }

std::string task(pid_t pid, pid_t tid, const char* file) {
  return proc(pid) + "/task/" + std::to_string(tid) + "/" + file;
}

// "" when there is no such file (any more).
std::string contents(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr)
    return {};
  char text[4096];
  const std::size_t n = std::fread(text, 1, sizeof text, f);
  std::fclose(f);
  return std::string(text, n);
}

struct Call {
  long number;
  unsigned long first;  // its first argument
};

// The system call that the thread sleeps in; nothing while it runs, sleeps
// outside one or is gone.
std::optional<Call> sleeping_call(pid_t pid, pid_t tid) {
  // "NUMBER FIRST ... SP PC", "-1 SP PC" or "running".
  const std::string text = contents(task(pid, tid, "syscall"));
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str() || number < 0)
    return std::nullopt;
  return Call{number, std::strtoul(end, nullptr, 16)};
}

// How often the thread has gone to sleep; -1 when it is gone.
long sleeps(pid_t pid, pid_t tid) {
  const std::string text = contents(task(pid, tid, "status"));
  const std::string key = "\nvoluntary_ctxt_switches:";
  const std::size_t at = text.find(key);
  return at == std::string::npos ? -1
                                 : std::atol(text.c_str() + at + key.size());
}

struct stat status_of(int fd) {
  struct stat pipe;
  if (fstat(fd, &pipe) != 0)
    throw std::runtime_error("fstat of the test's pipe");
  return pipe;
}

bool is(const std::string& path, const struct stat& pipe) {
  struct stat s;
  return stat(path.c_str(), &s) == 0 && s.st_dev == pipe.st_dev &&
         s.st_ino == pipe.st_ino;
}

// The main thread sleeps in system call `number` on a descriptor of `pipe`.
bool main_sleeps_in(pid_t pid, long number, const struct stat& pipe) {
  const auto call = sleeping_call(pid, pid);
  return call && call->number == number &&
         is(proc(pid) + "/fd/" + std::to_string(call->first), pipe);
}

std::vector<pid_t> numbered_entries(const std::string& folder) {
  std::vector<pid_t> numbers;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr)
    return numbers;
  while (const dirent* entry = readdir(dir)) {
    char* end = nullptr;
    const long n = std::strtol(entry->d_name, &end, 10);
    if (*end == '\0' && n > 0)
      numbers.push_back(static_cast<pid_t>(n));
  }
  closedir(dir);
  return numbers;
}

// The process that has `pipe` as standard stream `stream` and whose main
// thread sleeps in system call `number` on it; 0 when there is none yet.
// The program under control_event has a process of its own, which the
// test did not start and does not know; control_event, which has the same
// standard streams, neither reads nor writes them.
pid_t sleeper(int stream, long number, const struct stat& pipe) {
  for (pid_t pid : numbered_entries("/proc"))
    if (is(proc(pid) + "/fd/" + std::to_string(stream), pipe) &&
        main_sleeps_in(pid, number, pipe))
      return pid;
  return 0;
}

}  // namespace

pid_t wait_until_reading(int in) {
  const struct stat pipe = status_of(in);
  pid_t program = 0;
  subprocess::poll_until(
      [&] {
        // A reader of the pipe sleeps only once it is empty: what it is
        // asleep in is a read begun after it took the last byte.
        int unread = -1;
        return ioctl(in, FIONREAD, &unread) == 0 && unread == 0 &&
               (program = sleeper(0, kRead, pipe)) != 0;
      },
      "the program to wait for input", kLimit);
  return program;
}

pid_t wait_until_writing(int out) {
  const struct stat pipe = status_of(out);
  pid_t program = 0;
  subprocess::poll_until(
      [&] { return (program = sleeper(1, kWrite, pipe)) != 0; },
      "the program to be held up writing", kLimit);
  return program;
}

std::size_t thread_count(pid_t pid) {
  return numbered_entries(proc(pid) + "/task").size();
}

void wait_until_the_handler_waits(pid_t pid, int out) {
  const struct stat pipe = status_of(out);
  subprocess::poll_until(
      [&] {
        // The same count of sleeps before and after, and asleep both
        // times: the main thread slept in that one write all along.
        const long before = sleeps(pid, pid);
        if (!main_sleeps_in(pid, kWrite, pipe))
          return false;
        const std::vector<pid_t> all = numbered_entries(proc(pid) + "/task");
        if (all.size() != 2)
          return false;
        const pid_t other = all[0] == pid ? all[1] : all[0];
        const auto call = sleeping_call(pid, other);
        const bool waits =
            call && (call->number == kFutex || call->number == kFutexTime64);
        return waits && main_sleeps_in(pid, kWrite, pipe) &&
               sleeps(pid, pid) == before;
      },
      "the event's handler to wait for the output", kLimit);
}

}  // namespace wine_waits
