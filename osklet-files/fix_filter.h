// `osklet-files --fix -`: standard input fixed to standard output, every
// byte of it read to the end (those after a Ctrl-Z pass through), both in
// binary. Editors run it on a buffer: standard error gets nothing but an
// error, and the status is 0 once the text is written.
#pragma once

#include "checker/layout_fix.h"
#include "osklet-files/standard_output.h"

namespace osklet_files {

// The run's status: 0, or 2 after an error told on standard error. A text
// that is not fixed (UTF-16) is written back as it came, with the error.
// With `switches`, the lines that switches in the source turn off are left
// as they are.
int fix_standard_input(StandardOutput& out, bool input_closed,
                       const checker::FixSettings& settings, bool switches);

}  // namespace osklet_files
