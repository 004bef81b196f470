/*
 * Turns the argument list into one ParsedOptions: the settings read and, when something is wrong,
 * a complaint in its error text. parse_options() walks the arguments once, and the take_ helpers
 * turn the text of a value into a number or a named choice. A helper that refuses its text writes
 * to that same error text, which ends the walk. Rules about options that exclude one another
 * mostly come after the walk, so they hold whatever order the options were given in. The help text
 * is kept here too, next to the parser it has to agree with.
 */
#include "osklet-files/options.h"

#include <algorithm>
#include <charconv>

#include "checker/layout_fix.h"

namespace osklet_files {

// TOOLS_JSON picks the --format paragraph here, while take_format() words its errors by
// kHaveReports, so a new format has to be added in both places. The tab width's limits are written
// out by hand here, but take_tab_width() takes them from checker::FixSettings.
const std::string_view kUsage =
    "usage: osklet-files [-j N] [--format=FORMAT] [--color=WHEN] [-q]\n"
    "                    [--fix | --diff] [--tab-width=N]\n"
    "                    [--no-switches] [--files0-from=FILE]\n"
    "                    [--exclude=PATTERN]... [--no-ignore]\n"
    "                    [--force-exclude] [--list-files] [--]\n"
    "                    [PATH...]\n"
    "       osklet-files --help | --version\n"
    "\n"
    "Checks the layout of Eiffel source files as osklet does, the file's\n"
    "name in front of each diagnostic line. A PATH that is a directory is\n"
    "walked for files whose names end in .e; with no PATH, the current\n"
    "directory is. \"-\" is standard input. The walk skips what git\n"
    "ignores inside a work tree (.gitignore, info/exclude, the global\n"
    "excludes file) and what .oskletignore files name, anywhere.\n"
    "\n"
    "  -j N, --jobs=N       check with N workers (default: four for every\n"
    "                       five processors); the output is the same for\n"
    "                       any N\n"
#ifdef TOOLS_JSON
    "  --format=FORMAT      write the diagnostics as FORMAT: gnu (those\n"
    "                       lines, the default), sarif (a SARIF 2.1.0 log),\n"
    "                       rdjsonl (one reviewdog diagnostic a line) or\n"
    "                       gitlab (a GitLab Code Quality report)\n"
#else
    "  --format=gnu         write those lines (this build has no other\n"
    "                       format: sarif, rdjsonl and gitlab need the JSON\n"
    "                       library nlohmann-json3-dev at build time)\n"
#endif
    "  --color=WHEN         colour the lines: auto (the default: when\n"
    "                       standard output is a terminal, unless NO_COLOR\n"
    "                       is set or TERM is dumb), always or never\n"
    "  -q, --quiet          write no diagnostics and no count, only errors;\n"
    "                       the exit status still tells\n"
    "  --fix                put the layout right in place: the faults left\n"
    "                       (in manifest strings) are shown, and a summary\n"
    "                       on standard error; \"--fix -\" fixes standard\n"
    "                       input to standard output\n"
    "  --diff               change nothing, write the diff that --fix\n"
    "                       would make\n"
    "  --tab-width=N        tab stops every N columns for the fix, 1 to 16\n"
    "                       (default 4)\n"
    "  --no-switches        report the faults of the lines that comments\n"
    "                       such as \"-- osklet: off\" turn off\n"
    "  --files0-from=FILE   read the PATHs from FILE (\"-\": standard input),\n"
    "                       each ended by a NUL byte\n"
    "  --exclude=PATTERN    skip what PATTERN matches, a pattern as in\n"
    "                       .gitignore from the top of the work tree\n"
    "                       (outside one, the current directory); repeatable\n"
    "  --no-ignore          read no ignore file (--exclude still holds)\n"
    "  --force-exclude      apply the rules to the PATHs and listed names\n"
    "                       too, which are otherwise always checked\n"
    "  --list-files         print the names of the files that would be\n"
    "                       checked, one a line, and check nothing\n"
    "  --help               show this text\n"
    "  --version            show the version\n"
    "\n"
    "At a terminal, standard error gets a count at the end: the faults, the\n"
    "files with faults and the files checked.\n"
    "\n"
    "Exit status: 0 no fault found, 1 some file has a fault, 2 something\n"
    "could not be checked or the command line is wrong. With --fix: 0 no\n"
    "fault left, 1 some left, 2 something could not be checked or\n"
    "written; with --diff: 1 when there is something to fix.\n";

namespace {

// Whether `text` is a decimal number from `least` to `most`, which goes
// to `value`.
bool take_number(std::string_view text, int least, int most, int& value) {
  // Parsed into a local first, so that `value` keeps what it had when the text is refused.
  int number = 0;
  const char* end = text.data() + text.size();
  // from_chars skips no blanks and takes no plus sign, so " 4" and "+4" fail. It does take a minus
  // sign: "-3" parses and is then refused by `least`. A number too large for an int comes back as
  // an error, not wrapped.
  const auto [at, failed] = std::from_chars(text.data(), end, number);
  // `at` must have reached the end, or "4x" would pass as 4.
  if (text.empty() || failed != std::errc() || at != end || number < least ||
      number > most)
    return false;
  value = number;
  return true;
}

// The number of -j or --jobs, or an error.
bool take_jobs(std::string_view text, std::string_view option, int& jobs,
               std::string& error) {
  if (take_number(text, 1, kMostJobs, jobs))
    return true;
  // `option` is the spelling the user chose, -j or --jobs, so the message names what was typed.
  error = std::string(option) + " takes a number of jobs from 1 to " +
          std::to_string(kMostJobs) + ", not '" + std::string(text) + "'";
  return false;
}

// The FORMAT of --format, or an error.
void take_format(std::string_view text, Format& format, std::string& error) {
  struct Named {
    std::string_view name;
    Format format;
  };
  // The table holds every format, also in a build that cannot write them all, so that a known name
  // gets a different answer from a misspelt one.
  static constexpr Named kFormats[] = {{"gnu", Format::gnu},
                                       {"sarif", Format::sarif},
                                       {"rdjsonl", Format::rdjsonl},
                                       {"gitlab", Format::gitlab}};
  for (const Named& f : kFormats) {
    if (f.name != text)
      continue;
    if (f.format != Format::gnu && !kHaveReports) {
      // `format` is left as it was; the error alone tells the caller.
      error = "--format=" + std::string(text) +
              " is not in this build, which was made without the JSON "
              "library (nlohmann-json3-dev)";
      return;
    }
    format = f.format;
    return;
  }
  // Both texts stop after an opening quote; the refused word and the closing quote are added below
  // for either.
  error = kHaveReports
              ? "--format takes gnu, sarif, rdjsonl or gitlab, not '"
              : "--format takes only gnu in this build, not '";
  error += std::string(text) + "'";
}

// The N of --tab-width, or an error.
void take_tab_width(std::string_view text, int& width, std::string& error) {
  if (!take_number(text, checker::FixSettings::kLeastTabWidth,
                   checker::FixSettings::kMostTabWidth, width))
    error = "--tab-width takes a number from " +
            std::to_string(checker::FixSettings::kLeastTabWidth) + " to " +
            std::to_string(checker::FixSettings::kMostTabWidth) + ", not '" +
            std::string(text) + "'";
}

// The WHEN of --color, or an error.
void take_color(std::string_view text, Color& color, std::string& error) {
  // The words are matched whole and in lower case: "Always" or an empty value is an error and
  // leaves `color` alone.
  if (text == "auto")
    color = Color::automatic;
  else if (text == "always")
    color = Color::always;
  else if (text == "never")
    color = Color::never;
  else
    error = "--color takes auto, always or never, not '" + std::string(text) +
            "'";
}

bool starts_with(std::string_view text, std::string_view head) {
  // substr() cuts at the end of a text shorter than `head`, so "-" against "--jobs=" compares
  // unequal and nothing is read past the end.
  return text.substr(0, head.size()) == head;
}

}  // namespace

ParsedOptions parse_options(std::span<const std::string_view> arguments,
                            bool slash_question_is_help) {
  ParsedOptions parsed;
  Options& o = parsed.options;
  std::string& error = parsed.error;
  bool only_paths = false;
  // The value of an option given as the next argument, or a complaint.
  auto next_value = [&](std::size_t& i, std::string_view option,
                        std::string_view what) -> const std::string_view* {
    // Moving `i` on makes the loop pass over the value. The value is taken whatever it looks like:
    // in "--exclude --fix" the pattern is "--fix" and no fix is asked for.
    if (i + 1 < arguments.size())
      return &arguments[++i];
    error = std::string(option) + " needs " + std::string(what);
    return nullptr;
  };
  // The walk ends at the first complaint, so a later argument cannot replace it.
  for (std::size_t i = 0; i < arguments.size() && error.empty(); ++i) {
    const std::string_view a = arguments[i];
    // Tested before the PATHs, since "/?" has no leading dash and would be taken for one. After
    // "--", or when the caller does not ask for this, it is a PATH.
    if (!only_paths && slash_question_is_help && a == "/?") {
      o.help = true;
    } else if (only_paths || a == "-" || !starts_with(a, "-")) {
      // An empty argument lands here as well, as it does not start with a dash.
      o.paths.push_back(a);
    } else if (a == "--") {
      // Only the first "--" is dropped; a second one is a PATH, because the branch above then
      // takes everything.
      only_paths = true;
    } else if (a == "--help") {
      // The walk goes on after this, so a wrong argument later in the line still sets the error.
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "-j" || a == "--jobs") {
      if (const std::string_view* value = next_value(i, a, "a number of jobs"))
        take_jobs(*value, a, o.jobs, error);
    } else if (starts_with(a, "--jobs=")) {
      // The number given to substr() here and in the branches below is the length of the prefix
      // just matched: "--jobs=8" leaves "8". An empty rest goes to the helper, which refuses it.
      take_jobs(a.substr(7), "--jobs", o.jobs, error);
    } else if (starts_with(a, "-j") && !starts_with(a, "--")) {
      // "-j8" leaves "8"; "-j=8" leaves "=8", which is no number and is refused.
      take_jobs(a.substr(2), "-j", o.jobs, error);
    } else if (a == "--format") {
      if (const std::string_view* value = next_value(i, a, "a format"))
        take_format(*value, o.format, error);
    } else if (starts_with(a, "--format=")) {
      take_format(a.substr(9), o.format, error);
    } else if (a == "--color") {
      if (const std::string_view* value =
              next_value(i, a, "auto, always or never"))
        take_color(*value, o.color, error);
    } else if (starts_with(a, "--color=")) {
      take_color(a.substr(8), o.color, error);
    } else if (a == "--fix" || a == "--diff") {
      const Mode mode = a == "--fix" ? Mode::fix : Mode::diff;
      // Checked during the walk because `mode` holds one choice only: after it the first of the
      // two would be lost. The same option given twice is accepted.
      if (o.mode != Mode::check && o.mode != mode)
        error = "--fix and --diff cannot be given together";
      o.mode = mode;
    } else if (a == "--tab-width") {
      if (const std::string_view* value = next_value(i, a, "a number"))
        take_tab_width(*value, o.tab_width, error);
    } else if (starts_with(a, "--tab-width=")) {
      take_tab_width(a.substr(12), o.tab_width, error);
    } else if (a == "-q" || a == "--quiet") {
      o.quiet = true;
    } else if (a == "--no-switches") {
      o.no_switches = true;
    } else if (a == "--files0-from") {
      if (const std::string_view* value = next_value(i, a, "a file")) {
        // A flag of its own, so that "--files0-from=" with an empty name still counts as given.
        // When the option is repeated, the last file stands.
        o.names_from_file = true;
        o.names_file = *value;
      }
    } else if (starts_with(a, "--files0-from=")) {
      o.names_from_file = true;
      o.names_file = a.substr(14);
    } else if (a == "--exclude") {
      if (const std::string_view* value = next_value(i, a, "a pattern"))
        o.excludes.push_back(*value);
    } else if (starts_with(a, "--exclude=")) {
      // Patterns add up in the order given, from either spelling, where a repeated --jobs or
      // --color replaces the value before it.
      o.excludes.push_back(a.substr(10));
    } else if (a == "--no-ignore") {
      o.no_ignore = true;
    } else if (a == "--force-exclude") {
      o.force_exclude = true;
    } else if (a == "--list-files") {
      o.list_files = true;
    } else {
      // Short options cannot be run together and long ones cannot be shortened: "-qj4" and "--job"
      // both end here.
      error = std::string(a) + " is not an option";
    }
  }
  // Each check from here on first asks whether an error is there, so the earliest complaint is the
  // one reported. An explicit --format=gnu passes.
  if (error.empty() && o.list_files && o.format != Format::gnu)
    error = "--list-files prints names, not a report: it takes no --format";
  if (error.empty() && o.names_from_file && !o.paths.empty())
    error = "PATHs and --files0-from cannot be given together";
  // Quiet is for a run whose status is all it tells; a report asked for
  // is written or refused, never left out.
  if (error.empty() && o.quiet && o.format != Format::gnu)
    error = "--quiet and a --format other than gnu cannot be given together";
  // The filter's output is the text: nothing else may go with it.
  const bool filter = fixes_standard_input(o);
  // "--fix a.e -" is refused here, since fixed text on standard output would have to share the run
  // with files fixed in place. --diff may mix "-" with other PATHs.
  if (error.empty() && o.mode == Mode::fix && !filter &&
      std::find(o.paths.begin(), o.paths.end(), "-") != o.paths.end())
    error = "with --fix, \"-\" must be the only PATH";
  if (error.empty() && filter && o.format != Format::gnu)
    error = "--fix - writes the fixed text, not a --format";
  if (error.empty() && o.mode == Mode::diff && o.format != Format::gnu)
    error = "--diff writes a diff, not a --format";
  // After an error the options hold whatever was read before it, so the error is to be looked at
  // first.
  return parsed;
}

}  // namespace osklet_files
