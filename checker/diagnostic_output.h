// Where the diagnostic lines of a check go. Every line is
// "<name>:<line>:<column>:<message>" and a LF, the name "-" for standard
// input. osklet makes its lines in standard output's buffer; osklet-files
// in a buffer of its own for each file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/frame.h"

namespace checker {

class DiagnosticOutput {
 public:
  // Makes a piece of text at `into`, which has room for the size asked for,
  // and returns its end.
  using Maker = frame::Maker;

  // Whether every head holds the name: true only for a short fixed name.
  static constexpr bool kNameAlwaysInHead = false;

  // `name` must outlive the output.
  explicit DiagnosticOutput(std::string_view name) : name_(name) {}

  std::string_view name() const { return name_; }

  // Takes one diagnostic line of at most `size` bytes, which `make` makes
  // where the line is to go.
  void write_line(std::size_t size, Maker make, const void* context) {
    write_made(size, make, context);
  }

  // "<name>:<line>:" for the line last reported on, kept by the rules'
  // report so that a line with many faults formats it once. A name too
  // long for it leaves just "<line>:" here.
  struct Head {
    static constexpr std::size_t kCapacity = 32;
    std::int64_t line_number = 0;
    bool valid = false;
    bool named = false;  // the name is in the text
    std::size_t size = 0;
    std::string_view name;
    char text[kCapacity];
  };
  Head& head() { return head_; }

 protected:
  ~DiagnosticOutput() = default;

 private:
  virtual void write_made(std::size_t size, Maker make,
                          const void* context) = 0;

  std::string_view name_;
  Head head_;
};

// Standard output, through the frame: the lines of standard input, named
// "-". The rules take it by its own type, so that its calls are direct.
class FrameOutput final : public DiagnosticOutput {
 public:
  FrameOutput() : DiagnosticOutput("-") {}

  // "-:", 20 digits and ":" fit.
  static constexpr bool kNameAlwaysInHead = true;
  static_assert(2 + 20 + 1 <= Head::kCapacity);

  // Hides the base's, so that a caller that knows this type calls the
  // frame directly.
  void write_line(std::size_t size, Maker make, const void* context) {
    // With the name "-" every diagnostic line fits in one made piece.
    if (size <= frame::kMadePiece)
      frame::write_made(make, context);
    else
      write_long(size, make, context);
  }

 private:
  void write_made(std::size_t size, Maker make, const void* context) override {
    write_line(size, make, context);
  }
  static void write_long(std::size_t size, Maker make, const void* context);
};

}  // namespace checker
