// The one setting of a git configuration file that the walk needs: where
// the global excludes file is (core.excludesFile), read by git's rules for
// the file's syntax. Nothing else is kept, and "include" is not followed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace osklet_files {

// The last value of core.excludesFile in `text`, unquoted and unescaped
// but as written otherwise ("~" not expanded); nothing when it is not set.
// A line that git would refuse ends the reading: what came before it
// stands.
std::optional<std::string> config_excludes_file(std::string_view text);

}  // namespace osklet_files
