// The checker's lexer as the letters of the reference lexer
// (reference_lexer.h), for comparing the two.
#pragma once

#include <string>
#include <string_view>

namespace lexis_classes {

// The letters for `text`: read line by line with a LiteralLexer when
// `step` is 0, else with a TextLexer asked about every step-th line only,
// the lines not asked about '?' but for their line ends. A lexis that is
// not well formed (literals out of order, overlapping, empty or past the
// line's end, a comment in a literal or not at a "--") gives a message
// instead, which begins with '!'.
std::string classes(std::string_view text, int step);

}  // namespace lexis_classes
