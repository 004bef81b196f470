/*
 * Drives NameList from a string served through a ByteSource callback, so that the test chooses the
 * size of each read and the failure at the end. The same text is run with several read sizes,
 * since names must not depend on where a read stops. names_of() gathers the names alone; the UTF-8
 * test has its own loop to see the result that came with each.
 */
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

TEST(NameList, AReadErrorDropsTheNameReadInPartAndEndsTheList) {
  // Arrives as "a\0", "pa", "r" and then error 5, with no NUL after "par".
  Reads reads{std::string("a\0par", 5), 2, /*error=*/5};
  int error = 0;
  EXPECT_EQ(names_of(reads, &error), std::vector<std::string>{"a"});
  EXPECT_EQ(error, 5);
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
