/*
 * Turns the lines of an ignore file into patterns and matches entries against them, using the glob
 * only where a plain comparison will not do. read_ignore_lines cuts and filters the lines and
 * builds one IgnorePattern from each that is left. The constructor sorts a pattern into a literal,
 * a "*" with a literal ending, or a literal start followed by a glob, and matches follows the same
 * split.
 */
#include "osklet-files/ignore_pattern.h"

#include <algorithm>

#include "checker/text_units.h"
#include "osklet-files/ascii_case.h"

namespace osklet_files {

namespace {

// A '\' counts too: the bytes after it need unescaping, which the glob does and a plain comparison
// does not.
bool is_wildcard(char c) {
  return c == '*' || c == '?' || c == '[' || c == '\\';
}

std::size_t literal_length(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && !is_wildcard(text[n]))
    ++n;
  return n;
}

bool same_bytes(std::string_view a, std::string_view b, bool fold_case) {
  return fold_case ? same_ignoring_case(a, b) : a == b;
}

std::string_view without_bang(std::string_view p) {
  return !p.empty() && p[0] == '!' ? p.substr(1) : p;
}

std::string_view without_slash(std::string_view p) {
  return !p.empty() && p.back() == '/' ? p.substr(0, p.size() - 1) : p;
}

bool has_slash(std::string_view p) {
  return without_slash(without_bang(p)).find('/') != std::string_view::npos;
}

// What the glob matches: for a pattern of a path, the rest after its
// literal start, which git's own matcher sees as the start of the glob.
std::string_view glob_part(std::string_view pattern) {
  std::string_view p = without_slash(without_bang(pattern));
  if (!has_slash(pattern))
    return p;
  const std::size_t literal = literal_length(p);
  p.remove_prefix(literal);
  return p;
}

// Drops trailing spaces, but not one escaped by a '\'.
std::string_view trimmed(std::string_view line) {
  std::size_t end = line.size();
  std::size_t spaces_from = std::string_view::npos;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ' ') {
      if (spaces_from == std::string_view::npos)
        spaces_from = i;
    } else if (line[i] == '\\') {
      // Steps over the escaped byte, so an escaped space starts no run: of "a\" and two spaces,
      // the first space stays and the second is cut.
      if (++i == line.size())
        return line;  // a lone '\' at the end keeps the line as it is
      spaces_from = std::string_view::npos;
    } else {
      spaces_from = std::string_view::npos;
    }
  }
  if (spaces_from != std::string_view::npos)
    end = spaces_from;
  return line.substr(0, end);
}

}  // namespace

IgnorePattern::IgnorePattern(std::string_view pattern)
    : rest_(glob_part(pattern), has_slash(pattern)) {
  // These steps must cut the pattern just as glob_part did for rest_, or literal_ and the glob
  // would not fit together.
  std::string_view p = pattern;
  if (!p.empty() && p[0] == '!') {
    negated_ = true;
    p.remove_prefix(1);
  }
  if (!p.empty() && p.back() == '/') {
    folders_only_ = true;
    p.remove_suffix(1);
  }
  name_only_ = p.find('/') == std::string_view::npos;
  if (name_only_) {
    literal_only_ = literal_length(p) == p.size();
    if (literal_only_)
      literal_ = p;
    else if (p[0] == '*' && literal_length(p.substr(1)) == p.size() - 1) {
      // "*.e" needs only a test for ".e" at the end, since a name has no '/' for the star to stop
      // at.
      ends_with_ = true;
      literal_ = p.substr(1);
    }
    return;
  }
  std::size_t literal = literal_length(p);
  literal_only_ = literal == p.size();
  literal_ = p.substr(0, literal);
  // A leading '/' only anchors: the path is already below the folder.
  if (!literal_.empty() && literal_[0] == '/')
    literal_.erase(0, 1);
  // Each slash matched is one between two names.
  names_ = rest_.crosses_names()
               ? kAnyNames
               : 1 + rest_.slashes() +
                     static_cast<std::size_t>(
                         std::count(literal_.begin(), literal_.end(), '/'));
}

bool IgnorePattern::matches(std::string_view path, std::string_view name,
                            bool is_folder, bool fold_case) const {
  if (folders_only_ && !is_folder)
    return false;
  if (name_only_) {
    if (literal_only_)
      return same_bytes(name, literal_, fold_case);
    if (ends_with_)
      return name.size() >= literal_.size() &&
             same_bytes(name.substr(name.size() - literal_.size()), literal_,
                        fold_case);
    return rest_.matches(name, fold_case);
  }
  if (path.size() < literal_.size() ||
      !same_bytes(path.substr(0, literal_.size()), literal_, fold_case))
    return false;
  path.remove_prefix(literal_.size());
  if (literal_only_)
    return path.empty();
  return rest_.matches(path, fold_case);
}

void read_ignore_lines(std::string_view text,
                       std::vector<IgnorePattern>& into) {
  if (text.starts_with(checker::kByteOrderMark))
    text.remove_prefix(checker::kByteOrderMark.size());
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // The CR goes before trimming, or it would shield the spaces in front of it.
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    // Tested before trimming and at the first byte only, so " #" is a pattern.
    if (line.empty() || line[0] == '#')
      continue;
    line = trimmed(line);
    // Catches lines of spaces, now empty, as well as "!", "/" and "!/".
    if (without_slash(without_bang(line)).empty())
      continue;  // matches nothing
    // The pattern copies what it needs, so text may go away afterwards.
    into.emplace_back(line);
  }
}

}  // namespace osklet_files
