/*
 * Scans a configuration text once, from front to back, and keeps the latest value of one key.
 * read() looks at the first character that is not blank and passes control to section(), which
 * records whether the core section is open, or to entry(), which uses that to decide whether a
 * value counts. Both move the shared position `at_`, and a false return from either ends the scan
 * with what `found_` holds by then.
 */
#include "osklet-files/git_config.h"

#include "checker/text_units.h"
#include "osklet-files/ascii_case.h"

namespace osklet_files {

namespace {

// A line feed is not among them: it ends entries, so skip_spaces() must stop at it. A carriage
// return is, which lets lines ending in CR LF read like the others.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

bool is_key_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '-';
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {
    if (text_.starts_with(checker::kByteOrderMark))
      text_.remove_prefix(checker::kByteOrderMark.size());
  }

  std::optional<std::string> read() {
    for (;;) {
      skip_spaces();
      if (at_end())
        return found_;
      const char c = text_[at_];
      if (c == '\n') {
        ++at_;
      } else if (c == '#' || c == ';') {
        skip_line();
      } else if (c == '[') {
        if (!section())
          return found_;
      } else if (is_key_char(c) && !(c >= '0' && c <= '9') && c != '-') {
        if (!entry())
          return found_;
      } else {
        return found_;
      }
    }
  }

 private:
  bool at_end() const { return at_ >= text_.size(); }
  void skip_spaces() {
    while (!at_end() && is_space(text_[at_]))
      ++at_;
  }
  void skip_line() {
    while (!at_end() && text_[at_] != '\n')
      ++at_;
  }

  // "[name]", "[name "subsection"]" or the old "[name.subsection]".
  bool section() {
    ++at_;
    const std::size_t start = at_;
    while (!at_end() && (is_key_char(text_[at_]) || text_[at_] == '.'))
      ++at_;
    const std::string_view name = text_.substr(start, at_ - start);
    if (at_end())
      return false;
    if (text_[at_] == ']') {
      ++at_;
      // The name may hold dots here, so "core.x" is compared whole and does not open the core
      // section.
      in_core_ = same_ignoring_case(name, "core");
      return true;
    }
    if (!is_space(text_[at_]))
      return false;
    skip_spaces();
    if (at_end() || text_[at_] != '"')
      return false;
    ++at_;
    // A subsection: "core" with one is another section.
    for (;;) {
      if (at_end() || text_[at_] == '\n')
        return false;
      const char c = text_[at_++];
      if (c == '"')
        break;
      if (c == '\\') {
        if (at_end() || text_[at_] == '\n')
          return false;
        ++at_;
      }
    }
    if (at_end() || text_[at_] != ']')
      return false;
    ++at_;
    in_core_ = false;
    return true;
  }

  // "key = value", or "key" alone (true, which is no path).
  bool entry() {
    const std::size_t start = at_;
    while (!at_end() && is_key_char(text_[at_]))
      ++at_;
    const std::string_view key = text_.substr(start, at_ - start);
    skip_spaces();
    std::string value;
    bool has_value = false;
    if (!at_end() && text_[at_] == '=') {
      ++at_;
      has_value = true;
      // A malformed value returns before `found_` is touched: after `excludesfile = a`, a line
      // `excludesfile = "b` without its closing quote leaves "a".
      if (!read_value(value))
        return false;
    } else if (!at_end() && text_[at_] != '\n' && text_[at_] != '#' &&
               text_[at_] != ';') {
      return false;
    } else {
      skip_line();
    }
    if (in_core_ && same_ignoring_case(key, "excludesFile")) {
      // A bare key clears an earlier value instead of leaving it, as the last setting wins.
      if (has_value)
        found_ = std::move(value);
      else
        found_.reset();
    }
    return true;
  }

  // Up to the end of the line (or of a comment), quotes and escapes read;
  // spaces outside quotes dropped at either end, each one inside taken as
  // a space.
  bool read_value(std::string& value) {
    bool quoted = false;
    std::size_t spaces = 0;
    while (!at_end()) {
      const char c = text_[at_++];
      if (c == '\n') {
        if (quoted)
          return false;
        return true;
      }
      if (!quoted && is_space(c)) {
        if (!value.empty())
          ++spaces;
        continue;
      }
      if (!quoted && (c == '#' || c == ';')) {
        skip_line();
        return true;
      }
      // Blanks are only counted until something follows them. For `a  b  ; c`, two are added
      // before the b, while the two after it are still pending at the semicolon and get dropped.
      value.append(spaces, ' ');
      spaces = 0;
      if (c == '"') {
        quoted = !quoted;
        continue;
      }
      if (c != '\\') {
        value += c;
        continue;
      }
      if (at_end())
        return false;
      switch (text_[at_++]) {
        case '\n': break;  // the value goes on on the next line
        case '\\': value += '\\'; break;
        case '"': value += '"'; break;
        case 'n': value += '\n'; break;
        case 't': value += '\t'; break;
        case 'b': value += '\b'; break;
        default: return false;
      }
    }
    // The text may end without a line feed, but not inside quotes.
    return !quoted;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  bool in_core_ = false;
  std::optional<std::string> found_;
};

}  // namespace

std::optional<std::string> config_excludes_file(std::string_view text) {
  return Reader(text).read();
}

}  // namespace osklet_files
