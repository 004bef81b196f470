/*
 * Makes a uniquely named folder, creates entries in it by relative name, and deletes it whole on
 * destruction; a failed creation throws with the name and the text of errno.
 */
#include "tests/support/temp_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace temp_tree {

namespace {

void check(bool ok, const char* what, std::string_view name) {
  if (!ok)
    throw std::runtime_error(std::string(what) + " " + std::string(name) +
                             ": " + std::strerror(errno));
}

}  // namespace

Tree::Tree() {
  const char* base = std::getenv("TEST_TMPDIR");
  root_ = std::string(base ? base : "/tmp") + "/tree.XXXXXX";
  // mkdtemp replaces the X's inside root_ itself, so root_ holds the real path afterwards.
  check(mkdtemp(root_.data()) != nullptr, "mkdtemp", root_);
}

Tree::~Tree() {
  const std::string command = "rm -rf '" + root_ + "'";
  // A destructor must not throw, so a failed removal is ignored.
  [[maybe_unused]] const int status = std::system(command.c_str());
}

std::string Tree::at(std::string_view name) const {
  return root_ + "/" + std::string(name);
}

void Tree::file(std::string_view name, std::string_view content) const {
  const int fd = ::open(at(name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  check(fd >= 0, "open", name);
  const ssize_t n = ::write(fd, content.data(), content.size());
  ::close(fd);
  // Checked after the close, so that a throw leaves no descriptor open; a short write counts as a
  // failure.
  check(n == static_cast<ssize_t>(content.size()), "write", name);
}

void Tree::folder(std::string_view name) const {
  check(::mkdir(at(name).c_str(), 0755) == 0, "mkdir", name);
}

// A relative target is resolved from the link's own folder, not from the root, and need not exist.
void Tree::link(std::string_view target, std::string_view name) const {
  check(::symlink(std::string(target).c_str(), at(name).c_str()) == 0,
        "symlink", name);
}

void Tree::fifo(std::string_view name) const {
  check(::mkfifo(at(name).c_str(), 0644) == 0, "mkfifo", name);
}

}  // namespace temp_tree
