// What --version prints for the companion programs: the name and version,
// then the copyright, the licence and the warranty, as users of GNU-style
// tools expect.
#pragma once

#include <string>
#include <string_view>

namespace frame {

std::string version_text(std::string_view program, std::string_view version);

}  // namespace frame
