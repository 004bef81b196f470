// The real osklet-files and osklet of the end-to-end tests, run as
// separate processes.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/subprocess.h"

namespace tool_runs {

subprocess::Result run_files(std::vector<std::string> arguments,
                             std::string_view input = {});
// The same, run in the folder `folder`.
subprocess::Result run_files_in(const std::string& folder,
                                std::vector<std::string> arguments,
                                std::string_view input = {});

// osklet's output for the file at `path` on its standard input, each
// leading "-" replaced by `shown`.
std::string osklet_on(const std::string& path, const std::string& shown);

// osklet's output for a text, each leading "-" replaced by a name: osklet
// runs once for each distinct text, however many files hold it.
class OskletOutputs {
 public:
  std::string of(const std::string& text, const std::string& shown);

 private:
  std::map<std::string, std::string> outputs_;
};

// Waits for the child to end, but kills it after `seconds`: generous, so
// that only a run that hangs fails this way.
subprocess::Result finish_within(subprocess::Child& child, int seconds);

}  // namespace tool_runs
