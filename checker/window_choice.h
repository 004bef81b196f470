// Which window (column_marks.h) the checks run on: the widest that both
// the build and the processor have. The tests and fuzz targets run every
// one of them in turn.
#pragma once

#include <span>
#include <string_view>

namespace checker {

enum class WindowKind { word, sse2, avx2 };

// The windows this build has and this processor runs, narrowest first.
std::span<const WindowKind> usable_windows();

// The window check_line and check_whole_lines use: the last of
// usable_windows() until use_window() picks another of them.
WindowKind window_in_use();
void use_window(WindowKind kind);

std::string_view window_name(WindowKind kind);

}  // namespace checker
