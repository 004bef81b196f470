/*
 * Checks that unpaired surrogate escapes are replaced while pairs, other escapes and escaped
 * backslashes stay as they are, also in text that is cut short.
 */
#include "osklet-lsp/json_mend.h"

#include <gtest/gtest.h>

namespace {

TEST(MendSurrogates, ReplacesOnlyUnpairedOnes) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Raw strings, so the backslashes reach the function as written.
  const Case cases[] = {
      {R"("\ud800")", R"("\ufffd")"},
      {R"("\uDBFFx")", R"("\ufffdx")"},
      {R"("\udc00\ud800")", R"("\ufffd\ufffd")"},
      {R"("\ud83d\ude00")", R"("\ud83d\ude00")"},     // a pair stays
      {R"("\ud83d\u0041")", R"("\ufffd\u0041")"},     // high, then no low
      {R"("\\ud800")", R"("\\ud800")"},               // an escaped backslash
      {R"("\\\ud800")", R"("\\\ufffd")"},
      {R"("\u00e9\n\t")", R"("\u00e9\n\t")"},
      {R"("\ud80)", R"("\ud80)"},                     // cut short
      {R"("\ud800\)", R"("\ufffd\)"},
      {"", ""},
  };
  for (const Case& c : cases) {
    std::string body = c.in;
    // The result must be true exactly when the text is expected to change.
    EXPECT_EQ(osklet_lsp::mend_surrogates(body), c.in != c.out) << c.in;
    EXPECT_EQ(body, c.out) << c.in;
  }
}

}  // namespace
