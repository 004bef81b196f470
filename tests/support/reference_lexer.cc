/*
 * Labels the bytes of a text in one scan from left to right. The constructor fills the labels with
 * '.' and sets 'E' at line ends; the walk in run then hands each quote to a scanner that marks the
 * literal and returns the index to resume at, so a "--" inside a literal starts no comment.
 * Marking leaves every 'E' alone, which is why line ends must be set first.
 */
#include "tests/support/reference_lexer.h"

#include <cstdint>

namespace reference_lexer {

namespace {

class Reader {
 public:
  explicit Reader(std::string_view text)
      : text_(text), classes_(text.size(), '.') {
    for (std::size_t i = 0; i < text.size(); ++i)
      if (line_end(i))
        classes_[i] = 'E';
  }

  std::string run() {
    std::size_t i = 0;
    while (i < text_.size()) {
      if (line_end(i)) {
        ++i;
      } else if (text_.substr(i, 2) == "--") {
        const std::size_t end = content_end(i);
        mark(i, end, 'C');
        i = end;
      } else if (text_[i] == '\'') {
        i = character(i);
      } else if (text_[i] == '"') {
        i = string(i);
      } else {
        ++i;
      }
    }
    return classes_;
  }

 private:
  bool line_end(std::size_t i) const {
    return text_[i] == '\n' ||
           (text_[i] == '\r' && i + 1 < text_.size() && text_[i + 1] == '\n');
  }

  // The first line end at or after i, or the text's end.
  std::size_t content_end(std::size_t i) const {
    while (i < text_.size() && !line_end(i))
      ++i;
    return i;
  }

  // The start of the line after the one that holds i, or npos.
  std::size_t next_line(std::size_t i) const {
    i = content_end(i);
    if (i == text_.size())
      return std::string_view::npos;
    // content_end stops at a CR only when a LF follows, so both bytes are stepped over. After a
    // final LF this gives the text's size, not npos.
    return text_[i] == '\r' ? i + 2 : i + 1;
  }

  std::size_t skip_blanks(std::size_t i, std::size_t end) const {
    while (i < end && (text_[i] == ' ' || text_[i] == '\t'))
      ++i;
    return i;
  }

  void mark(std::size_t begin, std::size_t end, char c) {
    for (std::size_t i = begin; i < end; ++i)
      if (classes_[i] != 'E')
        classes_[i] = c;
  }

  // The size of a valid UTF-8 character at i, by its code point; 1 for a
  // byte that begins none.
  std::size_t char_size(std::size_t i, std::size_t end) const {
    const auto b = [&](std::size_t k) {
      return static_cast<unsigned char>(text_[k]);
    };
    int size;
    std::uint32_t cp;
    if (b(i) < 0x80)
      return 1;
    if ((b(i) & 0xE0) == 0xC0) {
      size = 2;
      cp = b(i) & 0x1F;
    } else if ((b(i) & 0xF0) == 0xE0) {
      size = 3;
      cp = b(i) & 0x0F;
    } else if ((b(i) & 0xF8) == 0xF0) {
      size = 4;
      cp = b(i) & 0x07;
    } else {
      return 1;
    }
    if (i + size > end)
      return 1;
    for (int k = 1; k < size; ++k) {
      if ((b(i + k) & 0xC0) != 0x80)
        return 1;
      cp = cp << 6 | (b(i + k) & 0x3F);
    }
    // Indexed by size, the smallest code point that needs that many bytes: C0 80 decodes to 0,
    // below 0x80, and so counts as one byte.
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[size] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return 1;
    return static_cast<std::size_t>(size);
  }

  // Takes one character, a % pair or a %/.../ code, then needs a quote: ''' is a whole literal,
  // since the middle quote is read as the character. Otherwise the rest of the line is marked, so
  // 'ab -- c holds no comment.
  std::size_t character(std::size_t at) {
    const std::size_t end = content_end(at);
    std::size_t j = at + 1;
    bool open = false;
    if (j < end && text_[j] == '%') {
      ++j;
      if (j < end && text_[j] == '/') {
        std::size_t k = j + 1;
        while (k < end && text_[k] != '/')
          ++k;
        if (k == end)
          open = true;
        j = k + 1;
      } else if (j < end) {
        j += char_size(j, end);
      }
    } else if (j < end) {
      j += char_size(j, end);
    }
    if (!open && j < end && text_[j] == '\'') {
      mark(at, j + 1, 'L');
      return j + 1;
    }
    mark(at, end, 'L');
    return end;
  }

  std::size_t string(std::size_t at) {
    const std::size_t end = content_end(at);
    std::size_t j = at + 1;
    while (j < end && std::string_view("\"[{%").find(text_[j]) ==
                          std::string_view::npos)
      ++j;
    // A bracket opens a verbatim string only when it comes before any other quote or % and nothing
    // but blanks follow it on the line.
    if (j < end && (text_[j] == '[' || text_[j] == '{') &&
        skip_blanks(j + 1, end) == end) {
      // The text between the quote and the bracket must return at the end: "abc[ is closed by
      // ]abc" after leading blanks.
      std::string closer(1, text_[j] == '[' ? ']' : '}');
      closer += text_.substr(at + 1, j - at - 1);
      closer += '"';
      mark(at, end, 'L');
      for (std::size_t line = next_line(at); line != std::string_view::npos;
           line = next_line(line)) {
        const std::size_t line_end = content_end(line);
        const std::size_t first = skip_blanks(line, line_end);
        if (first + closer.size() <= line_end &&
            text_.substr(first, closer.size()) == closer) {
          mark(line, first + closer.size(), 'L');
          return first + closer.size();
        }
        mark(line, line_end, 'L');
      }
      return text_.size();
    }
    // A basic string, over its continuation lines.
    std::size_t begin = at;
    std::size_t line_end = end;
    j = at + 1;
    for (;;) {
      if (j >= line_end) {
        mark(begin, line_end, 'L');
        return line_end;
      }
      if (text_[j] == '"') {
        mark(begin, j + 1, 'L');
        return j + 1;
      }
      if (text_[j] != '%') {
        ++j;
        continue;
      }
      // Only blanks after the % mean the string may go on in the next line.
      if (skip_blanks(j + 1, line_end) == line_end) {
        mark(begin, line_end, 'L');
        const std::size_t line = next_line(j);
        if (line == std::string_view::npos)
          return text_.size();
        const std::size_t next_end = content_end(line);
        const std::size_t first = skip_blanks(line, next_end);
        // With no % to resume at, the literal ended on the line before, and this line is scanned
        // afresh as code.
        if (first == next_end || text_[first] != '%')
          return line;
        begin = line;
        line_end = next_end;
        j = first + 1;
        continue;
      }
      // Reading j + 1 stays within the line, as a % in last place was already handled as a
      // continuation.
      if (text_[j + 1] == '/') {
        std::size_t k = j + 2;
        while (k < line_end && text_[k] != '/')
          ++k;
        if (k == line_end) {
          mark(begin, line_end, 'L');
          return line_end;
        }
        j = k + 1;
      } else {
        // Skipping the byte after the % keeps %" from ending the string and the second % of %%
        // from starting another escape.
        j += 2;
      }
    }
  }

  std::string_view text_;
  std::string classes_;
};

}  // namespace

std::string classes(std::string_view text) { return Reader(text).run(); }

}  // namespace reference_lexer
