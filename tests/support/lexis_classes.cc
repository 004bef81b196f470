/*
 * Writes the checker's lexing of a text as one letter per byte: L in a literal, C in a comment, E
 * in a line end, a dot elsewhere. Each line's lexis is tested for form before its letters are
 * written, and a bad one ends the work with its message.
 */
#include "tests/support/lexis_classes.h"

#include "checker/literal_lexer.h"
#include "checker/text_line.h"

namespace lexis_classes {

namespace {

using checker::LineLexis;

std::string malformed(const LineLexis& lexis, std::string_view line) {
  std::size_t last = 0;
  for (const checker::ByteSpan& span : lexis.literals) {
    // Literals may touch, as `begin` may equal the last end, but not overlap.
    if (span.begin < last || span.begin >= span.end || span.end > line.size())
      return "!a literal out of order, empty or past the line's end";
    last = span.end;
  }
  if (lexis.comment != LineLexis::npos &&
      (line.substr(lexis.comment, 2) != "--" ||
       lexis.in_literal(lexis.comment)))
    return "!a comment that is not at a \"--\" outside literals";
  return {};
}

}  // namespace

std::string classes(std::string_view text, int step) {
  std::string classes(text.size(), '.');
  checker::LiteralLexer lexer;
  checker::TextLexer text_lexer(text);
  int n = 0;
  for (std::size_t begin = 0;;) {
    const checker::TextLine line = checker::text_line(text, begin);
    for (std::size_t i = line.end; i < line.next; ++i)
      classes[i] = 'E';
    const std::string_view bytes = text.substr(begin, line.end - begin);
    if (step == 0 || n++ % step == 0) {
      const LineLexis& lexis = step == 0 ? lexer.read(bytes)
                                         : text_lexer.line(begin, line.end);
      const std::string fault = malformed(lexis, bytes);
      if (!fault.empty())
        return fault;
      for (std::size_t i = 0; i < bytes.size(); ++i)
        if (lexis.in_literal(i))
          classes[begin + i] = 'L';
        else if (lexis.comment != LineLexis::npos && i >= lexis.comment)
          classes[begin + i] = 'C';
    } else {
      for (std::size_t i = begin; i < line.end; ++i)
        classes[i] = '?';
    }
    // A text that ends in a line end stops here, without an empty last line.
    if (line.next == text.size())
      break;
    begin = line.next;
  }
  return classes;
}

}  // namespace lexis_classes
