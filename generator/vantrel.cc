// vantrel: writes a new functor class for a functor class name, a target
// class name and a function name.

#include <cstdlib>
#include <cstring>

#include "common/frame.h"
#include "generator/functor_class.h"

int main(int argc, char** argv) {
  frame::start("vantrel", frame::Interrupts::all);
  const auto args = frame::arguments(argc, argv);
  if (args.size() != 4) {
    frame::write(generator::kUsage);
    frame::exit(0);
  }

  // The names are mapped in copies of their own, held in one block.
  const std::size_t total = args[1].size() + args[2].size() + args[3].size();
  char* copies = static_cast<char*>(std::malloc(total + 1));
  if (copies == nullptr)
    frame::out_of_memory_at_startup();
  std::span<char> names[3];
  char* at = copies;
  for (int i = 0; i < 3; ++i) {
    const std::string_view arg = args[static_cast<std::size_t>(i) + 1];
    std::memcpy(at, arg.data(), arg.size());
    names[i] = {at, arg.size()};
    at += arg.size();
  }
  generator::write_functor_class(names[0], names[1], names[2]);
  frame::exit(0);
}
