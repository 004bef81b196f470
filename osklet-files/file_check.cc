#include "osklet-files/file_check.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string_view>

#include "checker/check_stream.h"
#include "checker/checker_state.h"
#include "checker/fault_list.h"
#include "checker/input_stream.h"
#include "checker/layout_rules.h"
#include "checker/line_reader.h"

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
checker::StreamEnd check_for_report(checker::CheckerState& state,
                                    checker::InputStream& input,
                                    checker::LineBuffer& line,
                                    FileReport& report,
                                    checker::DiagnosticOutput& out) {
  using checker::StreamEnd;
  checker::FaultList faults(out.name());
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
    faults.clear();
    checker::check_line(state, line.view(), faults);
    if (!faults.faults().empty()) {
      report.line(state.line_number, line.view(), faults.faults(), out);
      out.count_faults(faults.faults().size());
    } else {
      report.pass(state.line_number, line.view());
    }
    if (input.ended())
      return {};
    ++state.line_number;
  }
}

}  // namespace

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

Failure check_source(bool console, checker::ByteSource source,
                     Reader& reader, checker::DiagnosticOutput& out,
                     bool& ctrl_z, const Report* report,
                     bool standard_input) {
  Failure failure;
  ctrl_z = false;
  checker::LineBuffer* line = reader.line();
  if (line == nullptr) {
    failure.kind = Failure::Kind::no_memory;
    failure.number = 1;
    return failure;
  }
  // A terminal is read by its rules, as osklet reads one.
  const std::span<char> room = reader.room();
  std::optional<checker::InputStream> stream;
  if (room.empty())
    stream.emplace(console, source);
  else
    stream.emplace(console, source, room);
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
      FileReport entries(*report, out.name(), standard_input);
      end = check_for_report(state, input, *line, entries, out);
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

}  // namespace

Failure check_file(FileSource& file, Reader& reader,
                   checker::DiagnosticOutput& out, bool& ctrl_z,
                   const Report* report, bool standard_input) {
  return check_source(file.is_character_device(), file.source(), reader, out,
                      ctrl_z, report, standard_input);
}

Failure check_text(std::string_view text, Reader& reader,
                   checker::DiagnosticOutput& out, const Report* report) {
  TextBytes bytes{text};
  bool ctrl_z = false;
  return check_source(false, {TextBytes::read, &bytes}, reader, out, ctrl_z,
                      report, false);
}

}  // namespace osklet_files
