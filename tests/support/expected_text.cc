/*
 * Builds expected texts by plain concatenation, inserting the arguments exactly as given, with no
 * case mapping or escaping.
 */
#include "tests/support/expected_text.h"

namespace expected_text {

std::string functor_class(const std::string& functor,
                          const std::string& target,
                          const std::string& function) {
  return "-- GUI functor (automatically generated)\n"
         "\n"
         "class " + functor + "\n"
         "inherit PALOVEX_COMMAND[" + target + "]\n"
         "creation make\n"
         "feature execute is do parent." + function + " end\n"
         "end\n";
}

std::string fixture_stream(long count) {
  std::string text;
  // A count of 8 gives 0 to 6 ending in a LF, then 7 and a space; 0 or less gives an empty text.
  for (long i = 0; i < count; ++i)
    text += std::to_string(i) + (i % 7 == 6 ? "\n" : " ");
  return text;
}

}  // namespace expected_text
