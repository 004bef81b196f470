// A file's or standard input's bytes read whole, for the fix: every byte
// to the end, those after a Ctrl-Z too, with no translation.
#pragma once

#include <string>
#include <string_view>

#include "checker/input_stream.h"
#include "checker/source_switches.h"

namespace osklet_files {

// Reads what `source` gives: 0, the
// platform's error code, or kNoMemory when the text does not fit in memory.
inline constexpr int kNoMemory = -1;
inline constexpr std::string_view kNoMemoryForText =
    "out of memory for the whole text";
// `buffer` holds the text, which `text` then views: it is kept from one
// read to the next, and only grows, so that its memory is not cleared for
// each file.
int read_whole(checker::ByteSource source, std::string& buffer,
               std::string_view& text);

// The lines that the switches of `text` turn off, the text read as the
// checker reads a file: up to a Ctrl-Z.
checker::SwitchedLines switches_of(std::string_view text);

// Whether `text` begins with a UTF-16 byte-order mark: such a text is
// neither checked nor fixed.
bool begins_as_utf16(std::string_view text);

}  // namespace osklet_files
