#include "osklet-files/file_check.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string_view>

#include "checker/check_stream.h"
#include "checker/checker_state.h"
#include "checker/input_stream.h"
#include "checker/layout_rules.h"
#include "checker/line_reader.h"
#include "osklet-files/switch_watch.h"
#include "osklet-files/whole_text.h"

namespace osklet_files {

// Resetting before emplace releases the old memory first, so a large buffer and its successor do
// not exist together. A buffer of exactly kKeptCapacity (1 << 20) is kept. When create() fails the
// optional is emptied again, so the next file makes a fresh try.
checker::LineBuffer* Reader::line() {
  if (line_.has_value() &&
      (line_->failure() != checker::LineBuffer::Failure::none ||
       line_->capacity() > kKeptCapacity))
    line_.reset();
  if (!line_.has_value()) {
    line_.emplace();
    if (!line_->create()) {
      line_.reset();
      return nullptr;
    }
  }
  return &*line_;
}

std::span<char> Reader::room() {
  // A failed allocation is remembered: later files get an empty span at once instead of asking
  // again.
  if (!tried_room_) {
    tried_room_ = true;
    room_.reset(new (std::nothrow)
                    char[checker::InputStream::kCarry + kReadSize]);
  }
  if (room_ == nullptr)
    return {};
  return {room_.get(), checker::InputStream::kCarry + kReadSize};
}

namespace {

// A byte-order mark of UTF-16, little- or big-endian: such a text checked
// as bytes would have a fault at every other column.
bool stream_begins_as_utf16(checker::InputStream& input) {
  while (input.available().size() < 2 && input.refill()) {
  }
  return begins_as_utf16(input.available());
}

constexpr std::string_view kNoMemoryForReport =
    "out of memory for the report's entries";

Failure text_failure(std::string_view text) {
  Failure failure;
  failure.kind = Failure::Kind::text;
  failure.text = text;
  return failure;
}

// How a check ended, as a failure (of kind none when it read to the end);
// `line` is the number of the line it stopped at.
Failure ended(const checker::StreamEnd& end, std::int64_t line) {
  Failure failure;
  switch (end.reason) {
    case checker::StreamEnd::Reason::end_of_input:
      break;
    case checker::StreamEnd::Reason::read_error:
      failure.kind = Failure::Kind::error;
      failure.error = end.error;
      break;
    case checker::StreamEnd::Reason::line_too_long:
      failure.kind = Failure::Kind::line_too_long;
      failure.number = line;
      break;
    case checker::StreamEnd::Reason::no_memory:
      failure.kind = Failure::Kind::no_memory;
      failure.number = line;
      break;
  }
  return failure;
}

// The check for a report: line by line, so that each line's faults come
// with its text, for their columns and fingerprints. The same lines as
// check_stream's, and the same ends. `watch` tells which lines are
// switched off: a SwitchWatch as a file is read, or the switches of a text
// in memory.
template <class Switches>
checker::StreamEnd check_for_report(checker::CheckerState& state,
                                    checker::InputStream& input,
                                    checker::LineBuffer& line,
                                    FileReport& report,
                                    checker::DiagnosticOutput& out,
                                    const Switches* watch) {
  using checker::StreamEnd;
  state.line_number = 1;
  for (;;) {
    checker::read_line(input, line);
    if (input.error() != 0)
      return {StreamEnd::Reason::read_error, input.error()};
    switch (line.failure()) {
      case checker::LineBuffer::Failure::none:
        break;
      case checker::LineBuffer::Failure::too_long:
        return {StreamEnd::Reason::line_too_long};
      case checker::LineBuffer::Failure::no_memory:
        return {StreamEnd::Reason::no_memory};
    }
    const bool off = watch != nullptr && watch->off(state.line_number);
    const std::uint64_t before = report.fault_count();
    report.start_line(state.line_number, line.view(), off);
    checker::check_line(state, line.view(), report);
    report.end_line();
    if (!off)
      out.count_faults(report.fault_count() - before);
    if (input.ended())
      return {};
    ++state.line_number;
  }
}

// The stream that reads `source`, in the reader's room where it has one.
checker::InputStream& open_stream(std::optional<checker::InputStream>& stream,
                                  Reader& reader, bool console,
                                  checker::ByteSource source) {
  const std::span<char> room = reader.room();
  if (room.empty())
    stream.emplace(console, source);
  else
    stream.emplace(console, source, room);
  return *stream;
}

// What check_file and check_text share once the stream is open: the
// check of `input` in the line buffer `line`, for `report` where there is
// one, `switches` telling the lines switched off (or nullptr).
template <class Switches>
Failure check_input(checker::InputStream& input, checker::LineBuffer& line,
                    checker::DiagnosticOutput& out, const Report* report,
                    bool standard_input, std::uint64_t path,
                    const Switches* switches) {
  if (stream_begins_as_utf16(input))
    return text_failure(kUtf16Text);
  checker::CheckerState state;
  checker::StreamEnd end;
  if (report != nullptr) {
    // The entries written so far are whole: the report stays well formed.
    try {
      FileReport entries(*report, out.name(), standard_input, path, out);
      end = check_for_report(state, input, line, entries, out, switches);
    } catch (const std::bad_alloc&) {
      return text_failure(kNoMemoryForReport);
    }
  } else {
    end = checker::check_stream(state, input, line, out);
  }
  return ended(end, state.line_number);
}

Failure no_memory_for_line() {
  Failure failure;
  failure.kind = Failure::Kind::no_memory;
  failure.number = 1;
  return failure;
}

}  // namespace

Failure check_file(FileSource& file, Reader& reader,
                   checker::DiagnosticOutput& out, bool& ctrl_z,
                   const Report* report, bool standard_input,
                   std::uint64_t path, bool switches) {
  ctrl_z = false;
  checker::LineBuffer* line = reader.line();
  if (line == nullptr)
    return no_memory_for_line();
  // What is typed at a terminal is checked whole: its lines are not the
  // bytes read, which its rules drop parts of.
  std::optional<SwitchWatch> watch;
  checker::ByteSource source = file.source();
  if (switches && !file.is_character_device()) {
    watch.emplace(file, file.can_read_at(), out);
    source = watch->source();
  }
  // A terminal is read by its rules, as osklet reads one.
  std::optional<checker::InputStream> stream;
  checker::InputStream& input =
      open_stream(stream, reader, file.is_character_device(), source);
  const Failure failure = check_input(input, *line, out, report,
                                      standard_input, path,
                                      watch ? &*watch : nullptr);
  if (failure.kind != Failure::Kind::text)
    ctrl_z = input.ended_by_ctrl_z();
  return failure;
}

Failure check_text(std::string_view text, Reader& reader,
                   checker::DiagnosticOutput& out, const Report* report,
                   std::uint64_t path, const checker::SwitchedLines* switches) {
  checker::LineBuffer* line = reader.line();
  if (line == nullptr)
    return no_memory_for_line();
  checker::TextSource bytes{text};
  std::optional<checker::InputStream> stream;
  checker::InputStream& input =
      open_stream(stream, reader, false, bytes.source());
  if (switches != nullptr && switches->empty())
    switches = nullptr;
  out.set_filter(switches);
  const Failure failure =
      check_input(input, *line, out, report, false, path, switches);
  out.set_filter(nullptr);
  return failure;
}

}  // namespace osklet_files
