// The layout fix as a filter, for the editors' tests: standard input fixed
// to standard output at the tab width of the one argument (default 4), as
// the editor's buffer must be once its edits are applied.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "checker/layout_fix.h"

int main(int argc, char** argv) {
  const int tab_width = argc > 1 ? std::atoi(argv[1]) : 4;
  std::string text;
  char buffer[65536];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;)
    text.append(buffer, n);
  if (std::ferror(stdin))
    return 2;
  const std::string fixed =
      checker::fixed_text(text, checker::fix_text(text, {tab_width}));
  if (std::fwrite(fixed.data(), 1, fixed.size(), stdout) != fixed.size() ||
      std::fflush(stdout) != 0)
    return 2;
  return 0;
}
