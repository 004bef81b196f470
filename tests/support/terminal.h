// A real terminal for end-to-end tests: a pty with echo off, so that what
// is typed at the master only reaches the slave; canonical mode, so that
// the slave reads whole typed lines.
#pragma once

#include <string>

namespace terminal {

// Why no pseudo-terminal can be had here (a chroot without /dev/pts, some
// containers), or "" where one can. A test that needs a terminal skips
// with it: TERMINAL_OR_SKIP().
std::string unavailable();

#define TERMINAL_OR_SKIP()                                      \
  do {                                                          \
    if (const std::string why = ::terminal::unavailable();      \
        !why.empty())                                           \
      GTEST_SKIP() << why;                                      \
  } while (0)

struct Terminal {
  Terminal();
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Types keys at the master. Fails once the program has ended and the
  // slave is closed; that is fine.
  void type(const std::string& keys) const;
  void close_slave();
  // The slave's path, as a program could name it.
  std::string slave_name() const;

  int master = -1;
  int slave = -1;
};

}  // namespace terminal
