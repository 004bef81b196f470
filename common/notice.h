// The interrupt notice: three lines, the first naming the signal.
#pragma once

#include <cstddef>
#include <string_view>

namespace frame {

inline constexpr std::size_t kNoticeCapacity = 128;

// Formats the notice for signal number `signal` into `into`, which holds at
// least kNoticeCapacity bytes, and returns the text. Safe in a signal
// handler: no allocation, no locale, no library state.
std::string_view format_notice(int signal, char* into);

}  // namespace frame
