// Reads of sizes a fuzzer picks. An input starts with k, then k bytes each
// giving a read size (b + 1 bytes, 255 a whole read of 4096); the rest is
// what the reads deliver.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz_reads {

inline constexpr std::size_t kWholeRead = 4096;

// Takes the read sizes off the front of `rest`; `fallback` alone when
// there are none.
inline std::vector<std::size_t> take_sizes(std::string_view& rest,
                                           std::size_t fallback) {
  const std::size_t k =
      rest.empty() ? 0 : static_cast<unsigned char>(rest[0]);
  rest.remove_prefix(std::min<std::size_t>(1, rest.size()));
  std::vector<std::size_t> sizes;
  for (std::size_t i = 0; i < k && !rest.empty(); ++i) {
    const auto b = static_cast<unsigned char>(rest[0]);
    sizes.push_back(b == 255 ? kWholeRead : b + 1u);
    rest.remove_prefix(1);
  }
  if (sizes.empty())
    sizes.push_back(fallback);
  return sizes;
}

// `text` cut into reads of the sizes, used in turn.
inline std::vector<std::string> cut(std::string_view text,
                                    const std::vector<std::size_t>& sizes) {
  std::vector<std::string> blocks;
  for (std::size_t i = 0; !text.empty(); ++i) {
    const std::size_t n = std::min(sizes[i % sizes.size()], text.size());
    blocks.emplace_back(text.substr(0, n));
    text.remove_prefix(n);
  }
  return blocks;
}

}  // namespace fuzz_reads
