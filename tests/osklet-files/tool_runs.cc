/*
 * Runs the two tools as child processes and hands back what they gave, for tests to compare. One
 * pair of functions passes arguments and input to osklet-files and returns the raw result. The
 * osklet helpers expect exit status 0 and put a file's name into the output, so that it can be
 * matched against a run over named files.
 */
#include "tests/osklet-files/tool_runs.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

namespace tool_runs {

namespace {

using subprocess::Child;
using subprocess::Result;

// Swaps the first byte of each line for `shown`: "-:1\n" with "a.e" gives "a.e:1\n". The last line
// must end in a newline too, since `end` is taken from it.
std::string renamed(const std::string& out, const std::string& shown) {
  std::string named;
  for (std::size_t start = 0; start < out.size();) {
    const std::size_t end = out.find('\n', start) + 1;
    named += shown + out.substr(start + 1, end - start - 1);
    start = end;
  }
  return named;
}

}  // namespace

Result run_files(std::vector<std::string> arguments, std::string_view input) {
  arguments.insert(arguments.begin(), "osklet-files");
  Child child({arguments, OSKLET_FILES_PATH});
  return child.communicate(input);
}

Result run_files_in(const std::string& folder,
                    std::vector<std::string> arguments,
                    std::string_view input) {
  // After the script, sh takes the tool's path as $0 and the folder as $1; shift drops the folder,
  // leaving "$@" as the tool's own arguments.
  arguments.insert(arguments.begin(),
                   {"sh", "-c", "cd \"$1\" && shift && exec \"$0\" \"$@\"",
                    OSKLET_FILES_PATH, folder});
  Child child({arguments, "/bin/sh"});
  return child.communicate(input);
}

std::string osklet_on(const std::string& path, const std::string& shown) {
  const int fd = open(path.c_str(), O_RDONLY);
  EXPECT_GE(fd, 0) << path;
  Child child({{"osklet"}, OSKLET_PATH, fd});
  close(fd);
  const Result r = child.finish();
  EXPECT_EQ(r.status, 0) << path;
  return renamed(r.out, shown);
}

std::string OskletOutputs::of(const std::string& text,
                              const std::string& shown) {
  auto [at, added] = outputs_.try_emplace(text);
  if (added) {
    Child child({{"osklet"}, OSKLET_PATH});
    const Result r = child.communicate(text);
    EXPECT_EQ(r.status, 0);
    at->second = r.out;
  }
  // The map keeps the output unrenamed, so one text can be shown under several names.
  return renamed(at->second, shown);
}

Result finish_within(Child& child, int seconds) {
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock<std::mutex> held(lock);
    if (!ended.wait_for(held, std::chrono::seconds(seconds),
                        [&] { return done; }))
      kill(child.pid(), SIGKILL);
  });
  Result r = child.finish();
  {
    // Set under the lock, `done` cannot change between the watchdog's test of it and its sleep,
    // which would lose the wakeup.
    std::lock_guard<std::mutex> held(lock);
    done = true;
  }
  ended.notify_all();
  watchdog.join();
  EXPECT_NE(r.signal, SIGKILL) << "still running after " << seconds << " s";
  return r;
}

}  // namespace tool_runs
