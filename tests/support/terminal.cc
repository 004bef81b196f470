/*
 * Opens pseudo-terminal pairs for tests. unavailable() opens one only as a trial and closes it at
 * once, while a Terminal holds both ends from construction, sends input through the master, and
 * gives up the slave in close_slave() or at destruction.
 */
#include "tests/support/terminal.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace terminal {

std::string unavailable() {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
    return std::string("no pseudo-terminal to be had here (openpty: ") +
           std::strerror(errno) + "; in a chroot, mount devpts on /dev/pts)";
  close(slave);
  close(master);
  return "";
}

Terminal::Terminal() {
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error("openpty");
  // Only the slave, as the child's stdin, may reach the child: a master
  // it held would keep the terminal from hanging up.
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  termios mode;
  tcgetattr(slave, &mode);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(slave, TCSANOW, &mode);
}

Terminal::~Terminal() {
  close_slave();
  if (master >= 0)
    close(master);
}

void Terminal::type(const std::string& keys) const {
  [[maybe_unused]] const ssize_t n = write(master, keys.data(), keys.size());
}

void Terminal::close_slave() {
  if (slave >= 0)
    close(slave);
  // The -1 makes a second call harmless: the destructor calls this again, and closing the old
  // number could hit a descriptor opened since.
  slave = -1;
}

std::string Terminal::slave_name() const {
  char name[256];
  // After close_slave() the lookup fails on -1, which gives "".
  return ttyname_r(slave, name, sizeof name) == 0 ? name : "";
}

}  // namespace terminal
