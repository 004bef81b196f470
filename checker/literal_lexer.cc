/*
 * Splits lines into literals and a comment, keeping between calls what a line leaves open.
 * LiteralLexer::read first finishes what state_ says is open, then read_plain goes from quote to
 * quote; character, string and basic_string take one literal and return where plain text resumes,
 * or npos when the line is used up. TextLexer drives the same lexer over a whole text and jumps
 * over lines without quotes. Lines must come in text order, since each starts from the state left
 * before it.
 */
#include "checker/literal_lexer.h"

#include <algorithm>

#include "checker/text_line.h"
#include "checker/text_units.h"

namespace checker {

namespace {

constexpr std::size_t npos = LineLexis::npos;

bool blank(char c) { return c == ' ' || c == '\t'; }

std::size_t skip_blanks(std::string_view line, std::size_t at) {
  while (at < line.size() && blank(line[at]))
    ++at;
  return at;
}

// Also true at the line's end, so a % or [ that is the last byte counts as followed by blanks
// only.
bool blank_from(std::string_view line, std::size_t at) {
  return skip_blanks(line, at) == line.size();
}

// The bytes of the character at line[at]: a valid UTF-8 sequence, else
// one byte.
std::size_t character_size(std::string_view line, std::size_t at) {
  const std::size_t size = utf8_sequence(line.substr(at));
  return size == 0 ? 1 : size;
}

}  // namespace

bool LineLexis::in_literal(std::size_t at) const {
  for (const ByteSpan& span : literals) {
    // The spans are in order, so no later one can hold the byte either.
    if (at < span.begin)
      return false;
    if (at < span.end)
      return true;
  }
  return false;
}

const LineLexis& LiteralLexer::read(std::string_view line) {
  lexis_.literals.clear();
  lexis_.comment = npos;
  std::size_t at = 0;
  switch (state_) {
    case State::plain:
      break;
    case State::verbatim: {
      const std::size_t first = skip_blanks(line, 0);
      if (line.substr(first).substr(0, closer_.size()) != closer_) {
        add(0, line.size());
        return lexis_;
      }
      // The blanks before the closer are literal too: two spaces and ]A" give bytes 0 to 4, and
      // plain text resumes at 5.
      at = first + closer_.size();
      add(0, at);
      state_ = State::plain;
      break;
    }
    case State::continued: {
      // Reset first, because basic_string may set continued again for the next line.
      state_ = State::plain;
      const std::size_t first = skip_blanks(line, 0);
      if (first < line.size() && line[first] == '%') {
        at = basic_string(line, 0, first + 1);
        if (at == npos)
          return lexis_;
      }
      break;
    }
  }
  read_plain(line, at);
  return lexis_;
}

void LiteralLexer::add(std::size_t begin, std::size_t end) {
  if (begin < end)
    lexis_.literals.push_back({begin, end});
}

void LiteralLexer::read_plain(std::string_view line, std::size_t at) {
  // The next quote of each kind, looked for again only once passed, so
  // that a line of many strings is not searched over and over.
  std::size_t double_quote = line.find('"', at);
  std::size_t single_quote = line.find('\'', at);
  while (at < line.size()) {
    const std::size_t quote = std::min(double_quote, single_quote);
    // Looks only before the quote, as dashes after it may be inside the literal. In x "--" -- y
    // the first round finds none, the string ends before 6, and the second round finds the comment
    // at 7.
    const std::size_t dashes = line.substr(0, quote).find("--", at);
    if (dashes != npos) {
      lexis_.comment = dashes;
      return;
    }
    if (quote == npos)
      return;
    at = line[quote] == '"' ? string(line, quote) : character(line, quote);
    if (at == npos)
      return;
    if (double_quote < at)
      double_quote = line.find('"', at);
    if (single_quote < at)
      single_quote = line.find('\'', at);
  }
}

std::size_t LiteralLexer::character(std::string_view line, std::size_t at) {
  std::size_t i = at + 1;
  if (i < line.size() && line[i] == '%') {
    ++i;
    if (i < line.size() && line[i] == '/') {
      const std::size_t slash = line.find('/', i + 1);
      i = slash == npos ? line.size() : slash + 1;
    } else if (i < line.size()) {
      i += character_size(line, i);
    }
  } else if (i < line.size()) {
    // The character is taken even when it is a quote, so ''' is whole while '' is left open.
    i += character_size(line, i);
  }
  if (i < line.size() && line[i] == '\'') {
    add(at, i + 1);
    return i + 1;
  }
  add(at, line.size());  // left open
  return npos;
}

std::size_t LiteralLexer::string(std::string_view line, std::size_t at) {
  std::size_t i = at + 1;
  while (i < line.size() && line[i] != '"' && line[i] != '[' &&
         line[i] != '{' && line[i] != '%')
    ++i;
  // A bracket with text after it, as in "a[i]", leaves this a basic string.
  if (i < line.size() && (line[i] == '[' || line[i] == '{') &&
      blank_from(line, i + 1)) {
    closer_.assign(1, line[i] == '[' ? ']' : '}');
    closer_.append(line.substr(at + 1, i - at - 1));
    closer_ += '"';
    state_ = State::verbatim;
    add(at, line.size());
    return npos;
  }
  return basic_string(line, at, at + 1);
}

std::size_t LiteralLexer::basic_string(std::string_view line,
                                       std::size_t begin, std::size_t from) {
  std::size_t i = from;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '"') {
      add(begin, i + 1);
      return i + 1;
    }
    if (c != '%') {
      ++i;
      continue;
    }
    if (blank_from(line, i + 1)) {
      state_ = State::continued;
      break;
    }
    // This byte exists, since a % that ends the line was caught above.
    if (line[i + 1] == '/') {
      const std::size_t slash = line.find('/', i + 2);
      if (slash == npos)
        break;  // left open
      i = slash + 1;
    } else {
      // One byte after the % is enough: the further bytes of a UTF-8 character are above 127 and
      // match neither a quote nor a %.
      i += 2;
    }
  }
  add(begin, line.size());
  return npos;
}

std::size_t TextLexer::next_quote(std::size_t from) {
  // An npos is kept for good: the search position only moves forward, so no such quote can turn up
  // later.
  if (!searched_ || (double_quote_ != npos && double_quote_ < from))
    double_quote_ = text_.find('"', from);
  if (!searched_ || (single_quote_ != npos && single_quote_ < from))
    single_quote_ = text_.find('\'', from);
  searched_ = true;
  return std::min(double_quote_, single_quote_);
}

const LineLexis& TextLexer::line(std::size_t begin, std::size_t end) {
  while (read_to_ < begin) {
    // While a literal may be open, lines are read one by one, since even a line without quotes can
    // end a continued string.
    if (lexer_.between_literals()) {
      const std::size_t quote = next_quote(read_to_);
      if (quote >= begin) {
        read_to_ = begin;
        break;
      }
      // The lines before the quote's hold no literal.
      const std::size_t lf = text_.rfind('\n', quote);
      // When the quote is on the line at read_to_, the LF found lies before it, and moving there
      // would do nothing or go back.
      if (lf != npos && lf + 1 > read_to_)
        read_to_ = lf + 1;
    }
    const TextLine skipped = text_line(text_, read_to_);
    lexer_.read(text_.substr(skipped.begin, skipped.end - skipped.begin));
    read_to_ = skipped.next;
  }
  read_to_ = text_line(text_, end).next;
  return lexer_.read(text_.substr(begin, end - begin));
}

}  // namespace checker
