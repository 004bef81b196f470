// A program on the frame for the tests under Wine: writes each argument
// the frame split from the command line, the program name first, as
// "[", the bytes, "]" and a LF.

#include "common/frame.h"

int main(int argc, char** argv) {
  frame::start("show_arguments", frame::Interrupts::all);
  for (std::string_view argument : frame::arguments(argc, argv)) {
    frame::write("[");
    frame::write(argument);
    frame::write("]\n");
  }
  frame::exit(0);
}
