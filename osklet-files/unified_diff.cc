#include "osklet-files/unified_diff.h"

#include <span>
#include <vector>

#include "checker/text_line.h"
#include "osklet-files/directory.h"

namespace osklet_files {

namespace {

constexpr std::int64_t kContext = 3;

// Where the line of the diff that holds text[at] begins and ends (past its
// LF, or at the text's end).
std::size_t line_begin(std::string_view text, std::size_t at) {
  while (at > 0 && text[at - 1] != '\n')
    --at;
  return at;
}

std::size_t line_end(std::string_view text, std::size_t at) {
  return checker::text_line(text, at).next;
}

// A line of a hunk: its mark, its bytes, and the note where the text ends
// without a LF.
void add_line(std::string& into, char mark, std::string_view line) {
  into += mark;
  into.append(line);
  if (line.empty() || line.back() != '\n')
    into += "\n\\ No newline at end of file\n";
}

// A range of lines: an empty one is named by the line before it.
void add_range(std::string& into, std::int64_t first, std::int64_t count) {
  into += std::to_string(count == 0 ? first - 1 : first);
  if (count != 1) {
    into += ',';
    into += std::to_string(count);
  }
}

// A changed line: where it is in the text, and its runs.
struct Changed {
  std::int64_t number;
  std::size_t begin;
  std::size_t end;
  std::size_t first_run;
  std::size_t runs;
};

}  // namespace

std::string diff_name(std::string_view prefix, std::string_view shown) {
  std::string name(prefix);
  while (shown.substr(0, 2) == "./" ||
         (kSeparator != '/' && shown.size() >= 2 && shown[0] == '.' &&
          is_separator(shown[1])))
    shown.remove_prefix(2);
  for (const char c : shown)
    name += is_separator(c) ? '/' : c;
  bool quoted = false;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\')
      quoted = true;
  }
  if (!quoted)
    return name;
  std::string q = "\"";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\a': q += "\\a"; continue;
      case '\b': q += "\\b"; continue;
      case '\t': q += "\\t"; continue;
      case '\n': q += "\\n"; continue;
      case '\v': q += "\\v"; continue;
      case '\f': q += "\\f"; continue;
      case '\r': q += "\\r"; continue;
      case '"': q += "\\\""; continue;
      case '\\': q += "\\\\"; continue;
      default: break;
    }
    if (byte < 0x20 || byte >= 0x7F) {
      q += '\\';
      q += static_cast<char>('0' + (byte >> 6));
      q += static_cast<char>('0' + ((byte >> 3) & 7));
      q += static_cast<char>('0' + (byte & 7));
    } else {
      q += c;
    }
  }
  return q + '"';
}

void unified_diff(std::string_view name, std::string_view text,
                  const checker::TextFix& fix,
                  void (*put)(void* context, std::string_view piece),
                  void* context) {
  if (fix.runs.empty())
    return;
  std::vector<Changed> changed;
  for (std::size_t i = 0; i < fix.runs.size(); ++i) {
    const checker::TextRun& run = fix.runs[i];
    if (!changed.empty() && changed.back().number == run.line_number) {
      ++changed.back().runs;
      continue;
    }
    const std::size_t begin =
        run.offset - static_cast<std::size_t>(run.column - 1);
    changed.push_back(
        {run.line_number, begin, line_end(text, begin), i, 1});
  }
  // git's head line tells GNU patch that a file made empty stays, which it
  // would take for gone. patch reads a name with a space up to a tab, and
  // git writes one so.
  const std::string a = diff_name("a/", name);
  const std::string b = diff_name("b/", name);
  const std::string tab = name.find(' ') != std::string_view::npos ? "\t" : "";
  std::string piece = "diff --git " + a + " " + b + "\n--- " + a + tab +
                      "\n+++ " + b + tab + "\n";
  put(context, piece);
  for (std::size_t first = 0; first < changed.size();) {
    // A hunk: changed lines no more than twice the context apart.
    std::size_t last = first;
    while (last + 1 < changed.size() &&
           changed[last + 1].number - changed[last].number <= 2 * kContext + 1)
      ++last;
    // The context before, back from the first line.
    std::size_t begin = changed[first].begin;
    std::int64_t start = changed[first].number;
    for (std::int64_t k = 0; k < kContext && begin > 0; ++k, --start)
      begin = line_begin(text, begin - 1);
    std::string body;
    std::int64_t count = 0;
    // The new side: one fewer where a last line without a LF, of nothing
    // but tabs and spaces, goes.
    std::int64_t new_count = 0;
    for (std::size_t at = begin; at < changed[first].begin; ++count) {
      const std::size_t end = line_end(text, at);
      add_line(body, ' ', text.substr(at, end - at));
      at = end;
    }
    for (std::size_t c = first; c <= last;) {
      // Changed lines one after another: all the old, then all the new.
      std::size_t run_end = c;
      while (run_end + 1 <= last &&
             changed[run_end + 1].number == changed[run_end].number + 1)
        ++run_end;
      for (std::size_t k = c; k <= run_end; ++k)
        add_line(body, '-',
                 text.substr(changed[k].begin,
                             changed[k].end - changed[k].begin));
      for (std::size_t k = c; k <= run_end; ++k) {
        std::string line;
        checker::append_fixed(
            line, text, changed[k].begin, changed[k].end,
            std::span(fix.runs).subspan(changed[k].first_run, changed[k].runs));
        if (line.empty())
          --new_count;
        else
          add_line(body, '+', line);
      }
      count += static_cast<std::int64_t>(run_end - c + 1);
      // The unchanged lines up to the next changed one.
      std::size_t at = changed[run_end].end;
      const std::size_t until =
          run_end < last ? changed[run_end + 1].begin : text.size();
      for (std::int64_t k = 0;
           at < until && (run_end < last || k < kContext); ++k, ++count) {
        const std::size_t end = line_end(text, at);
        add_line(body, ' ', text.substr(at, end - at));
        at = end;
      }
      c = run_end + 1;
    }
    new_count += count;
    piece = "@@ -";
    add_range(piece, start, count);
    piece += " +";
    add_range(piece, start, new_count);
    piece += " @@\n";
    piece += body;
    put(context, piece);
    first = last + 1;
  }
}

}  // namespace osklet_files
