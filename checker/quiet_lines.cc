/*
 * Takes the quiet lines that lead the available bytes and advances the line number equally,
 * keeping both in step.
 */
#include "checker/quiet_lines.h"

namespace checker {

void skip_quiet_lines(CheckerState& state, InputStream& input) {
  const std::string_view bytes = input.available();
  const QuietLines quiet = quiet_lines<FastWindow>(
      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  input.take(quiet.size);
  state.line_number += quiet.lines;
}

}  // namespace checker
