// The functor class text: a command class whose `execute` calls one
// function on `parent`.
#pragma once

#include <span>
#include <string_view>

namespace generator {

// ASCII-only case mapping in place, byte by byte; bytes 128-255 and
// everything but the 26 letters are left alone, whatever the locale.
void upper_case(std::span<char> text);
void lower_case(std::span<char> text);

// Writes the seven lines of the class text to standard output. The names
// are case-mapped in place: the two classes upper-cased, the function
// lower-cased, all three before the first byte is written.
void write_functor_class(std::span<char> functor_class,
                         std::span<char> target_class,
                         std::span<char> function);

inline constexpr std::string_view kUsage =
    "usage: vantrel <functor-class> <target-class> <function>\n";

}  // namespace generator
