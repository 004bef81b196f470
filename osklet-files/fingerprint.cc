/*
 * Computes each fault's fingerprint by running one hash on through its parts, so that what faults
 * share is hashed once. The constructor hashes the name, start_line() goes on from there with the
 * text, and of() finishes with rule, column and count without changing the state. The of() calls
 * for a line must therefore follow its own start_line().
 */
#include "osklet-files/fingerprint.h"

#include "checker/layout_rules.h"

namespace osklet_files {

std::uint64_t fnv1a(std::uint64_t hash, std::string_view bytes) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3u;
  }
  return hash;
}

namespace {

constexpr std::string_view kNul("", 1);

std::uint64_t hash_number(std::uint64_t hash, std::int64_t value) {
  char digits[20];
  const char* end = checker::write_number(digits, value);
  return fnv1a(hash, {digits, static_cast<std::size_t>(end - digits)});
}

}  // namespace

Fingerprints::Fingerprints(std::string_view name, std::uint64_t repeat)
    : name_hash_(fnv1a(fnv1a(kFnvBasis, name), kNul)) {
  if (repeat > 0)
    name_hash_ = fnv1a(
        hash_number(name_hash_, static_cast<std::int64_t>(repeat)), kNul);
}

void Fingerprints::start_line(std::string_view text) {
  line_hash_ = fnv1a(fnv1a(name_hash_, text), kNul);
  // The first line with a text gets 0, the next with the same text 1.
  count_ = seen_[fnv1a(kFnvBasis, text)]++;
}

std::uint64_t Fingerprints::of(std::int32_t column, bool tab) const {
  std::uint64_t hash = fnv1a(
      line_hash_, tab ? checker::kTabRule : checker::kDoubleSpaceRule);
  hash = hash_number(fnv1a(hash, kNul), column);
  return hash_number(fnv1a(hash, kNul), static_cast<std::int64_t>(count_));
}

void write_hex(char* into, std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int i = 15; i >= 0; --i) {
    into[i] = kDigits[value & 15];
    value >>= 4;
  }
}

}  // namespace osklet_files
