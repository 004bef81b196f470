#include "common/long_path.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

struct Case {
  std::string path;
  std::string form;
};

// The long forms of `cases`, from the current folder `current`; drive D
// has the current folder D:\work, the others none.
void expect_forms(const std::string& current, const std::vector<Case>& cases) {
  std::string asked;
  const paths::CurrentFolders folders{current, [&](char letter) {
                                        asked += letter;
                                        return letter == 'D'
                                                   ? std::string("D:\\work")
                                                   : std::string(1, letter) +
                                                         ":\\";
                                      }};
  for (const Case& c : cases) {
    std::string form;
    EXPECT_TRUE(paths::long_form(c.path, folders, form)) << c.path;
    EXPECT_EQ(form, c.form) << "path: " << c.path << ", from " << current;
  }
  // A drive's own folder is asked for only where the path needs it: never
  // for the current folder's drive, in whatever case either is written.
  for (char letter : asked)
    EXPECT_NE(std::toupper(static_cast<unsigned char>(current[0])), letter)
        << "from " << current;
}

TEST(LongForm, RelativePathsStartInTheCurrentFolder) {
  expect_forms("C:\\src\\proj",
               {
                   {"a.e", "\\\\?\\C:\\src\\proj\\a.e"},
                   {"sub/x.e", "\\\\?\\C:\\src\\proj\\sub\\x.e"},
                   {".\\a.e", "\\\\?\\C:\\src\\proj\\a.e"},
                   {"..\\a.e", "\\\\?\\C:\\src\\a.e"},
                   {"../../../../a.e", "\\\\?\\C:\\a.e"},
                   {"sub\\..\\..\\b\\.\\c", "\\\\?\\C:\\src\\b\\c"},
                   {"", "\\\\?\\C:\\src\\proj"},
                   {".", "\\\\?\\C:\\src\\proj"},
                   {"sub\\\\x//y\\", "\\\\?\\C:\\src\\proj\\sub\\x\\y"},
               });
}

TEST(LongForm, AbsolutePathsAndShares) {
  expect_forms(
      "C:\\src",
      {
          {"C:\\", "\\\\?\\C:\\"},
          {"c:/x//y/./z/", "\\\\?\\C:\\x\\y\\z"},
          {"E:\\a\\..\\..\\b", "\\\\?\\E:\\b"},
          // Rooted: the root of the current drive.
          {"\\a.e", "\\\\?\\C:\\a.e"},
          {"/a/../b", "\\\\?\\C:\\b"},
          {"\\\\server\\share\\a\\b.e", "\\\\?\\UNC\\server\\share\\a\\b.e"},
          {"//server/share/../../x", "\\\\?\\UNC\\server\\share\\x"},
          {"\\\\server\\share", "\\\\?\\UNC\\server\\share\\"},
          // Forms the user chose stay as they are.
          {"\\\\?\\C:\\a\\..\\b", "\\\\?\\C:\\a\\..\\b"},
          {"\\\\?\\UNC\\s\\h\\x", "\\\\?\\UNC\\s\\h\\x"},
          {"\\\\.\\CON", "\\\\.\\CON"},
      });
}

// "D:" is drive D's current folder, as "dir D:" takes it.
TEST(LongForm, ADriveWithoutASeparatorIsItsCurrentFolder) {
  expect_forms("C:\\src\\proj",
               {
                   {"C:", "\\\\?\\C:\\src\\proj"},
                   {"c:sub", "\\\\?\\C:\\src\\proj\\sub"},
                   {"D:", "\\\\?\\D:\\work"},
                   {"d:a.e", "\\\\?\\D:\\work\\a.e"},
                   {"D:..\\a.e", "\\\\?\\D:\\a.e"},
                   {"E:a", "\\\\?\\E:\\a"},
               });
}

// A current folder may come with its drive in lower case (as a parent
// process set it): its drive is the same drive in either case.
TEST(LongForm, TheCurrentFoldersDriveInEitherCase) {
  expect_forms("c:\\src\\proj",
               {
                   {"C:", "\\\\?\\C:\\src\\proj"},
                   {"c:a.e", "\\\\?\\C:\\src\\proj\\a.e"},
                   {"C:..\\b", "\\\\?\\C:\\src\\b"},
                   {"a.e", "\\\\?\\C:\\src\\proj\\a.e"},
                   {"D:a", "\\\\?\\D:\\work\\a"},
               });
}

TEST(LongForm, FromAShareOrALongCurrentFolder) {
  expect_forms("\\\\srv\\sh\\dir",
               {
                   {"a", "\\\\?\\UNC\\srv\\sh\\dir\\a"},
                   {"\\a", "\\\\?\\UNC\\srv\\sh\\a"},
                   {"..\\..\\a", "\\\\?\\UNC\\srv\\sh\\a"},
                   {"C:a", "\\\\?\\C:\\a"},
                   {"D:", "\\\\?\\D:\\work"},
               });
  expect_forms("\\\\?\\C:\\very\\deep",
               {
                   {"a", "\\\\?\\C:\\very\\deep\\a"},
                   {"..\\..\\..\\a", "\\\\?\\C:\\a"},
                   {"\\b", "\\\\?\\C:\\b"},
               });
  expect_forms("\\\\?\\UNC\\srv\\sh\\d", {{"..\\..", "\\\\?\\UNC\\srv\\sh\\"}});
}

// No name is mapped to another: not to a device, not without its
// trailing dots or spaces, not to another case.
TEST(LongForm, KeepsEveryNameAsItIs) {
  expect_forms("C:\\t", {
                            {"aux.e", "\\\\?\\C:\\t\\aux.e"},
                            {"con", "\\\\?\\C:\\t\\con"},
                            {"sub\\NUL.e", "\\\\?\\C:\\t\\sub\\NUL.e"},
                            {"COM1.e", "\\\\?\\C:\\t\\COM1.e"},
                            {"lpt1.e", "\\\\?\\C:\\t\\lpt1.e"},
                            {"x.e.", "\\\\?\\C:\\t\\x.e."},
                            {"x.e ", "\\\\?\\C:\\t\\x.e "},
                            {"...", "\\\\?\\C:\\t\\..."},
                            {"\xCE\xA9mega.e", "\\\\?\\C:\\t\\\xCE\xA9mega.e"},
                        });
}

// The limit counts UTF-16 units: a character past U+FFFF takes two.
TEST(LongForm, RefusesAFormPastTheMostUnits) {
  const paths::CurrentFolders folders{"C:\\", [](char) { return ""; }};
  // Room for all but "\\?\C:\" and one more unit.
  const std::size_t room = paths::kMostUnits - 8;
  std::string path = "C:\\" + std::string(room, 'x');
  std::string form;
  EXPECT_TRUE(paths::long_form(path + "y", folders, form));
  EXPECT_EQ(form.size(), paths::kMostUnits);
  EXPECT_FALSE(paths::long_form(path + "yz", folders, form));
  EXPECT_FALSE(paths::long_form(path + "\xF0\x9F\x98\x80", folders, form));
  EXPECT_TRUE(paths::long_form(path + "\xE6\x97\xA5", folders, form));
  EXPECT_FALSE(paths::long_form(
      "\\\\?\\C:\\" + std::string(paths::kMostUnits, 'x'), folders, form));
}

TEST(BareDrive, OnlyALetterAndAColon) {
  for (const char* bare : {"D:", "z:"})
    EXPECT_TRUE(paths::is_bare_drive(bare)) << bare;
  for (const char* other : {"D:\\", "D:a", "1:", "DD", ":", "", "\\\\"})
    EXPECT_FALSE(paths::is_bare_drive(other)) << other;
}

}  // namespace
