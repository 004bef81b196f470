// Interrupt trials: a tool on the frame is signalled at a random moment
// while it writes, and what it left on standard output is checked against
// an uninterrupted run. Shared by the frame, vantrel and osklet tests.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "tests/support/subprocess.h"

namespace interrupt_trials {

// The seed for a test's random choices: INTERRUPT_SEED when it is set,
// otherwise a fresh one. It is printed, so that a failing run's choices
// (signals, moments, stopping points) can be replayed; the timing of the
// machine cannot.
unsigned seed();

// One interrupted run, and what the test knew when it sent the signal.
struct Trial {
  subprocess::Result result;
  int signal = 0;
  // Bytes that had certainly left the tool when the signal was sent and a
  // write of more was held up in a full pipe: the tool must write out at
  // least one byte beyond them before the notice. 0 when unknown.
  std::size_t out_before_blocked_write = 0;
};

// stdout a pipe read steadily; the signal follows the first bytes after
// `delay`.
Trial steady_pipe(const subprocess::Options& tool, int signal,
                  std::chrono::microseconds delay);

// stdout a pipe of which `stop` bytes (or a little more) are read; then
// reading stops, and once the tool is held up in a write the signal is sent
// and the rest is read.
Trial stopped_pipe(const subprocess::Options& tool, int signal,
                   std::size_t stop);

// stdout the file at `path`; the signal follows its first bytes after
// `delay`.
Trial into_file(const subprocess::Options& tool, int signal,
                std::chrono::microseconds delay, const std::string& path);

// True when `before` ends where one output operation of the tool ended.
using OperationEnd = bool (*)(std::string_view before);

struct Tally {
  int interrupted = 0;     // runs that ended with the notice and were checked
  int faulty = 0;          // runs whose output, status or stderr was wrong
  int inside_a_block = 0;  // cuts that fell inside a 4096-byte block
  int held_up = 0;         // runs signalled while held up in a write
  int missed = 0;          // runs that ended normally before the signal
};

// Checks one run against the uninterrupted output `full`: a prefix of it,
// then the three-line notice for the signal, status 1, nothing on stderr.
// A run that ended normally before the signal came must have written all
// of `full` with status 0; it counts as missed. Returns what is wrong, or
// "" when the run is right.
std::string check(const Trial& trial, std::string_view full, Tally& tally,
                  OperationEnd operation_end = nullptr);

// "N interrupted, F faulty, ..." for the log.
std::string summary(const Tally& tally);

}  // namespace interrupt_trials
