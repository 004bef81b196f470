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
  // Whether it may match a '/' of its own: its "**" match across names.
  bool crosses_names(std::size_t from = 0) const;
  // The slashes it matches otherwise, one for each '/' written (or
  // escaped) outside a class.
  std::size_t slashes() const;

 private:
  enum class Kind : std::uint8_t {
    literal,    // one byte
    escaped,    // one byte after a '\', which git does not fold: folded,
                // an upper-case one matches nothing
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

  // A class as git folds it: the byte folded to lower case is held
  // against the bytes named as they are written (so an upper-case one
  // matches nothing), and the ranges and named classes take either case.
  struct Class {
    std::bitset<256> named_bytes;  // written alone, or escaped
    std::bitset<256> ranges;
    std::bitset<256> named_classes;
    bool upper = false;  // "[:upper:]", which takes every letter folded
    bool negated = false;
  };

  bool read_class(std::string_view text, std::size_t& at);
  void reach(std::vector<unsigned char>& states, std::size_t i) const;
  bool in_set(const Token& t, unsigned char c, bool fold_case) const;

  std::vector<Token> tokens_;
  std::vector<Class> sets_;
  // A glob "**/" and then no slash at all matches a path whose last name
  // the rest matches: tried on that name alone, from the token after the
  // "**/", rather than on every byte of a long path.
  bool last_name_only_ = false;
  bool broken_ = false;
};

}  // namespace osklet_files
