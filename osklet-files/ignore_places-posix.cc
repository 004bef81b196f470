/*
 * Answers questions about the environment and the file system through POSIX calls, reporting
 * failure in the return value.
 */
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "osklet-files/ignore_places.h"

namespace osklet_files {

std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr)
    return std::nullopt;
  return std::string(value);
}

std::optional<std::string> home_folder() { return environment_value("HOME"); }

bool absolute_folder(const std::string& path, std::string& absolute) {
  // realpath allocates the result when given a null buffer, so it is freed here once copied. It
  // fails for a path that does not exist.
  char* real = ::realpath(path.empty() ? "." : path.c_str(), nullptr);
  if (real == nullptr)
    return false;
  absolute = real;
  std::free(real);
  return true;
}

std::size_t root_length(const std::string&) { return 1; }

PlaceKind place_kind(const std::string& path, bool follow) {
  // Without follow, a symbolic link is described itself and so comes out as other.
  struct stat st;
  if ((follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
    return PlaceKind::none;
  return S_ISDIR(st.st_mode)   ? PlaceKind::folder
         : S_ISREG(st.st_mode) ? PlaceKind::file
                               : PlaceKind::other;
}

}  // namespace osklet_files
