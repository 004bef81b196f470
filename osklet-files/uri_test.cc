/*
 * Checks file_uri() with tables of names and the exact URIs expected, along with whether each name
 * counts as relative. Where the result depends on the platform's separator, the table picks the
 * expectation for the platform it is built on.
 */
#include "osklet-files/uri.h"

#include <gtest/gtest.h>

#include "osklet-files/directory.h"

namespace {

using osklet_files::file_uri;
using osklet_files::kSeparator;

TEST(FileUri, EncodesEveryByteButTheUnreservedAndTheSeparator) {
  struct Case {
    std::string_view name;
    std::string_view uri;
  };
  // No name here holds a backslash, a drive or a leading separator, so the rows hold on every
  // platform. "é" is encoded as its two bytes, and the steps "." and ".." stay as written,
  // unresolved.
  const Case cases[] = {
      {"src/a.e", "src/a.e"},
      {"a b.e", "a%20b.e"},
      {"100%.e", "100%25.e"},
      {"#1?.e", "%231%3F.e"},
      {"colon:1:2:x.e", "colon%3A1%3A2%3Ax.e"},  // no scheme to be read
      {"A-Z_a~z.0.e", "A-Z_a~z.0.e"},
      {"\xc3\xa9t\xc3\xa9.e", "%C3%A9t%C3%A9.e"},
      {"bad\xff\x80.e", "bad%FF%80.e"},  // not UTF-8, still exact
      {"./x/../y.e", "./x/../y.e"},
      {"[a]+@!$&'()*,;=.e", "%5Ba%5D%2B%40%21%24%26%27%28%29%2A%2C%3B%3D.e"},
  };
  for (const Case& c : cases) {
    const auto file = file_uri(c.name, false);
    // The name is printed with a failure to tell which row it was, and the remaining rows still
    // run.
    EXPECT_EQ(file.uri, c.uri) << c.name;
    EXPECT_TRUE(file.relative) << c.name;
  }
}

TEST(FileUri, GivesAbsoluteNamesAFileUriAndStandardInputADash) {
  EXPECT_EQ(file_uri("-", true).uri, "-");
  EXPECT_FALSE(file_uri("-", true).relative);
  const auto absolute = file_uri("/home/a b/x.e", false);
  // The host is empty and the path brings its own "/", hence three slashes in a row.
  EXPECT_EQ(absolute.uri, "file:///home/a%20b/x.e");
  EXPECT_FALSE(absolute.relative);
}

TEST(FileUri, TakesWindowsNamesWithTheirSeparators) {
  struct Case {
    std::string_view name;
    std::string_view uri;
    bool relative;
  };
  // On Windows "\" separates names; elsewhere it is a byte of a name.
  const bool windows = kSeparator == '\\';
  // Elsewhere than on Windows a drive or a host is just part of a relative name, so its colon and
  // backslashes are encoded and `relative` is !windows.
  const Case cases[] = {
      {"src\\a.e", windows ? "src/a.e" : "src%5Ca.e", true},
      {"C:\\src\\a.e", windows ? "file:///C%3A/src/a.e" : "C%3A%5Csrc%5Ca.e",
       !windows},
      {"c:/x.e", windows ? "file:///c%3A/x.e" : "c%3A/x.e", !windows},
      {"C:x.e", "C%3Ax.e", true},  // relative to the drive's folder
      {"\\\\host\\share\\a.e",
       windows ? "file://host/share/a.e" : "%5C%5Chost%5Cshare%5Ca.e",
       !windows},
  };
  for (const Case& c : cases) {
    const auto file = file_uri(c.name, false);
    EXPECT_EQ(file.uri, c.uri) << c.name;
    EXPECT_EQ(file.relative, c.relative) << c.name;
  }
}

}  // namespace
