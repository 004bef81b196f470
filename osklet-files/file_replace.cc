#include "osklet-files/file_replace.h"

#include <atomic>

namespace osklet_files {

namespace {

// The workers make temporary files at once: each gets a number of its own.
std::atomic<unsigned> next_temporary{0};

}  // namespace

std::string temporary_name(std::uint64_t process) {
  return ".osklet-fix-" + std::to_string(process) + "-" +
         std::to_string(next_temporary.fetch_add(1));
}

}  // namespace osklet_files
