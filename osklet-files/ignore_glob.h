// The wildcards of an ignore pattern, read once and matched against a
// folder's entry name or a path below a folder: '*' and '?' within one
// name, '[...]' classes, '\' escapes, and "**" across names where it
// stands between slashes.
#pragma once

#include <bitset>
#include <cstdint>
#include <string_view>
#include <vector>

namespace osklet_files {

class Glob {
 public:
  // `across_names`: a run of two or more stars at the start of `text`, or
  // just after a '/', that ends `text` or is followed by a '/' matches
  // across names ("**/", "/**/", "/**"); otherwise every run of stars is
  // one '*'. A glob that is malformed (a class that does not close, an
  // unknown "[:name:]", a '\' at the end) matches nothing.
  Glob(std::string_view text, bool across_names);

  // Whether the whole of `text` matches; `fold_case`: ASCII letters match
  // either case.
  bool matches(std::string_view text, bool fold_case) const;

  bool matches_nothing() const { return broken_; }

 private:
  enum class Kind : std::uint8_t {
    literal,    // one byte
    any,        // '?': one byte but '/'
    set,        // a class: one byte of it, never '/'
    star,       // any bytes but '/'
    dirs,       // "**/": nothing, or names each followed by '/'; then
    dirs_body,  //   the names and slashes it takes
    all,        // a trailing "**": anything
  };
  struct Token {
    Kind kind;
    unsigned char byte;   // literal
    std::uint16_t index;  // set: into sets_
  };

  bool read_class(std::string_view text, std::size_t& at);
  void reach(std::vector<unsigned char>& states, std::size_t i) const;
  bool in_set(const Token& t, unsigned char c, bool fold_case) const;

  std::vector<Token> tokens_;
  std::vector<std::bitset<256>> sets_;
  bool broken_ = false;
};

}  // namespace osklet_files
