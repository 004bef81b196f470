/*
 * Runs the layout fix on a text and compares what comes out with what went in, by means slower and
 * plainer than the fix's own. broken_promise works from the bytes outward: kept bytes and runs
 * first, then literals, faults, lines and a second fix, returning at the first mismatch. Later
 * steps index lines by number and rely on the earlier ones having matched. random_text makes
 * inputs for it, and shown and bytes_of turn blanks into visible signs and back.
 */
#include "tests/support/fix_properties.h"

#include <cstdint>
#include <vector>

#include "checker/layout_fix.h"
#include "checker/text_line.h"
#include "tests/support/reference_check.h"
#include "tests/support/reference_lexer.h"

namespace fix_properties {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// The bytes that are not tabs or spaces, in order, and for each whether a
// run of them stands before it.
struct Kept {
  std::string bytes;
  std::vector<bool> after_run;
};

// A run is recorded with the byte that follows it, so one at the very end of the text leaves no
// trace here.
Kept kept(std::string_view text) {
  Kept k;
  bool run = false;
  for (const char c : text) {
    if (blank(c)) {
      run = true;
      continue;
    }
    k.bytes += c;
    k.after_run.push_back(run);
    run = false;
  }
  return k;
}

// Runs are matched by the byte they stand before, whatever their length: "a  b" and "a b" both
// reduce to "ab" with the flags false, true and agree, while "ab" has false, false and counts as a
// vanished run.
std::string runs_kept(std::string_view before, std::string_view after) {
  const Kept old_bytes = kept(before);
  const Kept new_bytes = kept(after);
  if (new_bytes.bytes != old_bytes.bytes)
    return "a byte other than a tab or space changed";
  const std::string& b = old_bytes.bytes;
  // The blanks are already gone from `b`, so a CR counts as part of a line end even when blanks
  // stood between it and the LF.
  const auto line_end = [&](std::size_t k) {
    return b[k] == '\n' ||
           (b[k] == '\r' && k + 1 < b.size() && b[k + 1] == '\n');
  };
  for (std::size_t k = 0; k < b.size(); ++k) {
    if (new_bytes.after_run[k] && !old_bytes.after_run[k])
      return "a run appeared";
    // A run may go at the start of the text, after a line end or before one. The test of k comes
    // first because k - 1 would wrap round at 0.
    if (old_bytes.after_run[k] && !new_bytes.after_run[k] && k > 0 &&
        !line_end(k - 1) && !line_end(k))
      return "a run between two bytes vanished";
  }
  return {};
}

// The literals of a text, as the reference lexer finds them, those that
// span lines a piece for each line.
std::vector<std::string_view> literals(std::string_view text) {
  const std::string classes = reference_lexer::classes(text);
  std::vector<std::string_view> found;
  for (std::size_t i = 0; i < text.size();) {
    if (classes[i] != 'L') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && classes[end] == 'L')
      ++end;
    // The pieces are views into `text`, not into `classes`, so they stay valid after the return.
    // Literals that touch come out as one piece.
    found.push_back(text.substr(i, end - i));
    i = end;
  }
  return found;
}

// The checker's faults, read the slow way from its lines.
using TextFault = reference_check::Fault;
std::vector<TextFault> faults_of(std::string_view text) {
  return reference_check::file_faults(text);
}

// The lines of a text, without their line ends.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  for (std::size_t at = 0;;) {
    // The line without a line end is the last, so "a\n" gives two lines, "a" and an empty one.
    const checker::TextLine line = checker::text_line(text, at);
    lines.push_back(text.substr(line.begin, line.end - line.begin));
    if (line.next == line.end)
      return lines;
    at = line.next;
  }
}

}  // namespace

std::string broken_promise(std::string_view text, int tab_width) {
  const checker::TextFix fix = checker::fix_text(text, {tab_width});
  const std::string result = checker::fixed_text(text, fix);

  // The original is cut where the fix says it stopped, the result at its first Ctrl-Z. Without a
  // Ctrl-Z, find gives npos and the result is taken whole.
  const std::string_view before = text.substr(0, fix.fixed_part);
  const std::string_view after =
      std::string_view(result).substr(0, result.find('\x1A'));
  if (std::string broken = runs_kept(before, after); !broken.empty())
    return broken;
  // Compared byte for byte, since runs_kept would let a run change its length.
  if (result.substr(after.size()) != text.substr(before.size()))
    return "what follows the Ctrl-Z changed";
  if (literals(after) != literals(before))
    return "a literal changed";

  const std::vector<TextFault> found = faults_of(result);
  // Copied into the reference's type so that the two lists compare whole, order included.
  std::vector<TextFault> left;
  for (const checker::Fault& f : fix.left)
    left.push_back({f.line_number, f.column, f.tab});
  if (left != found)
    return "the faults left are not the checker's in the fixed text";
  const std::vector<std::string_view> lines = lines_of(after);
  const std::string classes = reference_lexer::classes(after);
  for (const TextFault& f : found) {
    const std::string_view line = lines[static_cast<std::size_t>(f.line - 1)];
    const auto column = static_cast<std::size_t>(f.column - 1);
    // `line` is a view into `after`, so the distance between their data pointers is where the line
    // starts: a line at offset 10 with a fault in column 5 gives 14.
    const std::size_t at =
        static_cast<std::size_t>(line.data() - after.data()) + column;
    // The run after the mark starts at byte 3 and must reach the fault. A line of nothing but
    // blanks gives npos, which is beyond any column and passes too.
    const bool after_mark = f.line == 1 && line.starts_with("\xEF\xBB\xBF") &&
                            line.find_first_not_of(" \t", 3) >= column;
    if (classes[at] != 'L' && !after_mark)
      return "a fault left outside literals at " + std::to_string(f.line) +
             ":" + std::to_string(f.column);
  }
  // Only the counts must add up: 5 faults in the original may be 3 fixed and 2 left.
  const std::vector<TextFault> faults = faults_of(text);
  if (fix.fixed + fix.left.size() != faults.size())
    return "faults neither fixed nor left";

  const std::vector<std::string_view> old_lines = lines_of(before);
  // Equal counts are needed before the loop below reads both lists with one index.
  if (lines.size() != old_lines.size())
    return "the line ends changed";
  std::vector<bool> faulty(old_lines.size());
  for (const TextFault& f : faults)
    faulty[static_cast<std::size_t>(f.line - 1)] = true;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!faulty[i] && lines[i] != old_lines[i])
      return "line " + std::to_string(i + 1) + " changed without a fault";
  }

  // The second fix must have no runs to edit and leave as many faults as the first.
  const checker::TextFix again = checker::fix_text(result, {tab_width});
  if (!again.runs.empty() || again.left.size() != fix.left.size())
    return "fixing again changes the text";
  return {};
}

std::string shown(std::string_view text) {
  std::string s;
  // An LF goes through as it is, so a text of several lines is still shown on several.
  for (const char c : text)
    s += c == '\t'     ? "⇥"
         : c == ' '    ? "·"
         : c == '\r'   ? "␍"
         : c == '\x1A' ? "^Z"
                       : std::string(1, c);
  return s;
}

std::string bytes_of(std::string_view shown) {
  std::string bytes;
  for (std::size_t i = 0; i < shown.size();) {
    // In UTF-8 the arrow takes three bytes and the dot two, hence the steps. The signs for CR and
    // Ctrl-Z are not turned back.
    if (shown.substr(i, 3) == "⇥") {
      bytes += '\t';
      i += 3;
    } else if (shown.substr(i, 2) == "·") {
      bytes += ' ';
      i += 2;
    } else {
      bytes += shown[i++];
    }
  }
  return bytes;
}

std::string random_text(std::mt19937& random, bool only_utf8) {
  // "\n" is listed twice and so drawn twice as often as another piece.
  static const char* const pieces[] = {
      " ",  "  ", "\t", "\t\t", "-",   "--", "\"", "'", "%",  "/",
      "[",  "]",  "{",  "}",    "x",   "ab", "\n", "\n", "\r\n", "\r",
      "é",  "\xE2\x87\xA5", "\xF0\x9D\x84\x9E", "\xFF", "\x80", "\"[\n",
      "]\"", "%\n%", "'%''", "    ", "\t  \t"};
  std::string text;
  if (random() % 8 == 0)
    text = "\xEF\xBB\xBF";
  const int count = static_cast<int>(random() % 120);
  for (int i = 0; i < count; ++i) {
    if (random() % 150 == 0)
      text += '\x1A';
    // The piece is drawn before it is judged, and a refused one is not replaced. The same
    // generator state thus gives the same text with and without `only_utf8`, but for the bytes
    // left out.
    const char* piece = pieces[random() % std::size(pieces)];
    if (!only_utf8 || (piece[0] != '\xFF' && piece[0] != '\x80'))
      text += piece;
  }
  return text;
}

}  // namespace fix_properties
