#include "osklet-files/file_check.h"

#include <new>
#include <optional>

#include "checker/check_stream.h"
#include "checker/checker_state.h"
#include "checker/input_stream.h"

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

Failure check_file(FileSource& file, Reader& reader,
                   checker::DiagnosticOutput& out, bool& ctrl_z) {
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
    stream.emplace(file.is_character_device(), file.source());
  else
    stream.emplace(file.is_character_device(), file.source(), room);
  checker::InputStream& input = *stream;
  checker::CheckerState state;
  const checker::StreamEnd end = checker::check_stream(state, input, *line, out);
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

}  // namespace osklet_files
