/*
 * Turns the protocol's positions into byte offsets and edits a document's text between them. A
 * LineWalk holds one current line, from start_ to the break at end_, and moves forward by
 * searching for the next break. An offset is found by walking to the line, then counting units
 * inside it.
 */
#include "osklet-lsp/document.h"

#include <cstring>

namespace osklet_lsp {

char line_break(std::string_view text) {
  return std::memchr(text.data(), '\n', text.size()) != nullptr ? '\n'
                                                                : '\r';
}

LineWalk::LineWalk(std::string_view text)
    : text_(text), break_(line_break(text)), end_(find_end(0)) {}

std::size_t LineWalk::find_end(std::size_t from) const {
  if (from >= text_.size())
    return text_.size();
  const void* found =
      std::memchr(text_.data() + from, break_, text_.size() - from);
  return found != nullptr ? static_cast<std::size_t>(
                                static_cast<const char*>(found) - text_.data())
                          : text_.size();
}

void LineWalk::to_line(std::uint64_t line) {
  while (line_ < line) {
    if (end_ == text_.size()) {
      past_ = true;
      return;
    }
    start_ = end_ + 1;  // a break is one byte
    end_ = find_end(start_);
    ++line_;
  }
}

void LineWalk::to_offset(std::size_t at) {
  // Needs `at` no greater than the text's size, where end_ stops growing.
  while (end_ < at) {
    start_ = end_ + 1;
    end_ = find_end(start_);
    ++line_;
  }
}

std::size_t LineWalk::offset_of(Position position, Units units) {
  to_line(position.line);
  if (past_)
    return text_.size();
  // Clamped, so that a large 64-bit count does not wrap where size_t is narrower.
  const std::size_t units_in_line =
      position.character > SIZE_MAX ? SIZE_MAX
                                    : static_cast<std::size_t>(
                                          position.character);
  return start_ + checker::bytes_of_units(text_.substr(start_, end_ - start_),
                                          units_in_line, units);
}

std::size_t offset_of(std::string_view text, Position position, Units units) {
  return LineWalk(text).offset_of(position, units);
}

bool Document::replace(Position start, Position end, std::string_view with,
                       Units units) {
  // Compared before walking: the walk cannot go back, so an end on an earlier line would be
  // counted in the start's line.
  if (end.line < start.line ||
      (end.line == start.line && end.character < start.character))
    return false;
  // The end is found going on from the start.
  LineWalk walk(text_);
  const std::size_t from = walk.offset_of(start, units);
  const std::size_t to = walk.offset_of(end, units);
  if (to < from)
    return false;
  text_.replace(from, to - from, with);
  return true;
}

}  // namespace osklet_lsp
