// osklet: reports misplaced tabs and double spaces in the text on standard
// input.

#include "checker/driver.h"
#include "common/frame.h"

namespace {

checker::CheckerState state;
checker::LineBuffer line;

}  // namespace

int main(int argc, char** argv) {
  frame::start("osklet", frame::Interrupts::interrupt_and_abort);
  const auto arguments = frame::arguments(argc, argv);
  static checker::InputStream input(frame::input_is_character_device());
  if (!line.create())
    frame::out_of_memory_at_startup();
  checker::run(state, arguments, input, line);
  frame::exit(0);
}
