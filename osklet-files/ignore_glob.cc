/*
 * Compiles a wildcard pattern once into a flat list of tokens, then matches text by advancing a
 * set of positions in that list, one byte at a time. The constructor scans the pattern from left
 * to right and hands each '[' to read_class, which puts the class in sets_ and a token with its
 * index in tokens_. In matches, position i is marked when the tokens before it can have taken the
 * text so far, and reach adds the positions that follow without a byte. Matching changes neither
 * list; its working buffers belong to the thread.
 */
#include "osklet-files/ignore_glob.h"

#include "osklet-files/ascii_case.h"

#include <utility>

namespace osklet_files {

namespace {

bool same(unsigned char a, unsigned char b, bool fold_case) {
  return a == b || (fold_case && ascii_lower(a) == ascii_lower(b));
}

// The bytes of a named class, "[:alpha:]" and the like, in the C locale.
bool named_class(std::string_view name, std::bitset<256>& set) {
  struct Named {
    std::string_view name;
    bool (*has)(int c);
  };
  // No test here holds for a byte from 128 up, so such a byte is in no named class, and a negated
  // one, as in "[![:alpha:]]", takes it.
  static constexpr Named kClasses[] = {
      {"alnum", [](int c) { return (c >= '0' && c <= '9') ||
                                   (c >= 'a' && c <= 'z') ||
                                   (c >= 'A' && c <= 'Z'); }},
      {"alpha", [](int c) { return (c >= 'a' && c <= 'z') ||
                                   (c >= 'A' && c <= 'Z'); }},
      {"blank", [](int c) { return c == ' ' || c == '\t'; }},
      {"cntrl", [](int c) { return c < 32 || c == 127; }},
      {"digit", [](int c) { return c >= '0' && c <= '9'; }},
      {"graph", [](int c) { return c > 32 && c < 127; }},
      {"lower", [](int c) { return c >= 'a' && c <= 'z'; }},
      {"print", [](int c) { return c >= 32 && c < 127; }},
      {"punct", [](int c) { return c > 32 && c < 127 &&
                                   !((c >= '0' && c <= '9') ||
                                     (c >= 'a' && c <= 'z') ||
                                     (c >= 'A' && c <= 'Z')); }},
      {"space", [](int c) { return c == ' ' || (c >= 9 && c <= 13); }},
      {"upper", [](int c) { return c >= 'A' && c <= 'Z'; }},
      {"xdigit", [](int c) { return (c >= '0' && c <= '9') ||
                                    (c >= 'a' && c <= 'f') ||
                                    (c >= 'A' && c <= 'F'); }},
  };
  for (const Named& n : kClasses) {
    if (n.name != name)
      continue;
    for (int c = 0; c < 256; ++c)
      if (n.has(c))
        set.set(static_cast<std::size_t>(c));
    return true;
  }
  return false;
}

}  // namespace

Glob::Glob(std::string_view text, bool across_names) {
  std::size_t i = 0;
  while (i < text.size() && !broken_) {
    const char c = text[i];
    if (c == '\\') {
      if (i + 1 == text.size()) {
        broken_ = true;
        break;
      }
      tokens_.push_back(
          {Kind::escaped, static_cast<unsigned char>(text[i + 1]), 0});
      i += 2;
    } else if (c == '?') {
      tokens_.push_back({Kind::any, 0, 0});
      ++i;
    } else if (c == '[') {
      ++i;
      // On success read_class has moved i past the ']' and added the token itself; on failure i
      // stays put, and it is broken_ that ends the loop.
      broken_ = !read_class(text, i);
    } else if (c == '*') {
      std::size_t end = i;
      while (end < text.size() && text[end] == '*')
        ++end;
      const bool between = across_names && end - i >= 2 &&
                           (i == 0 || text[i - 1] == '/');
      if (between && end == text.size()) {
        tokens_.push_back({Kind::all, 0, 0});
      } else if (between && text[end] == '/') {
        // A dirs must have its dirs_body right after it: reach skips the pair by adding 2.
        tokens_.push_back({Kind::dirs, 0, 0});
        tokens_.push_back({Kind::dirs_body, 0, 0});
        ++end;  // the slash is the run's own
      } else if (between && text[end] == '\\' && end + 1 < text.size() &&
                 text[end + 1] == '/') {
        // An escaped slash after the run: the run takes slashes, but not
        // nothing, since the slash must still be matched.
        tokens_.push_back({Kind::all, 0, 0});
      } else if (tokens_.empty() || tokens_.back().kind != Kind::star) {
        tokens_.push_back({Kind::star, 0, 0});
      }
      i = end;
    } else {
      tokens_.push_back({Kind::literal, static_cast<unsigned char>(c), 0});
      ++i;
    }
  }
  if (broken_) {
    tokens_.clear();
    sets_.clear();
  }
  last_name_only_ = tokens_.size() >= 2 && tokens_[0].kind == Kind::dirs &&
                    !crosses_names(2) && slashes() == 0;
}

// Reads a class after its '[', up to and past its ']'. False when it is
// malformed.
bool Glob::read_class(std::string_view text, std::size_t& at) {
  Class set;
  std::size_t i = at;
  if (i < text.size() && (text[i] == '!' || text[i] == '^')) {
    set.negated = true;
    ++i;
  }
  // The byte before, which a '-' makes a range from; -1 after a range or a
  // named class, and at the start.
  int previous = -1;
  // A ']' in first place is a byte of the class, after a '!' or '^' too: "[]a]" takes ']' or 'a'.
  bool first = true;
  for (;;) {
    if (i >= text.size())
      return false;
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ']' && !first) {
      ++i;
      break;
    }
    first = false;
    if (c == '\\') {
      if (++i >= text.size())
        return false;
      c = static_cast<unsigned char>(text[i++]);
      set.named_bytes.set(c);
      // An escaped byte can begin a range as a plain one does. A '-' just before the closing ']'
      // falls through to the last branch and stands for itself.
      previous = c;
    } else if (c == '-' && previous >= 0 && i + 1 < text.size() &&
               text[i + 1] != ']') {
      i += 1;
      unsigned char high = static_cast<unsigned char>(text[i++]);
      if (high == '\\') {
        if (i >= text.size())
          return false;
        high = static_cast<unsigned char>(text[i++]);
      }
      // The counter is an int so that a range ending at 255 stops; an unsigned char would wrap to
      // 0. A reversed range adds nothing here.
      for (int b = previous; b <= high; ++b)
        set.ranges.set(static_cast<std::size_t>(b));
      previous = -1;
    } else if (c == '[' && i + 1 < text.size() && text[i + 1] == ':') {
      // In "[[:digit:]]" i is 1 and close is 9, so the name is the 5 bytes from 3, and reading
      // goes on at 10, the outer ']'.
      const std::size_t close = text.find(']', i + 2);
      if (close == std::string_view::npos)
        return false;
      if (close < i + 3 || text[close - 1] != ':') {
        // No ":]" before the next ']': the '[' is a byte of the class.
        set.named_bytes.set('[');
        previous = '[';
        ++i;
        continue;
      }
      const std::string_view name = text.substr(i + 2, close - 1 - (i + 2));
      if (!named_class(name, set.named_classes))
        return false;
      // Kept apart because a folded byte is lower case and would not be found among the bytes of
      // "upper".
      set.upper = set.upper || name == "upper";
      previous = -1;
      i = close + 1;
    } else {
      set.named_bytes.set(c);
      previous = c;
      ++i;
    }
  }
  at = i;
  // The index is taken before the push, so it is the place the class is about to fill.
  tokens_.push_back(
      {Kind::set, 0, static_cast<std::uint16_t>(sets_.size())});
  sets_.push_back(set);
  // The index has 16 bits: the glob is given up at 65536 classes, before an index could wrap.
  return sets_.size() <= 0xffff;
}

bool Glob::in_set(const Token& t, unsigned char c, bool fold_case) const {
  // Tested ahead of the negation, or "[!x]" would take a '/'.
  if (c == '/')
    return false;
  const Class& set = sets_[t.index];
  bool in;
  if (!fold_case) {
    in = set.named_bytes.test(c) || set.ranges.test(c) ||
         set.named_classes.test(c);
  } else {
    // Ranges are tried in both cases: for 'b' against "[A-C]", 'b' is outside the range but 'B' is
    // inside. Named bytes are tried in lower case only.
    const unsigned char l = ascii_lower(c);
    in = set.named_bytes.test(l) || set.ranges.test(l) ||
         set.ranges.test(ascii_upper(l)) || set.named_classes.test(l) ||
         (set.upper && l >= 'a' && l <= 'z');
  }
  return in != set.negated;
}

bool Glob::crosses_names(std::size_t from) const {
  for (std::size_t i = from; i < tokens_.size(); ++i)
    if (tokens_[i].kind == Kind::dirs || tokens_[i].kind == Kind::all)
      return true;
  return false;
}

std::size_t Glob::slashes() const {
  std::size_t n = 0;
  for (const Token& t : tokens_)
    if ((t.kind == Kind::literal || t.kind == Kind::escaped) && t.byte == '/')
      ++n;
  return n;
}

// Marks state `i` and the states reached from it without taking a byte.
void Glob::reach(std::vector<unsigned char>& states, std::size_t i) const {
  // Position tokens_.size() is the end of the glob. Stopping at a marked position keeps the work
  // for one byte bounded by the number of tokens, however many paths lead there.
  while (i < tokens_.size() + 1 && !states[i]) {
    states[i] = 1;
    if (i == tokens_.size())
      return;
    const Kind k = tokens_[i].kind;
    if (k == Kind::dirs) {
      reach(states, i + 2);  // no name at all
      i += 1;
    } else if (k == Kind::star || k == Kind::all) {
      i += 1;
    } else {
      return;
    }
  }
}

// The states of the tokens run side by side over the text: time in
// proportion to the text's length by the glob's, whatever the glob.
bool Glob::matches(std::string_view text, bool fold_case) const {
  // A broken glob has no tokens, and without this test it would match empty text.
  if (broken_)
    return false;
  const std::size_t n = tokens_.size();
  std::size_t first = 0;
  if (last_name_only_) {
    const std::size_t slash = text.rfind('/');
    if (slash != std::string_view::npos)
      text.remove_prefix(slash + 1);
    first = 2;
  }
  // Kept between calls to reuse their storage; assign clears what an earlier glob left and sets
  // the size for this one.
  thread_local std::vector<unsigned char> now, next;
  now.assign(n + 1, 0);
  reach(now, first);
  for (const char ch : text) {
    const unsigned char c = static_cast<unsigned char>(ch);
    next.assign(n + 1, 0);
    bool any = false;
    // For "a*b" on "ab", position 0 is marked at first; 'a' marks 1 and, as the star may take
    // nothing, 2; 'b' then moves 2 to 3, the end. Writing to next, not now, keeps one byte from
    // being taken twice.
    for (std::size_t i = 0; i < n; ++i) {
      if (!now[i])
        continue;
      const Token& t = tokens_[i];
      std::size_t to = n + 1;  // none
      switch (t.kind) {
        case Kind::literal:
          if (same(c, t.byte, fold_case))
            to = i + 1;
          break;
        case Kind::escaped:
          // Only the text's byte is folded, so with fold_case an escaped 'A' takes neither 'a' nor
          // 'A'.
          if ((fold_case ? ascii_lower(c) : c) == t.byte)
            to = i + 1;
          break;
        case Kind::any:
          if (c != '/')
            to = i + 1;
          break;
        case Kind::set:
          if (in_set(t, c, fold_case))
            to = i + 1;
          break;
        case Kind::star:
          if (c != '/')
            to = i;
          break;
        case Kind::dirs:
          break;
        case Kind::dirs_body:
          reach(next, i);
          any = true;
          if (c == '/')
            to = i + 1;
          break;
        case Kind::all:
          to = i;
          break;
      }
      if (to <= n) {
        reach(next, to);
        any = true;
      }
    }
    // With no position left, no later byte can bring one back.
    if (!any)
      return false;
    std::swap(now, next);
  }
  // The end counts only after the last byte, so the glob has to take the whole text.
  return now[n] != 0;
}

}  // namespace osklet_files
