/*
 * Reads standard input whole, fixes it in memory and writes one result to standard output. Nothing
 * is written until the outcome is known, so the output is either the text as it came or the fixed
 * text, not a mix. After a failed read no text is written, only the error, and the status is 2.
 */
#include "osklet-files/fix_filter.h"

#include <string>
#include <vector>

#include "common/frame.h"
#include "osklet-files/file_check.h"
#include "osklet-files/file_source.h"
#include "osklet-files/whole_text.h"

namespace osklet_files {

int fix_standard_input(StandardOutput& out, bool input_closed,
                       const checker::FixSettings& settings, bool switches) {
  out.use_binary();
  FileSource input;
  input.use_standard_input();
  std::string buffer;
  std::string_view text;
  const int error =
      input_closed ? FileSource::closed_input_error()
                   : read_whole(input.source(), buffer, text);
  if (error != 0) {
    out.error_line({"osklet-files: cannot read standard input: ",
                    error == kNoMemory ? kNoMemoryForText
                                       : frame::error_text(error)});
    return 2;
  }
  if (begins_as_utf16(text)) {
    out.write(text);
    out.error_line({"osklet-files: standard input: ", kUtf16Text});
    return 2;
  }
  const checker::TextFix fix = checker::fix_text(
      text, settings,
      switches ? switches_of(text).ranges()
               : std::vector<checker::LineRange>());
  // No runs means nothing to change, so the text is written without building a copy.
  if (fix.runs.empty()) {
    out.write(text);
    return 0;
  }
  // A separate string, so `text` is untouched if building this one fails.
  std::string fixed;
  try {
    checker::fixed_text(text, fix, fixed);
  } catch (const std::bad_alloc&) {
    // The text goes back as it came: an editor's buffer stays whole.
    out.write(text);
    out.error_line({"osklet-files: standard input: ", kNoMemoryForText});
    return 2;
  }
  out.write(fixed);
  return 0;
}

}  // namespace osklet_files
