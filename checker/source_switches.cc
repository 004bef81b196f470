#include "checker/source_switches.h"

#include <algorithm>
#include <cstring>

#include "checker/text_line.h"

namespace checker {

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool blank(char c) { return c == ' ' || c == '\t'; }

std::size_t skip_blanks(std::string_view text, std::size_t at) {
  while (at < text.size() && blank(text[at]))
    ++at;
  return at;
}

}  // namespace

// Sixteen bytes, held in a register where the target has them.
typedef unsigned char Bytes __attribute__((vector_size(16)));

std::size_t find_switch_word(std::string_view text, std::size_t from) {
  // Most texts hold no switch, and every one is searched: 32 bytes at a
  // time for the word's "kl", rare in a text, then the word where that
  // pair stands. (glibc's memmem took a sixth of the check's time on the
  // benchmark's tree, this under half of that.)
  constexpr std::size_t kPair = 2;  // where "kl" is in the word
  static_assert(kSwitchWord.substr(kPair, 2) == "kl");
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t at = from + kPair;
  Bytes k;
  Bytes l;
  for (int i = 0; i < 16; ++i) {
    k[i] = 'k';
    l[i] = 'l';
  }
  for (; at + 33 <= size; at += 32) {
    Bytes a, b, c, d;
    std::memcpy(&a, bytes + at, 16);
    std::memcpy(&b, bytes + at + 1, 16);
    std::memcpy(&c, bytes + at + 16, 16);
    std::memcpy(&d, bytes + at + 17, 16);
    const Bytes pairs = ((a == k) & (b == l)) | ((c == k) & (d == l));
    std::uint64_t any[2];
    std::memcpy(any, &pairs, sizeof any);
    if ((any[0] | any[1]) == 0)
      continue;
    for (std::size_t j = at; j < at + 32; ++j)
      if (text.substr(j - kPair, kSwitchWord.size()) == kSwitchWord)
        return j - kPair;
  }
  return text.find(kSwitchWord, at - kPair);
}

Switch line_switch(std::string_view line, const LineLexis& lexis) {
  if (lexis.comment == LineLexis::npos)
    return Switch::none;
  // "--", blanks, the word, blanks, the switch's name, blanks, the end.
  const std::string_view comment = line.substr(lexis.comment);
  std::size_t at = skip_blanks(comment, 2);
  if (comment.substr(at, kSwitchWord.size()) != kSwitchWord)
    return Switch::none;
  at = skip_blanks(comment, at + kSwitchWord.size());
  std::size_t end = at;
  while (end < comment.size() && !blank(comment[end]))
    ++end;
  if (skip_blanks(comment, end) != comment.size())
    return Switch::none;
  const std::string_view name = comment.substr(at, end - at);
  if (name == "ignore-line")
    return Switch::ignore_line;
  // "off" and "on" stand alone on their lines.
  if (skip_blanks(line, 0) != lexis.comment)
    return Switch::none;
  if (name == "off")
    return Switch::off;
  if (name == "on")
    return Switch::on;
  return Switch::none;
}

void SwitchedLines::add(std::int64_t number, Switch s) {
  switch (s) {
    case Switch::none:
      return;
    case Switch::ignore_line:
      if (open_from_ == 0)
        ranges_.push_back({number, number});
      return;
    case Switch::off:
      if (open_from_ == 0)
        open_from_ = number;
      return;
    case Switch::on:
      if (open_from_ != 0)
        ranges_.push_back({open_from_, number});
      open_from_ = 0;
      return;
  }
}

bool SwitchedLines::off(std::int64_t number) const {
  if (open_from_ != 0 && number >= open_from_)
    return true;
  // The first range that ends at or after the line.
  const auto at = std::lower_bound(
      ranges_.begin(), ranges_.end(), number,
      [](const Range& r, std::int64_t n) { return r.last < n; });
  return at != ranges_.end() && at->first <= number;
}

std::vector<SwitchedLines::Range> SwitchedLines::ranges() const {
  std::vector<Range> all = ranges_;
  if (open_from_ != 0)
    all.push_back({open_from_, kNoEnd});
  return all;
}

SwitchedLines find_switches(std::string_view text) {
  SwitchedLines lines;
  std::size_t hit = find_switch_word(text);
  if (hit == npos)
    return lines;
  TextLexer lexer(text);
  std::int64_t number = 1;
  std::size_t counted = 0;  // the line feeds before it are in `number`
  while (hit != npos) {
    const std::size_t lf = hit == 0 ? npos : text.rfind('\n', hit - 1);
    const std::size_t begin = lf == npos ? 0 : lf + 1;
    number += std::count(text.begin() + static_cast<std::ptrdiff_t>(counted),
                         text.begin() + static_cast<std::ptrdiff_t>(begin),
                         '\n');
    counted = begin;
    const TextLine line = text_line(text, begin);
    lines.add(number,
              line_switch(text.substr(line.begin, line.end - line.begin),
                          lexer.line(line.begin, line.end)));
    hit = find_switch_word(text, line.next);
  }
  return lines;
}

}  // namespace checker
