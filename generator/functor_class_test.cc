/*
 * Checks the generated text against expected_text's version of it, with output captured by
 * fake_frame, and then the two case mappings alone over every byte value.
 */
#include "generator/functor_class.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/expected_text.h"
#include "tests/support/fake_frame.h"

namespace {

// Names come by value because the writer maps them in place; the caller's strings stay intact for
// the failure message. The reset leaves only this call's text in the output.
std::string generate(std::string functor, std::string target,
                     std::string function) {
  fake_frame::reset();
  generator::write_functor_class(functor, target, function);
  return fake_frame::output();
}

using expected_text::functor_class;

TEST(FunctorClass, WritesTheSevenLinesWithMappedNames) {
  struct Case {
    std::string functor, target, function;
    std::string functor_out, target_out, function_out;
  };
  const std::string accents = "\xE9t\xC9\xFF\x80";  // bytes above 127
  // The characters @ [ ` { sit just outside the letter ranges, so they catch a bound that is off
  // by one. The name with a NUL needs its explicit length of 4, or the string would stop at "n".
  const Case cases[] = {
      {"ok_Button", "main_window", "Do_Close", "OK_BUTTON", "MAIN_WINDOW",
       "do_close"},
      {"", "", "", "", "", ""},
      {"DONE", "X", "already_lower", "DONE", "X", "already_lower"},
      {"-x", "a b", "F-9_Z Q", "-X", "A B", "f-9_z q"},
      {"az@[`{", "AZ", "AZ@[`{", "AZ@[`{", "AZ", "az@[`{"},
      {accents, accents, accents, "\xE9T\xC9\xFF\x80", "\xE9T\xC9\xFF\x80",
       accents},
      {std::string("n\0ul", 4), "t", "f", std::string("N\0UL", 4), "T", "f"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(generate(c.functor, c.target, c.function),
              functor_class(c.functor_out, c.target_out, c.function_out))
        << "names: '" << c.functor << "' '" << c.target << "' '"
        << c.function << "'";
  }
}

TEST(FunctorClass, HandlesVeryLongNames) {
  const std::string long_name(1 << 20, 'q');
  const std::string upper(1 << 20, 'Q');
  EXPECT_EQ(generate(long_name, long_name, upper),
            functor_class(upper, upper, long_name));
}

TEST(CaseMapping, ChangesOnlyAsciiLetters) {
  std::string all;
  // An int counter, since 256 does not fit in a byte and the loop would not end.
  for (int b = 0; b < 256; ++b)
    all.push_back(static_cast<char>(b));
  std::string upper = all;
  std::string lower = all;
  generator::upper_case(upper);
  generator::lower_case(lower);
  for (int b = 0; b < 256; ++b) {
    const bool small = b >= 'a' && b <= 'z';
    const bool capital = b >= 'A' && b <= 'Z';
    // 'a' is 97 and must become 65. Without the cast, a signed char would give -23 for 0xE9 and
    // never equal 233.
    EXPECT_EQ(static_cast<unsigned char>(upper[b]), small ? b - 32 : b);
    EXPECT_EQ(static_cast<unsigned char>(lower[b]), capital ? b + 32 : b);
  }
}

}  // namespace
