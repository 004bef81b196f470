// Outputs the tests expect, written out once, independently of the code
// that produces them.
#pragma once

#include <string>

namespace expected_text {

// vantrel's seven lines for names already case-mapped.
std::string functor_class(const std::string& functor,
                          const std::string& target,
                          const std::string& function);

// What the frame fixture writes for `count` pieces: the numbers from 0,
// each followed by a space, every seventh by a LF.
std::string fixture_stream(long count);

}  // namespace expected_text
