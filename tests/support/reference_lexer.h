// Eiffel's literals and comments found the slow, obvious way, one byte
// after another over the whole text, for comparing the checker's lexer and
// the fix with.
#pragma once

#include <string>
#include <string_view>

namespace reference_lexer {

// One letter for each byte of `text`: 'L' in a literal, 'C' in a comment
// (from its "--" on), 'E' a line end (a LF, or the CR of a CR LF), '.'
// anything else.
std::string classes(std::string_view text);

}  // namespace reference_lexer
