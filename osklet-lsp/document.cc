/*
 * Turns line and character positions into byte offsets by scanning the text from its start, and
 * edits a document through them. No line index is kept, so an edit leaves nothing else to update,
 * and each lookup costs a walk over the lines before it.
 */
#include "osklet-lsp/document.h"

#include <cstring>

namespace osklet_lsp {

std::size_t line_end(std::string_view text, std::size_t from) {
  if (from >= text.size())
    return text.size();
  const char* begin = text.data() + from;
  const std::size_t size = text.size() - from;
  const void* lf = std::memchr(begin, '\n', size);
  const std::size_t before_lf =
      lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) -
                                               begin)
                    : size;
  // Looks only before the LF, so the earlier of the two breaks wins: in "a\rb\n" from 0 the LF is
  // at 3 and the result is 1.
  const void* cr = std::memchr(begin, '\r', before_lf);
  if (cr != nullptr)
    return from +
           static_cast<std::size_t>(static_cast<const char*>(cr) - begin);
  return from + before_lf;
}

std::size_t break_size(std::string_view text, std::size_t at) {
  if (at >= text.size())
    return 0;
  return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2
                                                                          : 1;
}

std::size_t offset_of(std::string_view text, Position position, Units units) {
  std::size_t start = 0;
  for (std::uint64_t line = 0; line < position.line; ++line) {
    const std::size_t end = line_end(text, start);
    if (end == text.size())
      return end;
    start = end + break_size(text, end);
  }
  const std::string_view line =
      text.substr(start, line_end(text, start) - start);
  // Where size_t is narrower than 64 bits a plain cast would wrap a huge character to a small one;
  // this keeps it past the line's end.
  const std::size_t units_in_line =
      position.character > SIZE_MAX ? SIZE_MAX
                                    : static_cast<std::size_t>(
                                          position.character);
  return start + checker::bytes_of_units(line, units_in_line, units);
}

bool Document::replace(Position start, Position end, std::string_view with,
                       Units units) {
  if (end.line < start.line ||
      (end.line == start.line && end.character < start.character))
    return false;
  // Both offsets are taken before the text changes, as both positions refer to the old text.
  const std::size_t from = offset_of(text_, start, units);
  const std::size_t to = offset_of(text_, end, units);
  if (to < from)
    return false;
  text_.replace(from, to - from, with);
  return true;
}

}  // namespace osklet_lsp
