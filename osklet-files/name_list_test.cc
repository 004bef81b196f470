#include "osklet-files/name_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using osklet_files::NameList;

// Delivers `text` in reads of at most `piece` bytes, then fails with
// `error` if it is not 0.
struct Reads {
  std::string text;
  std::size_t piece;
  int error = 0;
  std::size_t at = 0;

  static frame::ReadResult read(void* context, char* into,
                                std::size_t capacity) {
    Reads& r = *static_cast<Reads*>(context);
    if (r.at == r.text.size())
      return {0, r.error};
    const std::size_t n = std::min({capacity, r.piece, r.text.size() - r.at});
    std::memcpy(into, r.text.data() + r.at, n);
    r.at += n;
    return {n, 0};
  }
};

// A name told as not UTF-8 is gathered too, so the list is the same whatever the platform's
// default for `utf8_names`.
std::vector<std::string> names_of(Reads& reads, int* error = nullptr) {
  NameList list({Reads::read, &reads});
  std::vector<std::string> names;
  std::string name;
  for (;;) {
    const NameList::Next next = list.next(name);
    if (next == NameList::Next::end)
      break;
    if (next == NameList::Next::error) {
      if (error != nullptr)
        *error = list.error();
      // Goes on after an error: the list must then give Next::end, or this loop would not stop.
      continue;
    }
    names.push_back(name);
  }
  return names;
}

TEST(NameList, SplitsAtEveryNulWhereverTheReadsEnd) {
  const std::string long_name(10000, 'n');
  struct Case {
    std::string text;
    std::vector<std::string> names;
  };
  // The lengths are spelled out because a literal would otherwise end at its first NUL. The name
  // of 10000 bytes spans three blocks of 4096.
  const Case cases[] = {
      {"", {}},
      {std::string("a.e\0b c.e\0", 10), {"a.e", "b c.e"}},
      {std::string("new\nline.e\0\0last", 16), {"new\nline.e", "", "last"}},
      {std::string("\0", 1), {""}},
      {long_name + std::string("\0x\0", 3), {long_name, "x"}},
  };
  for (const Case& c : cases) {
    for (std::size_t piece : {1, 2, 3, 4096}) {
      Reads reads{c.text, piece};
      EXPECT_EQ(names_of(reads), c.names) << "reads of " << piece;
    }
  }
}

// UTF-16 units as bytes, little- or big-endian.
std::string utf16(std::u16string_view units, bool little) {
  std::string bytes;
  for (const char16_t unit : units) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += little ? low : high;
    bytes += little ? high : low;
  }
  return bytes;
}

// A list that begins with a byte-order mark: UTF-16 read as the mark says,
// its names in UTF-8; a UTF-8 mark dropped. A line end alone after the
// last NUL, as a shell adds to what it saves, ends the list.
TEST(NameList, ReadsAListAsItsByteOrderMarkSays) {
  using namespace std::literals;
  struct Case {
    std::string text;
    std::vector<std::string> names;
  };
  std::vector<Case> cases;
  for (const bool little : {true, false}) {
    const std::string mark = little ? "\xFF\xFE" : "\xFE\xFF";
    const auto list = [&](std::u16string_view units) {
      return mark + utf16(units, little);
    };
    const std::vector<Case> encoded = {
        {list(u"a.e\0sub\0b c.e\0"sv), {"a.e", "sub", "b c.e"}},
        {list(u"."sv), {"."}},
        {list(u"\0\0x"sv), {"", "", "x"}},
        // Two and four bytes in UTF-8, and an unpaired surrogate as its
        // three bytes, as a Windows name is kept.
        {list(u"\u00E9.e\0\U0001F600.e\0\xD800x\0\xDC00"sv),
         {"\xC3\xA9.e", "\xF0\x9F\x98\x80.e", "\xED\xA0\x80x", "\xED\xB0\x80"}},
        {list(u"x\xD800"sv), {"x\xED\xA0\x80"}},
        // What PowerShell 5 saves of `git ls-files -z`.
        {list(u"a.e\0b.e\0\r\n"sv), {"a.e", "b.e"}},
        {list(u"a.e\0\r\nb"sv), {"a.e", "\r\nb"}},
        // Half a unit at the end.
        {list(u"a\0"sv) + "b", {"a", "\xEF\xBF\xBD"}},
        {mark, {}},
    };
    cases.insert(cases.end(), encoded.begin(), encoded.end());
  }
  const std::vector<Case> bytes = {
      {"\xEF\xBB\xBF" "a.e\0b.e"s, {"a.e", "b.e"}},
      {"\xEF\xBB\xBF" "\xEF\xBB\xBF" "a"s, {"\xEF\xBB\xBF" "a"}},
      {"a\0\xFF\xFE" "b\0"s, {"a", "\xFF\xFE" "b"}},
      // Starts of a mark that are not one.
      {"\xEF\xBB", {"\xEF\xBB"}},
      {"\xFF", {"\xFF"}},
      {"\xEF\xBB" "a\0"s, {"\xEF\xBB" "a"}},
      {"a.e\0\n"s, {"a.e"}},
      {"a.e\0\r\n"s, {"a.e"}},
      {"\n", {}},
      {"a.e\0\n\n"s, {"a.e", "\n\n"}},
      {"a.e\n", {"a.e\n"}},
      {"\n\0"s, {"\n"}},
  };
  cases.insert(cases.end(), bytes.begin(), bytes.end());
  for (const Case& c : cases) {
    for (std::size_t piece : {1, 2, 3, 4096}) {
      Reads reads{c.text, piece};
      EXPECT_EQ(names_of(reads), c.names)
          << "reads of " << piece << " of " << ::testing::PrintToString(c.text);
    }
  }
}

// Where names must be UTF-8, a UTF-16 list's names are Windows names, as
// the command line's are: an unpaired surrogate is no fault of the list.
TEST(NameList, AUtf16ListHoldsWindowsNames) {
  using namespace std::literals;
  Reads reads{"\xFF\xFE" + utf16(u"\xD800.e\0ok.e"sv, true), 4096};
  NameList list({Reads::read, &reads}, /*utf8_names=*/true);
  std::string name;
  EXPECT_EQ(list.next(name), NameList::Next::name);
  EXPECT_EQ(name, "\xED\xA0\x80.e");
  EXPECT_EQ(list.next(name), NameList::Next::name);
  EXPECT_EQ(name, "ok.e");
  EXPECT_EQ(list.next(name), NameList::Next::end);
}

TEST(NameList, AReadErrorDropsTheNameReadInPartAndEndsTheList) {
  for (const std::string& text :
       {std::string("a\0par", 5),
        "\xFF\xFE" + utf16(std::u16string(u"a\0par", 5), true)}) {
    Reads reads{text, 2, /*error=*/5};
    int error = 0;
    EXPECT_EQ(names_of(reads, &error), std::vector<std::string>{"a"});
    EXPECT_EQ(error, 5);
  }
}

// Where names must be UTF-8, a name that is not is told as such, whole,
// however the reads cut its bytes, and the list goes on.
TEST(NameList, TellsANameThatIsNotUtf8WhereNamesMustBe) {
  using namespace std::string_literals;
  // In turn: a whole two-byte character, a lead byte followed by a dot, a lead byte at the end of
  // its name, an encoded surrogate, and plain ASCII.
  const std::string text = "\xC3\xA9.e\0caf\xE9.e\0\xCE\0\xED\xA0\x80\0z"s;
  for (std::size_t piece : {1, 2, 4096}) {
    Reads reads{text, piece};
    NameList list({Reads::read, &reads}, /*utf8_names=*/true);
    std::vector<std::string> told;
    std::string name;
    for (NameList::Next next; (next = list.next(name)) != NameList::Next::end;)
      told.push_back((next == NameList::Next::name ? "name " : "not ") + name);
    EXPECT_EQ(told, (std::vector<std::string>{
                        "name \xC3\xA9.e", "not caf\xE9.e", "not \xCE",
                        "not \xED\xA0\x80", "name z"}))
        << "reads of " << piece;
  }
  // As bytes, the same names are names.
  Reads reads{text, 4096};
  EXPECT_EQ(names_of(reads).size(), 5u);
}

}  // namespace
