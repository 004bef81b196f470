// osklet-files' command line: the options, the PATHs, and what a wrong one
// is told.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"

namespace osklet_files {

inline constexpr int kMostJobs = 1024;

// What the diagnostics are written as: osklet's lines, or a report for a
// CI service. The reports need the JSON library at build time.
enum class Format { gnu, sarif, rdjsonl, gitlab };
#ifdef TOOLS_JSON
inline constexpr bool kHaveReports = true;
#else
inline constexpr bool kHaveReports = false;
#endif

// What a run does with the files: checks them, fixes them in place, or
// writes the diff that would fix them.
enum class Mode { check, fix, diff };

// When the gnu lines are coloured: auto, at a terminal that takes
// colours (the caller decides that).
enum class Color { automatic, always, never };

struct Options {
  int jobs = 0;  // 0: four for every five processors
  bool help = false;
  bool version = false;
  bool quiet = false;  // errors only; the status still tells
  bool no_switches = false;  // every fault, whatever the source says
  Format format = Format::gnu;
  Color color = Color::automatic;
  Mode mode = Mode::check;
  int tab_width = 4;  // for the fix: --tab-width
  bool names_from_file = false;
  std::string_view names_file;  // --files0-from's FILE; "-": standard input
  std::vector<std::string_view> paths;
  // What the walk takes: --exclude's patterns, in their order; no ignore
  // file read; the rules applied to the names given too; the names listed,
  // nothing checked.
  std::vector<std::string_view> excludes;
  bool no_ignore = false;
  bool force_exclude = false;
  bool list_files = false;
};

struct ParsedOptions {
  Options options;
  std::string error;  // the one-line complaint; empty when all is well
};

// `--fix -`: standard input fixed to standard output.
inline bool fixes_standard_input(const Options& o) {
  return o.mode == Mode::fix && o.paths.size() == 1 && o.paths[0] == "-";
}

// Reads the arguments after the program name. Options may stand anywhere
// before "--"; after it every argument is a PATH. "-" alone is a PATH, and
// so is "/?" unless `slash_question_is_help`.
ParsedOptions parse_options(std::span<const std::string_view> arguments,
                            bool slash_question_is_help =
                                frame::kSlashQuestionIsHelp);

// The text of --help.
extern const std::string_view kUsage;

}  // namespace osklet_files
