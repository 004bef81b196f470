/*
 * Runs a tool as a child process, signals it during its output and judges what it left behind.
 * Three functions each make a Trial, differing in where stdout goes and in what they wait for
 * before the signal; each collects the rest of the output only after sending it. check() then
 * compares the Trial with an uninterrupted run and adds to a Tally that the caller keeps across
 * trials, and summary() turns that into a log line.
 */
#include "tests/support/interrupt_trials.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <thread>

#include "tests/support/notice_check.h"

namespace interrupt_trials {

unsigned seed() {
  const char* given = std::getenv("INTERRUPT_SEED");
  // An empty variable counts as unset.
  const unsigned value =
      given != nullptr && *given != '\0'
          ? static_cast<unsigned>(std::strtoul(given, nullptr, 10))
          : std::random_device{}();
  std::printf("INTERRUPT_SEED=%u\n", value);
  // Flushed at once so that the seed is in the log even if the test later crashes.
  std::fflush(stdout);
  return value;
}

Trial steady_pipe(const subprocess::Options& tool, int signal,
                  std::chrono::microseconds delay) {
  subprocess::Child child(tool);
  std::string so_far;
  // The two flags are all the threads share while both run; so_far belongs to the reader until
  // join(), so it needs no lock.
  std::atomic<bool> started = false;
  std::atomic<bool> done = false;
  std::thread reader([&] {
    for (;;) {
      const std::string more = subprocess::read_some(child.out(), 5000);
      if (more.empty())
        break;
      so_far += more;
      started = true;
    }
    done = true;
  });
  // Waiting for done as well keeps a tool that ends without writing from hanging the test.
  while (!started && !done)
    std::this_thread::yield();
  std::this_thread::sleep_for(delay);
  ::kill(child.pid(), signal);
  reader.join();
  return {child.finish(so_far), signal, 0};
}

Trial stopped_pipe(const subprocess::Options& tool, int signal,
                   std::size_t stop) {
  subprocess::Child child(tool);
  std::string so_far;
  while (so_far.size() < stop) {
    const std::string more = subprocess::read_some(child.out(), 5000);
    if (more.empty())
      break;
    so_far += more;
  }
  Trial trial;
  trial.signal = signal;
  // If the tool never falls asleep, the signal is still sent but the byte count stays 0, which
  // turns off the held-up checks in check().
  if (subprocess::wait_until_asleep(child.pid())) {
    int in_pipe = 0;
    // Bytes still in the pipe have left the tool too: 5000 read and 65536 waiting make 70536.
    if (::ioctl(child.out(), FIONREAD, &in_pipe) == 0)
      trial.out_before_blocked_write =
          so_far.size() + static_cast<std::size_t>(in_pipe);
  }
  ::kill(child.pid(), signal);
  trial.result = child.finish(so_far);
  return trial;
}

Trial into_file(const subprocess::Options& tool, int signal,
                std::chrono::microseconds delay, const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0)
    throw std::runtime_error("cannot open " + path);
  subprocess::Options options = tool;
  options.out = fd;
  subprocess::Child child(options);
  ::close(fd);
  subprocess::poll_until(
      [&] {
        struct stat st {};
        const char state = subprocess::process_state(child.pid());
        // A tool that has already ended stops the wait too, even if the file is still empty.
        return (::stat(path.c_str(), &st) == 0 && st.st_size > 0) ||
               state == 'Z' || state == 0;
      },
      "the first bytes in the file");
  std::this_thread::sleep_for(delay);
  ::kill(child.pid(), signal);
  Trial trial{child.finish(), signal, 0};
  // The output went to the file rather than a pipe, so it is put in the result here for check() to
  // treat like the others.
  trial.result.out = subprocess::read_file(path);
  return trial;
}

// The tests run from coarse to fine and stop at the first fault, so a run adds at most one to
// faulty. That count overlaps the others: a faulty run is also counted as missed or interrupted.
std::string check(const Trial& trial, std::string_view full, Tally& tally,
                  OperationEnd operation_end) {
  const subprocess::Result& r = trial.result;
  const auto fault = [&](const std::string& what) {
    ++tally.faulty;
    return "signal " + std::to_string(trial.signal) + ": " + what;
  };
  if (r.status == 0 && r.signal == 0) {
    ++tally.missed;
    if (r.out != full)
      return fault("ended normally, but not with the uninterrupted output");
    if (!r.err.empty())
      return fault("stderr holds: " + r.err);
    return "";
  }

  ++tally.interrupted;
  if (r.status != 1)
    return fault("status " + std::to_string(r.status) + ", ended by signal " +
                 std::to_string(r.signal));
  if (!r.err.empty())
    return fault("stderr holds: " + r.err);
  const auto cut = notice_check::split(r.out);
  if (!cut.has_value())
    return fault("no three-line notice at the end of the output");
  const std::string& before = cut->before;
  const std::string first =
      "Received signal " + std::to_string(trial.signal) + " (man signal).\n";
  // What precedes the notice is the start of r.out, so its length is where the notice must begin.
  if (r.out.compare(before.size(), first.size(), first) != 0)
    return fault("the notice does not begin with \"" +
                 first.substr(0, first.size() - 1) + "\"");
  if (before.size() > full.size() ||
      full.compare(0, before.size(), before) != 0) {
    // The four-iterator form stops at the shorter text, so when all of the full output is followed
    // by extra bytes, the reported position is the full length.
    const std::size_t at = static_cast<std::size_t>(
        std::mismatch(before.begin(), before.end(), full.begin(), full.end())
            .first -
        before.begin());
    return fault("the " + std::to_string(before.size()) +
                 " bytes before the notice are not a prefix of the "
                 "uninterrupted output: they differ at byte " +
                 std::to_string(at));
  }
  if (trial.out_before_blocked_write > 0)
    ++tally.held_up;
  // Equality is a fault too, since the blocked write must add at least one byte: with 70536
  // already out, 70536 before the notice fails and 70537 passes.
  if (trial.out_before_blocked_write > 0 &&
      before.size() <= trial.out_before_blocked_write)
    return fault("the write held up when the signal came was lost: " +
                 std::to_string(before.size()) +
                 " bytes before the notice, and " +
                 std::to_string(trial.out_before_blocked_write) +
                 " had already left");
  if (operation_end != nullptr && !operation_end(before))
    return fault("the notice cuts into an output operation after byte " +
                 std::to_string(before.size()));
  // Reached only by runs without a fault. A cut at 8192 lies on a block boundary and is not
  // counted, one at 8200 is; nor is a cut at 0.
  if (before.size() % 4096 != 0)
    ++tally.inside_a_block;
  return "";
}

std::string summary(const Tally& tally) {
  return std::to_string(tally.interrupted) + " interrupted, " +
         std::to_string(tally.faulty) + " faulty, " +
         std::to_string(tally.inside_a_block) + " cut inside a block, " +
         std::to_string(tally.held_up) + " held up in a write, " +
         std::to_string(tally.missed) + " ended before the signal";
}

}  // namespace interrupt_trials
