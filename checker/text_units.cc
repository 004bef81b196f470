/*
 * Converts between byte offsets and unit counts by walking text one character at a time.
 * utf8_sequence validates the sequence at the front, step turns its length into bytes and units,
 * and count_units and bytes_of_units advance by those pairs. Invalid input cannot stall a walk,
 * since step takes a stray byte as one byte and one unit.
 */
#include "checker/text_units.h"

namespace checker {

std::size_t utf8_sequence(std::string_view text) {
  if (text.empty())
    return 0;
  const auto byte = [&](std::size_t i) {
    return static_cast<unsigned char>(text[i]);
  };
  const unsigned char b0 = byte(0);
  if (b0 < 0x80)
    return 1;
  std::size_t size = 0;
  unsigned char low = 0x80;  // the range of the second byte
  unsigned char high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    size = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    size = 3;
    if (b0 == 0xE0)
      low = 0xA0;  // not overlong
    if (b0 == 0xED)
      high = 0x9F;  // not a surrogate
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    size = 4;
    if (b0 == 0xF0)
      low = 0x90;
    if (b0 == 0xF4)
      high = 0x8F;  // not past U+10FFFF
  } else {
    return 0;
  }
  // The size test comes first so that byte(1) is read only when it exists: E2 82 needs three
  // bytes, has two, and gives 0 here.
  if (text.size() < size || byte(1) < low || byte(1) > high)
    return 0;
  for (std::size_t i = 2; i < size; ++i)
    if ((byte(i) & 0xC0) != 0x80)
      return 0;
  return size;
}

namespace {

// The units and bytes of the character or stray byte at the text's start.
struct Step {
  std::size_t bytes;
  std::size_t units;
};

Step step(std::string_view text, Units units) {
  const std::size_t n = utf8_sequence(text);
  if (n == 0)
    return {1, 1};
  switch (units) {
    case Units::utf8:
      return {n, n};
    case Units::utf16:
      return {n, n == 4 ? 2u : 1u};
    case Units::utf32:
      break;
  }
  return {n, 1};
}

}  // namespace

std::size_t count_units(std::string_view text, Units units) {
  std::size_t count = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (static_cast<unsigned char>(text[at]) < 0x80) {
      ++at;
      ++count;
      continue;
    }
    const Step s = step(text.substr(at), units);
    at += s.bytes;
    count += s.units;
  }
  return count;
}

std::size_t bytes_of_units(std::string_view text, std::size_t units,
                           Units in) {
  std::size_t at = 0;
  while (units > 0 && at < text.size()) {
    const Step s = step(text.substr(at), in);
    at += s.bytes;
    // Clamped because units is unsigned: with 1 unit left, a UTF-16 pair takes 1 instead of 2, and
    // the loop ends after the whole character.
    units -= s.units < units ? s.units : units;
  }
  return at;
}

}  // namespace checker
