#include "osklet-files/path_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "osklet-files/file_source.h"
#include "tests/support/temp_tree.h"

namespace {

using namespace std::literals;
using osklet_files::Failure;
using osklet_files::FileSource;
using osklet_files::NameList;
using osklet_files::PathSource;
using Path = PathSource::Path;

// Delivers one piece of the list a read, and counts the reads.
struct Pieces {
  std::vector<std::string> pieces;
  std::size_t reads = 0;

  static frame::ReadResult read(void* context, char* into,
                                std::size_t capacity) {
    Pieces& p = *static_cast<Pieces*>(context);
    if (p.reads == p.pieces.size())
      return {0, 0};
    const std::string& piece = p.pieces[p.reads++];
    const std::size_t n = std::min(capacity, piece.size());
    std::memcpy(into, piece.data(), n);
    return {n, 0};
  }
};

// What each PATH is: "path NAME", "input", or "failed NAME: KIND NUMBER".
std::string told(const Path& path) {
  switch (path.kind) {
    case Path::Kind::path:
      return "path " + path.name;
    case Path::Kind::standard_input:
      return "input";
    case Path::Kind::failed:
      break;
  }
  const Failure& f = path.failure;
  std::string kind;
  switch (f.kind) {
    case Failure::Kind::error:
      kind = f.error == FileSource::missing_error() ? "missing" : "error";
      break;
    case Failure::Kind::empty_name:
      kind = "empty " + std::to_string(f.number) + " of " + std::string(f.text);
      return "failed " + kind;
    default:
      kind = "other";
      break;
  }
  if (!f.text.empty())
    kind += " (" + std::string(f.text) + ")";
  return "failed " + path.name + ": " + kind;
}

std::vector<std::string> all_of(PathSource& source) {
  std::vector<std::string> paths;
  std::vector<Path> read;
  for (bool more = true; more;) {
    read.clear();
    more = source.next(read, 100);
    for (const Path& p : read)
      paths.push_back(told(p));
  }
  return paths;
}

// The command line's PATHs; none is the current directory, named "", and
// an empty one names nothing.
TEST(PathSource, TakesTheCommandLinesPathsAndNoneForTheCurrentDirectory) {
  const std::string_view none[1] = {};
  PathSource current(std::span<const std::string_view>(none, 0));
  EXPECT_EQ(all_of(current), std::vector<std::string>{"path "});
  const std::string_view given[] = {"a.e", "", "-", "d"};
  PathSource paths(given);
  EXPECT_EQ(all_of(paths),
            (std::vector<std::string>{"path a.e", "failed : missing", "input",
                                      "path d"}));
}

// Every name of a list counts for the place an empty one is told at, one
// that is not UTF-8 too where names must be (as on Windows).
TEST(PathSource, CountsEveryNameOfAListForTheEmptyOnesPlace) {
  for (const bool utf8 : {false, true}) {
    Pieces pieces{{"ok.e\0caf\xE9.e\0\0x.e"s}};
    NameList list({Pieces::read, &pieces}, utf8);
    PathSource source(list, "names");
    const std::string second =
        utf8 ? "failed caf\\xE9.e: other (" +
                   std::string(osklet_files::kNotUtf8) + ")"
             : "path caf\xE9.e";
    EXPECT_EQ(all_of(source),
              (std::vector<std::string>{"path ok.e", second,
                                        "failed empty 3 of names", "path x.e"}))
        << (utf8 ? "UTF-8 names" : "names as bytes");
  }
}

// A list on a pipe is taken as it comes: the names a read brought, and no
// read more, so that a listed FIFO is opened while the list stays open.
TEST(PathSource, TakesTheNamesOfEachReadWithoutWaitingForMore) {
  Pieces pieces{{"a.e\0b.e\0"s, "c"s, ".e\0d.e\0"s}};
  NameList list({Pieces::read, &pieces});
  PathSource source(list, "-");
  std::vector<Path> read;
  EXPECT_TRUE(source.next(read, 100));
  EXPECT_EQ(read.size(), 2u);
  EXPECT_EQ(pieces.reads, 1u);
  // A name cut between reads is read whole, with the rest of that read.
  read.clear();
  EXPECT_TRUE(source.next(read, 100));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].name, "c.e");
  EXPECT_EQ(read[1].name, "d.e");
  EXPECT_EQ(pieces.reads, 3u);
  read.clear();
  EXPECT_FALSE(source.next(read, 100));
  EXPECT_TRUE(read.empty());
}

// A name that holds a line end and names nothing comes from a list written
// a name a line: the error says how names must end. One that names a file
// is that file.
TEST(PathSource, TellsALineEndedListByTheNameThatHoldsItsLines) {
  temp_tree::Tree tree;
  tree.file("new\nline.e");
  const std::string list = tree.at("new\nline.e") + '\0' + tree.at("a.e") +
                           '\n' + tree.at("b.e") + '\n' + '\0' +
                           tree.at("a.e");
  Pieces pieces{{list}};
  NameList names({Pieces::read, &pieces});
  PathSource source(names, "-");
  EXPECT_EQ(all_of(source),
            (std::vector<std::string>{
                "path " + tree.at("new\nline.e"),
                "failed " + tree.at("a.e") + '\n' + tree.at("b.e") + '\n' +
                    ": missing (" + std::string(osklet_files::kNulEnded) + ")",
                "path " + tree.at("a.e")}));
}

}  // namespace
