// The --files0-from list read in reads of sizes the fuzzer picks (see
// reads.h): the names must be the bytes between the NULs, however the
// reads fall, with a last name without its NUL kept; where names must be
// UTF-8, exactly those that are not are told.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/wtf8.h"
#include "fuzz/reads.h"
#include "osklet-files/name_list.h"

namespace {

struct Blocks {
  const std::vector<std::string>* blocks;
  std::size_t next = 0;

  static frame::ReadResult read(void* context, char* into,
                                std::size_t capacity) {
    Blocks& b = *static_cast<Blocks*>(context);
    if (b.next == b.blocks->size())
      return {0, 0};
    const std::string& block = (*b.blocks)[b.next++];
    if (block.size() > capacity)
      std::abort();
    std::memcpy(into, block.data(), block.size());
    return {block.size(), 0};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  const std::vector<std::size_t> sizes =
      fuzz_reads::take_sizes(rest, fuzz_reads::kWholeRead);
  const std::vector<std::string> blocks = fuzz_reads::cut(rest, sizes);

  std::vector<std::string> expected;
  for (std::size_t at = 0; at < rest.size();) {
    std::size_t end = rest.find('\0', at);
    if (end == std::string_view::npos)
      end = rest.size();
    expected.emplace_back(rest.substr(at, end - at));
    at = end + 1;
  }

  // Names as bytes, and names that must be UTF-8 (Windows): the same
  // names, the second kind telling each that is not.
  using Next = osklet_files::NameList::Next;
  for (const bool utf8 : {false, true}) {
    Blocks source{&blocks};
    osklet_files::NameList list({Blocks::read, &source}, utf8);
    std::vector<std::string> names;
    std::string name;
    for (Next next; (next = list.next(name)) == Next::name ||
                    next == Next::not_utf8;) {
      if ((next == Next::not_utf8) != (utf8 && !unicode::is_utf8(name))) {
        std::fprintf(stderr, "name list: a name told wrongly as UTF-8\n");
        std::abort();
      }
      names.push_back(name);
    }
    if (names != expected) {
      std::fprintf(stderr, "name list: names differ from the bytes\n");
      std::abort();
    }
  }
  return 0;
}
