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

namespace osklet_files {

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
bool begins_as_utf16(checker::InputStream& input) {
  while (input.available().size() < 2 && input.refill()) {
  }
  const std::string_view head = input.available().substr(0, 2);
  return head == "\xFF\xFE" || head == "\xFE\xFF";
}

constexpr std::string_view kNoMemoryForReport =
    "out of memory for the report's entries";

// The check for a report: line by line, so that each line's faults come
// with its text, for their columns and fingerprints. The same lines as
// check_stream's, and the same ends.
// `watch` tells which lines are switched off: a SwitchWatch as a file is
// read, or the switches of a text in memory.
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

}  // namespace

Failure check_file(FileSource& file, Reader& reader,
                   checker::DiagnosticOutput& out, bool& ctrl_z,
                   const Report* report, bool standard_input,
                   std::uint64_t path, bool switches) {
  Failure failure;
  ctrl_z = false;
  checker::LineBuffer* line = reader.line();
  if (line == nullptr) {
    failure.kind = Failure::Kind::no_memory;
    failure.number = 1;
    return failure;
  }
  // What is typed at a terminal is checked whole: its lines are not the
  // bytes read, which its rules drop parts of.
  std::optional<SwitchWatch> watch;
  checker::ByteSource source = file.source();
  if (switches && !file.is_character_device()) {
    watch.emplace(file, file.can_read_at(), out);
    source = watch->source();
  }
  // A terminal is read by its rules, as osklet reads one.
  const std::span<char> room = reader.room();
  std::optional<checker::InputStream> stream;
  if (room.empty())
    stream.emplace(file.is_character_device(), source);
  else
    stream.emplace(file.is_character_device(), source, room);
  checker::InputStream& input = *stream;
  if (begins_as_utf16(input)) {
    failure.kind = Failure::Kind::text;
    failure.text = kUtf16Text;
    return failure;
  }
  checker::CheckerState state;
  checker::StreamEnd end;
  if (report != nullptr) {
    // The entries written so far are whole: the report stays well formed.
    try {
      FileReport entries(*report, out.name(), standard_input, path, out);
      end = check_for_report(state, input, *line, entries, out,
                             watch ? &*watch : nullptr);
    } catch (const std::bad_alloc&) {
      failure.kind = Failure::Kind::text;
      failure.text = kNoMemoryForReport;
      return failure;
    }
  } else {
    end = checker::check_stream(state, input, *line, out);
  }
  ctrl_z = input.ended_by_ctrl_z();
  switch (end.reason) {
    case checker::StreamEnd::Reason::end_of_input:
      break;
    case checker::StreamEnd::Reason::read_error:
      failure.kind = Failure::Kind::error;
      failure.error = end.error;
      break;
    case checker::StreamEnd::Reason::line_too_long:
      failure.kind = Failure::Kind::line_too_long;
      failure.number = state.line_number;
      break;
    case checker::StreamEnd::Reason::no_memory:
      failure.kind = Failure::Kind::no_memory;
      failure.number = state.line_number;
      break;
  }
  return failure;
}

namespace {

// A text in memory as a source of bytes.
struct TextBytes {
  std::string_view rest;

  static frame::ReadResult read(void* context, char* into,
                                std::size_t capacity) {
    TextBytes& t = *static_cast<TextBytes*>(context);
    const std::size_t n = std::min(capacity, t.rest.size());
    t.rest.copy(into, n);
    t.rest.remove_prefix(n);
    return {n, 0};
  }
};

}  // namespace

Failure check_text(std::string_view text, Reader& reader,
                   checker::DiagnosticOutput& out, const Report* report,
                   std::uint64_t path, const checker::SwitchedLines* switches) {
  Failure failure;
  checker::LineBuffer* line = reader.line();
  if (line == nullptr) {
    failure.kind = Failure::Kind::no_memory;
    failure.number = 1;
    return failure;
  }
  TextBytes bytes{text};
  const checker::ByteSource source{TextBytes::read, &bytes};
  const std::span<char> room = reader.room();
  std::optional<checker::InputStream> stream;
  if (room.empty())
    stream.emplace(false, source);
  else
    stream.emplace(false, source, room);
  checker::InputStream& input = *stream;
  if (begins_as_utf16(input)) {
    failure.kind = Failure::Kind::text;
    failure.text = kUtf16Text;
    return failure;
  }
  if (switches != nullptr && switches->empty())
    switches = nullptr;
  out.set_filter(switches);
  checker::CheckerState state;
  checker::StreamEnd end;
  if (report != nullptr) {
    try {
      FileReport entries(*report, out.name(), false, path, out);
      end = check_for_report(state, input, *line, entries, out, switches);
    } catch (const std::bad_alloc&) {
      out.set_filter(nullptr);
      failure.kind = Failure::Kind::text;
      failure.text = kNoMemoryForReport;
      return failure;
    }
  } else {
    end = checker::check_stream(state, input, *line, out);
  }
  out.set_filter(nullptr);
  switch (end.reason) {
    case checker::StreamEnd::Reason::end_of_input:
      break;
    case checker::StreamEnd::Reason::read_error:
      failure.kind = Failure::Kind::error;
      failure.error = end.error;
      break;
    case checker::StreamEnd::Reason::line_too_long:
      failure.kind = Failure::Kind::line_too_long;
      failure.number = state.line_number;
      break;
    case checker::StreamEnd::Reason::no_memory:
      failure.kind = Failure::Kind::no_memory;
      failure.number = state.line_number;
      break;
  }
  return failure;
}

}  // namespace osklet_files
