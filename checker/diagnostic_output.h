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

// The lines whose faults an output drops: those that switches in the
// source turn off.
class LineFilter {
 public:
  virtual bool off(std::int64_t line_number) const = 0;

 protected:
  ~LineFilter() = default;
};

class DiagnosticOutput {
 public:
  // Makes a piece of text at `into`, which has room for the size asked for,
  // and returns its end.
  using Maker = char* (*)(char* into, const void* context);

  // `name` must outlive the output.
  explicit DiagnosticOutput(std::string_view name) : name_(name) {}

  // One fault, as an output that takes faults rather than lines gets it.
  struct Fault {
    std::int64_t line_number;
    std::int32_t column;
    bool tab;  // the tab rule's; else the double-space rule's
  };

  std::string_view name() const { return name_; }

  // From now on the faults of the lines `filter` tells are off are
  // dropped, neither written nor counted; nullptr: none is.
  void set_filter(const LineFilter* filter) { filter_ = filter; }

  // The faults reported through it so far, by the rules or by a caller
  // that reports faults of its own lines some other way (a report).
  std::uint64_t fault_count() const { return fault_count_; }
  void count_faults(std::uint64_t faults) { fault_count_ += faults; }

  // Takes one line that `make` makes, as write_made below does; for a
  // caller that puts lines of its own through the output.
  void write_line(std::size_t size, Maker make, const void* context) {
    write_made(size, make, context);
  }

  // "<name>:<line>:" for the line last reported on, kept by the rules so
  // that a line with many faults formats it once. A name too long for it
  // leaves just "<line>:" here.
  struct Head {
    static constexpr std::size_t kCapacity = 32;
    std::int64_t line_number = 0;
    // line_number % 100 where the number has two digits or more, else -1:
    // the text's last two digits, just before its last ':'.
    std::int32_t last_two = -1;
    bool valid = false;
    bool named = false;  // the name is in the text
    std::size_t size = 0;
    std::string_view name;
    char text[kCapacity];
  };
  Head& head() { return head_; }

  // The diagnostic lines of one window of a line (text_scan.h), for the
  // line the head holds; here each goes to write_made on its own.
  // Defined in diagnostic_line.h.
  class Lines {
   public:
    explicit Lines(DiagnosticOutput& out) : out_(out) {}
    void put(std::int32_t column, bool tab);
    // Double spaces at `count` consecutive columns from `column` on.
    void put_spaces(std::int32_t column, std::int32_t count);
    // Writes what it holds back, before the head changes: nothing here.
    void flush() {}

   private:
    // Whether the faults of the head's line are dropped; else they are
    // counted, `count` of them.
    bool dropped(std::int32_t count);
    void emit(std::int32_t column, bool tab);

    DiagnosticOutput& out_;
  };

 protected:
  // An output that takes each fault through take_fault, with no line made:
  // a report in another format, or the language server.
  struct TakesFaults {};
  DiagnosticOutput(std::string_view name, TakesFaults)
      : name_(name), takes_faults_(true) {}
  // Takes faults, or lines, as the output chooses when it is made.
  DiagnosticOutput(std::string_view name, bool takes_faults)
      : name_(name), takes_faults_(takes_faults) {}

  ~DiagnosticOutput() = default;

 private:
  virtual void take_fault(const Fault&) {}

  // Takes one diagnostic line, which `make` makes where the line is to go,
  // given room for `size` bytes: it may write anywhere in that room, and
  // the line is what lies before the end it returns.
  virtual void write_made(std::size_t size, Maker make,
                          const void* context) = 0;

  std::string_view name_;
  Head head_;
  std::uint64_t fault_count_ = 0;
  const LineFilter* filter_ = nullptr;
  const bool takes_faults_ = false;
};

// Standard output, through the frame: the lines of standard input, named
// "-". The rules take it by its own type, so that its calls are direct.
class FrameOutput final : public DiagnosticOutput {
 public:
  FrameOutput() : DiagnosticOutput("-") {}

  // Every head holds the name: "-:", 20 digits and ":" fit.
  static_assert(2 + 20 + 1 <= Head::kCapacity);

  // Hides the base's, as a constant.
  static constexpr std::string_view name() { return "-"; }

  // The diagnostic lines of one window of a line, made one after another
  // in standard output's buffer during one output operation: a signal that
  // comes meanwhile is answered after the last of them. Hides the base's.
  // Defined in diagnostic_line.h.
  class Lines {
   public:
    explicit Lines(FrameOutput& out) : head_(out.head()) {}
    ~Lines() { flush(); }
    Lines(const Lines&) = delete;
    Lines& operator=(const Lines&) = delete;

    void put(std::int32_t column, bool tab) {
      flush();
      put_line(column, tab);
    }
    // Double spaces at `count` consecutive columns from `column` on. They
    // are held back while the run goes on in the next window of the line,
    // and made together from one copy of a line that only its last two
    // digits change.
    void put_spaces(std::int32_t column, std::int32_t count) {
      if (column != run_end_ || run_end_ == run_first_) {
        flush();
        run_first_ = column;
        run_end_ = column;
      }
      run_end_ += count;
    }
    // Makes the double spaces held back; before the head changes.
    void flush() {
      if (run_end_ != run_first_) {
        make_spaces(run_first_, run_end_ - run_first_);
        run_first_ = run_end_;
      }
    }

   private:
    void put_line(std::int32_t column, bool tab);
    void make_spaces(std::int32_t column, std::int32_t count);

    const Head& head_;
    // The run of double spaces held back: columns run_first_ to
    // run_end_ - 1.
    std::int32_t run_first_ = 0;
    std::int32_t run_end_ = 0;
    frame::OutputRoom room_;
  };

 private:
  // For a caller that has it as a DiagnosticOutput.
  void write_made(std::size_t size, Maker make, const void* context) override;
};

}  // namespace checker
