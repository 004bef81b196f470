// Ignore files and git config texts as the fuzzer makes them: the input
// up to its first NUL is an ignore file, the rest the paths to match, one
// a line, and the whole input is also read as a config. Beyond running
// clean: folding case, a path matches as its lower-case and its upper-case
// forms do (the byte is folded, whatever the pattern names), and a
// leading '!' changes what a pattern decides, never what it matches.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "osklet-files/ascii_case.h"
#include "osklet-files/git_config.h"
#include "osklet-files/ignore_pattern.h"

namespace {

using osklet_files::IgnorePattern;

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos)
      end = text.size();
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "ignore rules: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view all(reinterpret_cast<const char*>(data), size);
  (void)osklet_files::config_excludes_file(all);
  const std::size_t nul = all.find('\0');
  const std::string_view text = all.substr(0, nul);
  const std::string_view paths =
      nul == std::string_view::npos ? std::string_view() : all.substr(nul + 1);

  std::vector<IgnorePattern> read;
  osklet_files::read_ignore_lines(text, read);
  // Each line as a pattern, and with a '!' in front.
  std::vector<std::pair<IgnorePattern, IgnorePattern>> twins;
  for (const std::string_view line : lines(text))
    if (!line.empty() && line[0] != '!')
      twins.emplace_back(IgnorePattern(line),
                         IgnorePattern("!" + std::string(line)));
  for (const std::string_view path : lines(paths)) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name =
        slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::string lower_path(path), upper_path(path);
    for (char& ch : lower_path)
      ch = static_cast<char>(
          osklet_files::ascii_lower(static_cast<unsigned char>(ch)));
    for (char& ch : upper_path)
      ch = static_cast<char>(
          osklet_files::ascii_upper(static_cast<unsigned char>(ch)));
    const std::size_t name_at = path.size() - name.size();
    const std::string_view lower_name =
        std::string_view(lower_path).substr(name_at);
    const std::string_view upper_name =
        std::string_view(upper_path).substr(name_at);
    for (const bool folder : {false, true}) {
      for (const IgnorePattern& p : read) {
        const bool folded = p.matches(path, name, folder, true);
        if (folded != p.matches(lower_path, lower_name, folder, true) ||
            folded != p.matches(upper_path, upper_name, folder, true))
          fail("a match that depends on case while folding it");
      }
      for (const auto& [plain, bang] : twins) {
        if (plain.negated() || !bang.negated())
          fail("a '!' read wrongly");
        if (plain.matches(path, name, folder, false) !=
            bang.matches(path, name, folder, false))
          fail("a '!' changed what a pattern matches");
      }
    }
  }
  return 0;
}
