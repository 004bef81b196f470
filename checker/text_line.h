// A text's lines as the checker reads a file: each ends at a LF, a CR
// right before the LF belongs to the line end, and the text's end ends the
// last line.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace checker {

// A Ctrl-Z ends the text that the checker reads of a file.
inline constexpr char kCtrlZ = '\x1A';

// The part of a file's text that is checked (and fixed): up to a Ctrl-Z.
inline std::string_view checked_part(std::string_view text) {
  return text.substr(0, text.find(kCtrlZ));
}

struct TextLine {
  std::size_t begin;
  std::size_t end;   // where the line end (LF or CR LF) begins
  std::size_t next;  // where the next line begins: past the LF
};

// The line that begins at text[begin], which is at most text.size().
inline TextLine text_line(std::string_view text, std::size_t begin) {
  if (begin == text.size())
    return {begin, begin, begin};
  const void* lf =
      std::memchr(text.data() + begin, '\n', text.size() - begin);
  if (lf == nullptr)
    return {begin, text.size(), text.size()};
  const auto at =
      static_cast<std::size_t>(static_cast<const char*>(lf) - text.data());
  const std::size_t end = at > begin && text[at - 1] == '\r' ? at - 1 : at;
  return {begin, end, at + 1};
}

}  // namespace checker
