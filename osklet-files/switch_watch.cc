#include "osklet-files/switch_watch.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "checker/text_line.h"
#include "osklet-files/file_source.h"

namespace osklet_files {

namespace {

constexpr std::size_t npos = std::string_view::npos;

}  // namespace

SwitchWatch::SwitchWatch(FileSource& file, bool reread,
                         checker::DiagnosticOutput& out)
    : file_(file), inner_(file.source()), reread_(reread), out_(out) {
  static_assert(sizeof tail_ >= checker::kSwitchWord.size() - 1);
  if (!reread_)
    activate();
}

frame::ReadResult SwitchWatch::read(void* context, char* into,
                                    std::size_t size) {
  SwitchWatch& w = *static_cast<SwitchWatch*>(context);
  const frame::ReadResult r = w.inner_.read(w.inner_.context, into, size);
  if (r.error != 0 || w.done_)
    return r;
  const std::string_view bytes(into, r.size);
  if (r.size == 0)
    w.end();
  else if (w.active_)
    w.feed(bytes);
  else
    w.look(bytes);
  w.offset_ += r.size;
  return r;
}

// Until the word is seen: is it here, or does it begin in the bytes
// before and end here?
void SwitchWatch::look(std::string_view bytes) {
  const std::size_t keep = checker::kSwitchWord.size() - 1;
  bool seen = false;
  if (tail_size_ > 0) {
    char joint[2 * sizeof tail_];
    const std::size_t more = std::min(bytes.size(), keep);
    std::memcpy(joint, tail_, tail_size_);
    std::memcpy(joint + tail_size_, bytes.data(), more);
    seen = checker::find_switch_word({joint, tail_size_ + more}) != npos;
  }
  if (!seen)
    seen = checker::find_switch_word(bytes) != npos;
  if (!seen) {
    // The last bytes, with those before them where these are few.
    if (bytes.size() >= keep) {
      std::memcpy(tail_, bytes.data() + bytes.size() - keep, keep);
      tail_size_ = keep;
    } else {
      const std::size_t old = std::min(tail_size_, keep - bytes.size());
      std::memmove(tail_, tail_ + tail_size_ - old, old);
      std::memcpy(tail_ + old, bytes.data(), bytes.size());
      tail_size_ = old + bytes.size();
    }
    return;
  }
  activate();
  feed(bytes);
}

// The lexer reads what came before these bytes again, from the start.
void SwitchWatch::activate() {
  active_ = true;
  out_.set_filter(&lines_);
  constexpr std::size_t kPiece = 64 * 1024;
  std::unique_ptr<char[]> piece;
  for (std::uint64_t at = 0; at < offset_ && !done_;) {
    if (piece == nullptr)
      piece = std::make_unique<char[]>(kPiece);
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, offset_ - at));
    const frame::ReadResult r = file_.read_at(at, piece.get(), want);
    // A file cut short or unreadable since: what was read stands.
    if (r.error != 0 || r.size == 0)
      break;
    feed({piece.get(), r.size});
    at += r.size;
  }
}

// Each whole line to the lexer, the last bytes kept for the next read.
void SwitchWatch::feed(std::string_view bytes) {
  if (done_)
    return;
  // A Ctrl-Z ends the text that is checked.
  const std::size_t ctrl_z = bytes.find(checker::kCtrlZ);
  const bool last = ctrl_z != npos;
  if (last)
    bytes = bytes.substr(0, ctrl_z);
  while (!bytes.empty()) {
    const std::size_t lf = bytes.find('\n');
    if (lf == npos) {
      partial_.append(bytes);
      break;
    }
    if (partial_.empty()) {
      line(bytes.substr(0, lf), true);
    } else {
      partial_.append(bytes.substr(0, lf));
      line(partial_, true);
      partial_.clear();
    }
    bytes.remove_prefix(lf + 1);
  }
  if (last)
    end();
}

// A CR before the LF belongs to the line end; the last line has none.
void SwitchWatch::line(std::string_view text, bool ended_by_lf) {
  if (ended_by_lf && !text.empty() && text.back() == '\r')
    text.remove_suffix(1);
  lines_.add(number_, checker::line_switch(text, lexer_.read(text)));
  ++number_;
}

void SwitchWatch::end() {
  if (done_)
    return;
  done_ = true;
  if (active_ && !partial_.empty()) {
    line(partial_, false);
    partial_.clear();
  }
}

}  // namespace osklet_files
