/*
 * Routes each check to the scan built for the selected window. Both check_line and
 * check_whole_lines pass through a switch on chosen(), which enters the matching instantiation for
 * the caller's output type. The selection starts as the last of usable_windows(), the built
 * windows less AVX2 where the processor lacks it, and use_window() replaces it for all later
 * calls.
 */
#include "checker/window_choice.h"

#include "checker/avx2_window.h"
#include "checker/column_marks.h"
#include "checker/diagnostic_output.h"
#include "checker/layout_rules.h"
#include "checker/sse2_window.h"
#include "checker/text_scan.h"

namespace checker {

namespace {

// The entry points of one window. `flatten` makes everything they call
// part of them, so that the window's functions are inlined into the loops
// that call them; for AVX2 that is what compiles those loops for it.
template <class Window>
struct Entries {
  template <class Output>
  [[gnu::flatten]] static void line(CheckerState& state, std::string_view line,
                                    Output& out) {
    scan_line<Window>(state, line, out);
  }
  template <class Output>
  [[gnu::flatten]] static std::size_t whole_lines(CheckerState& state,
                                                  std::string_view text,
                                                  Output& out) {
    return scan_whole_lines<Window>(state, text, out);
  }
};

#ifdef CHECKER_HAVE_AVX2
// Separate from Entries because CHECKER_AVX2 marks these functions alone: the shared template also
// serves the word and SSE2 windows, which must run on processors without AVX2.
struct Avx2Entries {
  template <class Output>
  CHECKER_AVX2 [[gnu::flatten]] static void line(CheckerState& state,
                                                 std::string_view line,
                                                 Output& out) {
    scan_line<Avx2Window>(state, line, out);
  }
  template <class Output>
  CHECKER_AVX2 [[gnu::flatten]] static std::size_t whole_lines(
      CheckerState& state, std::string_view text, Output& out) {
    return scan_whole_lines<Avx2Window>(state, text, out);
  }
};
#endif

// The order matters: find_usable() drops AVX2 by cutting off the last element, and chosen() takes
// the last one left as its default. The word window is unconditional, so the list is never empty.
constexpr WindowKind kBuilt[] = {
    WindowKind::word,
#ifdef __SSE2__
    WindowKind::sse2,
#endif
#ifdef CHECKER_HAVE_AVX2
    WindowKind::avx2,
#endif
};

std::span<const WindowKind> find_usable() {
  std::span<const WindowKind> usable = kBuilt;
#ifdef CHECKER_HAVE_AVX2
  // Fills in the processor data that the next call reads, in case this runs during static
  // initialization, before the runtime has done so.
  __builtin_cpu_init();
  if (!__builtin_cpu_supports("avx2"))
    usable = usable.first(usable.size() - 1);
#endif
  return usable;
}

// Returns a reference to the one stored selection, so use_window() can assign through it. The
// default is worked out on the first call only.
WindowKind& chosen() {
  static WindowKind kind = usable_windows().back();
  return kind;
}

template <class Output>
void line_in_use(CheckerState& state, std::string_view line, Output& out) {
  switch (chosen()) {
#ifdef __SSE2__
    case WindowKind::sse2:
      return Entries<Sse2Window>::line(state, line, out);
#endif
#ifdef CHECKER_HAVE_AVX2
    case WindowKind::avx2:
      return Avx2Entries::line(state, line, out);
#endif
    // Takes the word window, and also a kind whose case was not compiled into this build.
    default:
      return Entries<WordWindow>::line(state, line, out);
  }
}

template <class Output>
std::size_t whole_lines_in_use(CheckerState& state, std::string_view text,
                               Output& out) {
  switch (chosen()) {
#ifdef __SSE2__
    case WindowKind::sse2:
      return Entries<Sse2Window>::whole_lines(state, text, out);
#endif
#ifdef CHECKER_HAVE_AVX2
    case WindowKind::avx2:
      return Avx2Entries::whole_lines(state, text, out);
#endif
    default:
      return Entries<WordWindow>::whole_lines(state, text, out);
  }
}

}  // namespace

std::span<const WindowKind> usable_windows() {
  static const std::span<const WindowKind> usable = find_usable();
  return usable;
}

WindowKind window_in_use() { return chosen(); }

// The kind must be one of usable_windows(); it is stored without a check, and the next scan runs
// that window's instructions.
void use_window(WindowKind kind) { chosen() = kind; }

std::string_view window_name(WindowKind kind) {
  switch (kind) {
    case WindowKind::word:
      return "word";
    case WindowKind::sse2:
      return "SSE2";
    case WindowKind::avx2:
      return "AVX2";
  }
  return "?";
}

void check_line(CheckerState& state, std::string_view line,
                DiagnosticOutput& out) {
  line_in_use(state, line, out);
}

void check_line(CheckerState& state, std::string_view line,
                FrameOutput& out) {
  line_in_use(state, line, out);
}

std::size_t check_whole_lines(CheckerState& state, std::string_view text,
                              DiagnosticOutput& out) {
  return whole_lines_in_use(state, text, out);
}

std::size_t check_whole_lines(CheckerState& state, std::string_view text,
                              FrameOutput& out) {
  return whole_lines_in_use(state, text, out);
}

}  // namespace checker
