/*
 * Builds the class text from fixed pieces and the three names, written in turn through
 * frame::write once the case mapping has changed the caller's own bytes. Spans carry each name's
 * length, so a NUL inside a name does not end it.
 */
#include "generator/functor_class.h"

#include "common/frame.h"

namespace generator {

namespace {

std::string_view view(std::span<char> text) {
  return {text.data(), text.size()};
}

}  // namespace

void upper_case(std::span<char> text) {
  // Bytes above 127 fall outside the range whether char is signed or not: 0xE9 compares as -23 or
  // 233.
  for (char& c : text)
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
}

void lower_case(std::span<char> text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
}

void write_functor_class(std::span<char> functor_class,
                         std::span<char> target_class,
                         std::span<char> function) {
  upper_case(functor_class);
  upper_case(target_class);
  lower_case(function);

  frame::write("-- GUI functor (automatically generated)\n\nclass ");
  frame::write(view(functor_class));
  frame::write("\ninherit PALOVEX_COMMAND[");
  frame::write(view(target_class));
  frame::write("]\ncreation make\nfeature execute is do parent.");
  frame::write(view(function));
  frame::write(" end\nend\n");
}

}  // namespace generator
