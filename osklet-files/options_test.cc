/*
 * Holds the command line's parser to its exact results: the fields each form of an option sets,
 * and the wording of each complaint. The tables pair one whole command line with what it must
 * give, and every row is parsed afresh, so no row depends on another. Most calls go through a
 * helper that keeps the platform's default for "/?"; the test of that argument calls the parser
 * directly. What depends on the JSON library is chosen by kHaveReports, so the same expectations
 * hold in a build with it and in one without.
 */
#include "osklet-files/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using osklet_files::parse_options;
using osklet_files::ParsedOptions;

ParsedOptions parse(std::vector<std::string_view> arguments) {
  // The result may be read after the vector is gone: its views point at the tests' string
  // literals, which last as long as the program.
  return parse_options(arguments);
}

TEST(Options, TakesEveryFormOfTheOptions) {
  struct Case {
    std::vector<std::string_view> arguments;
    // 0 where no option sets it, the value Options starts with.
    int jobs;
    std::vector<std::string_view> paths;
  };
  // "007" is read as decimal, giving 7. Only the first "--" ends the options, so in the last row
  // the second one is a PATH.
  const Case cases[] = {
      {{}, 0, {}},
      {{"src", "-"}, 0, {"src", "-"}},
      {{"-j", "4", "src"}, 4, {"src"}},
      {{"-j12"}, 12, {}},
      {{"--jobs=3", "a.e"}, 3, {"a.e"}},
      {{"--jobs", "007"}, 7, {}},
      {{"a", "-j", "2", "b"}, 2, {"a", "b"}},  // options between PATHs
      {{"-j1", "-j", "1024"}, 1024, {}},       // the last one counts
      {{"--", "-j", "--help", "-"}, 0, {"-j", "--help", "-"}},
      {{"-j", "2", "--", "--"}, 2, {"--"}},
  };
  for (const Case& c : cases) {
    const ParsedOptions p = parse(c.arguments);
    // A failure prints the number of arguments, a hint at the row.
    EXPECT_EQ(p.error, "") << c.arguments.size();
    EXPECT_EQ(p.options.jobs, c.jobs);
    EXPECT_EQ(p.options.paths, c.paths);
    EXPECT_FALSE(p.options.names_from_file);
    // The row with "--help" after "--" needs this: there it is a PATH and must not set the option.
    EXPECT_FALSE(p.options.help);
    EXPECT_FALSE(p.options.version);
  }
}

TEST(Options, TakesTheListOfNamesHelpAndVersion) {
  ParsedOptions p = parse({"--files0-from=list", "-j", "2"});
  EXPECT_EQ(p.error, "");
  EXPECT_TRUE(p.options.names_from_file);
  EXPECT_EQ(p.options.names_file, "list");
  p = parse({"--files0-from", "-"});
  EXPECT_EQ(p.options.names_file, "-");
  // An empty name still counts as the option given, so names_from_file tells whether there is a
  // list, not names_file being empty.
  p = parse({"--files0-from="});
  EXPECT_TRUE(p.options.names_from_file);
  EXPECT_EQ(p.options.names_file, "");
  // Parsing goes on past --version and the PATH, so both are set; which one is printed is left to
  // the caller.
  p = parse({"--version", "x", "--help"});
  EXPECT_TRUE(p.options.help);
  EXPECT_TRUE(p.options.version);
}

// "/?" is the help where Windows programs take it so, before "--".
TEST(Options, SlashQuestionIsHelpOnlyWhereAsked) {
  // Passing the switch explicitly tests both readings on every platform.
  const std::vector<std::string_view> alone = {"/?"};
  ParsedOptions p = parse_options(alone, true);
  EXPECT_EQ(p.error, "");
  EXPECT_TRUE(p.options.help);
  EXPECT_TRUE(p.options.paths.empty());
  p = parse_options(alone, false);
  EXPECT_FALSE(p.options.help);
  EXPECT_EQ(p.options.paths, alone);
  const std::vector<std::string_view> after = {"--", "/?", "a/?"};
  p = parse_options(after, true);
  EXPECT_FALSE(p.options.help);
  EXPECT_EQ(p.options.paths, (std::vector<std::string_view>{"/?", "a/?"}));
}

TEST(Options, RefusesWhatIsWrongWithOneLine) {
  struct Case {
    std::vector<std::string_view> arguments;
    // A string, not a view: most rows join theirs from temporaries, which are gone once the table
    // is built.
    std::string error;
  };
  // The middle of the complaint: the option as it was spelled goes in front, the value and the
  // closing quote behind. "-j" + range + "0'" ends in "1 to 1024, not '0'".
  const std::string range = " takes a number of jobs from 1 to 1024, not '";
  // "-j" as the last argument lacks a value, while "-j" with an empty one has a wrong value, and
  // the two complaints differ. "-1" after "-j" is taken as its value despite the dash. 1025 is one
  // past kMostJobs, and the twenty nines exceed 64 bits, so they must be refused rather than wrap
  // into the range.
  const Case cases[] = {
      {{"-x"}, "-x is not an option"},
      {{"a", "--jobz=2"}, "--jobz=2 is not an option"},
      {{"--help=yes"}, "--help=yes is not an option"},
      {{"-J", "2"}, "-J is not an option"},
      {{"-j"}, "-j needs a number of jobs"},
      {{"--jobs"}, "--jobs needs a number of jobs"},
      {{"--files0-from"}, "--files0-from needs a file"},
      {{"-j", "0"}, "-j" + range + "0'"},
      {{"-j0"}, "-j" + range + "0'"},
      {{"-j", "x"}, "-j" + range + "x'"},
      {{"-j", ""}, "-j" + range + "'"},
      {{"-j", "-1"}, "-j" + range + "-1'"},
      {{"-j", "+2"}, "-j" + range + "+2'"},
      {{"-j", "2x"}, "-j" + range + "2x'"},
      {{"-j", "1025"}, "-j" + range + "1025'"},
      {{"--jobs=99999999999999999999"},
       "--jobs" + range + "99999999999999999999'"},
      {{"--jobs="}, "--jobs" + range + "'"},
      {{"--files0-from=l", "a"},
       "PATHs and --files0-from cannot be given together"},
      {{"-j", "x", "-y"}, "-j" + range + "x'"},  // the first complaint
  };
  for (const Case& c : cases)
    EXPECT_EQ(parse(c.arguments).error, c.error);
}

TEST(Options, TakesColorAndQuiet) {
  using osklet_files::Color;
  struct Case {
    std::vector<std::string_view> arguments;
    Color color;
    bool quiet;
  };
  const Case cases[] = {
      {{}, Color::automatic, false},
      {{"--color=always"}, Color::always, false},
      {{"--color", "never", "a.e"}, Color::never, false},
      {{"--color=never", "--color=auto"}, Color::automatic, false},
      {{"-q"}, Color::automatic, true},
      {{"--quiet", "--color=always"}, Color::always, true},
  };
  for (const Case& c : cases) {
    const ParsedOptions p = parse(c.arguments);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.options.color, c.color);
    EXPECT_EQ(p.options.quiet, c.quiet);
  }
  const std::string takes = "--color takes auto, always or never, not '";
  EXPECT_EQ(parse({"--color=yes"}).error, takes + "yes'");
  EXPECT_EQ(parse({"--color="}).error, takes + "'");
  // The next argument is always the value, so a PATH after a bare --color is refused as a colour.
  EXPECT_EQ(parse({"--color", "src"}).error, takes + "src'");
  EXPECT_EQ(parse({"--color"}).error, "--color needs auto, always or never");
  EXPECT_EQ(parse({"--quiet=yes"}).error, "--quiet=yes is not an option");
  // Without the library sarif is refused for itself, so this clash can only be seen where reports
  // are built in.
  if (osklet_files::kHaveReports) {
    EXPECT_EQ(parse({"-q", "--format=sarif"}).error,
              "--quiet and a --format other than gnu cannot be given "
              "together");
  }
  // The clash depends on the format chosen, not on --format being there.
  EXPECT_EQ(parse({"-q", "--format=gnu"}).error, "");
}

TEST(Options, TakesTheIgnoreOptions) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::vector<std::string_view> excludes;
    bool no_ignore, force_exclude, list_files;
    std::vector<std::string_view> paths;
  };
  // Patterns arrive untouched and in order: an empty one and a trailing space are kept, and "-j"
  // after --exclude is a pattern that leaves the jobs alone.
  const Case cases[] = {
      {{}, {}, false, false, false, {}},
      {{"--exclude=a", "--exclude", "/b/", "src"}, {"a", "/b/"}, false,
       false, false, {"src"}},
      {{"--exclude=", "--exclude=x "}, {"", "x "}, false, false, false, {}},
      {{"--exclude", "-j"}, {"-j"}, false, false, false, {}},  // a pattern
      {{"--no-ignore", "--force-exclude", "--list-files"}, {}, true, true,
       true, {}},
      {{"a", "--list-files", "--", "--no-ignore"}, {}, false, false, true,
       {"a", "--no-ignore"}},
  };
  for (const Case& c : cases) {
    const ParsedOptions p = parse(c.arguments);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.options.excludes, c.excludes);
    EXPECT_EQ(p.options.no_ignore, c.no_ignore);
    EXPECT_EQ(p.options.force_exclude, c.force_exclude);
    EXPECT_EQ(p.options.list_files, c.list_files);
    EXPECT_EQ(p.options.paths, c.paths);
  }
  EXPECT_EQ(parse({"--exclude"}).error, "--exclude needs a pattern");
  EXPECT_EQ(parse({"--no-ignore=yes"}).error,
            "--no-ignore=yes is not an option");
  if (osklet_files::kHaveReports) {
    EXPECT_EQ(parse({"--list-files", "--format=sarif"}).error,
              "--list-files prints names, not a report: it takes no --format");
  }
}

TEST(Options, TakesAFormatThatThisBuildWrites) {
  using osklet_files::Format;
  using osklet_files::kHaveReports;
  struct Case {
    std::vector<std::string_view> arguments;
    Format format;  // when this build has it
  };
  const Case cases[] = {
      {{}, Format::gnu},
      {{"--format=gnu"}, Format::gnu},
      {{"--format=sarif", "src"}, Format::sarif},
      {{"--format", "rdjsonl"}, Format::rdjsonl},
      {{"--format=sarif", "--format=gitlab"}, Format::gitlab},
  };
  for (const Case& c : cases) {
    const ParsedOptions p = parse(c.arguments);
    // gnu is in every build; the other formats parse only with the library, and otherwise must be
    // refused with the reason.
    if (kHaveReports || c.format == Format::gnu) {
      EXPECT_EQ(p.error, "");
      EXPECT_EQ(p.options.format, c.format);
    } else {
      EXPECT_NE(p.error.find(" is not in this build, which was made without "
                             "the JSON library (nlohmann-json3-dev)"),
                std::string::npos)
          << p.error;
    }
  }
  const std::string takes = kHaveReports
                                ? "--format takes gnu, sarif, rdjsonl or "
                                  "gitlab, not '"
                                : "--format takes only gnu in this build, "
                                  "not '";
  // An unknown name gets the list of formats this build takes, unlike a known one that was left
  // out of it. Names are matched by case, so "SARIF" is unknown too.
  EXPECT_EQ(parse({"--format=json"}).error, takes + "json'");
  EXPECT_EQ(parse({"--format="}).error, takes + "'");
  EXPECT_EQ(parse({"--format=SARIF"}).error, takes + "SARIF'");
  EXPECT_EQ(parse({"--format"}).error, "--format needs a format");
}

}  // namespace
