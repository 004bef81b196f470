// osklet-files: osklet's layout check over files and whole trees, the
// file's name in front of each diagnostic line, checked in parallel and
// written in the order of the walk.

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <memory>
#include <optional>
#include <string>

#include "common/descriptor_io.h"
#include "common/frame.h"
#include "common/version_text.h"
#include "osklet-files/color_line.h"
#include "osklet-files/count_line.h"
#include "osklet-files/descriptor_room.h"
#include "osklet-files/directory.h"
#include "osklet-files/file_source.h"
#include "osklet-files/fix_filter.h"
#include "osklet-files/ignore_sources.h"
#include "osklet-files/name_list.h"
#include "osklet-files/options.h"
#include "osklet-files/path_source.h"
#include "osklet-files/report.h"
#include "osklet-files/standard_output.h"
#include "osklet-files/threads.h"
#include "osklet-files/walk.h"
#include "osklet-files/walk_filter.h"
#include "osklet-files/workers.h"

#ifndef TOOLS_VERSION
#error "TOOLS_VERSION names the project's version"
#endif

namespace {

using namespace osklet_files;

// A report leaves in blocks of 1 MiB: on the benchmark's tree, SARIF in the
// lines' 4096-byte blocks took twice the time of the lines, and in 1 MiB
// blocks less than they.
constexpr std::size_t kReportBlock = 1 << 20;

StandardOutput out;

// Four workers for every five processors: the rest are left to whatever
// reads the output, and the kernel's side of the pipe. On the benchmark's
// 15 processors, with a tree whose output outran the pipe's reader, 15
// workers took 13% longer than 12; on a clean tree 12 were as fast.
int default_jobs(int processors) {
  return std::min(std::max(1, processors - processors / 5), kMostJobs);
}

[[noreturn]] void end(int status) {
  out.flush();
  std::exit(status);
}

[[noreturn]] void run(int argc, char** argv);

}  // namespace

// Memory short before a worker could even start, or for a report's last
// words: the run ends with what it could write, as for any failure.
int main(int argc, char** argv) {
  try {
    run(argc, argv);
  } catch (const std::bad_alloc&) {
    out.error_line({"osklet-files: ", frame::error_text(ENOMEM)});
    end(2);
  }
}

namespace {

void run(int argc, char** argv) {
  // Before any file is opened: one that took the number of a closed
  // standard stream would be read as standard input, or written to.
  const frame::io::ClosedStreams closed = frame::io::reserve_standard_streams();
  // On Windows the frame splits the UTF-16 command line by the quoting of
  // the other tools, so that every name arrives as the user typed it.
  const auto arguments = frame::utf8_arguments(argc, argv);
  out.start(closed.output);
  const ParsedOptions parsed = parse_options(arguments.subspan(1));
  const Options& options = parsed.options;
  if (!parsed.error.empty()) {
    out.error_line({"osklet-files: ", parsed.error});
    out.error_line({"See osklet-files --help."});
    end(2);
  }
  if (options.help) {
    out.write(kUsage);
    end(0);
  }
  if (options.version) {
    out.write(frame::version_text("osklet-files", TOOLS_VERSION));
    end(0);
  }
  const checker::FixSettings fix_settings{options.tab_width};
  if (fixes_standard_input(options))
    end(fix_standard_input(out, closed.input, fix_settings,
                           !options.no_switches));
  // A diff is bytes to apply, CR, Ctrl-Z and all.
  if (options.mode == Mode::diff)
    out.use_binary();

  std::optional<FileSource> list_file;
  std::optional<NameList> list;
  std::optional<PathSource> paths;
  if (options.names_from_file) {
    list_file.emplace();
    const bool standard_input = options.names_file == "-";
    int error = 0;
    if (!standard_input)
      error = list_file->open_path(std::string(options.names_file));
    else if (closed.input)
      error = FileSource::closed_input_error();
    else
      list_file->use_standard_input();
    if (error != 0) {
      out.error_line({"osklet-files: cannot read ",
                      list_text(options.names_file), ": ",
                      frame::error_text(error)});
      end(2);
    }
    list.emplace(list_file->source());
    paths.emplace(*list, options.names_file);
  } else {
    paths.emplace(options.paths);
  }

  const int processors = processor_count();
  const int asked = fit_address_space(
      options.jobs > 0 ? options.jobs : default_jobs(processors), processors);
  // Under a low limit of descriptors, no more workers than tasks at once.
  const DescriptorRoom room = descriptor_room(asked);
  const int jobs = static_cast<int>(std::min<std::size_t>(
      static_cast<std::size_t>(asked), room.tasks_at_once));
  WalkLimits limits;
  // Under a limit of the address space, an eighth of it for the output
  // held ahead of its turn at most.
  if (const std::size_t space = address_space_limit(); space > 0)
    limits.most_held = std::clamp<std::size_t>(
        space / 8, limits.item_most_held, limits.most_held);
  limits.directories_kept_open = room.directories_kept_open;
  limits.tasks_at_once = room.tasks_at_once;
  limits.descend = jobs > 1;
  std::unique_ptr<Report> report;
#ifdef TOOLS_JSON
  if (options.format != Format::gnu)
    report = make_report(options.format, TOOLS_VERSION);
#endif
  if (report != nullptr) {
    report->set_fix_settings(fix_settings);
    out.gather(kReportBlock);
    report->begin(out);
  }
  LineStyle style = LineStyle::plain;
  if (options.quiet)
    style = LineStyle::none;
  else if (report == nullptr && options.mode != Mode::diff &&
           lines_in_color(options.color, out.shows_colors(),
                          std::getenv("NO_COLOR"), std::getenv("TERM")))
    style = LineStyle::color;
  // With neither ignore files nor patterns, nothing is filtered but by
  // name.
  std::optional<IgnoreSources> sources;
  if (!options.no_ignore || !options.excludes.empty())
    sources.emplace(options.excludes, !options.no_ignore);
  const WalkFilter filter(sources ? &*sources : nullptr,
                          options.force_exclude, options.list_files);
  Walk walk(*paths, out, limits, report.get());
  Workers workers(walk, jobs, closed.input, report.get());
  workers.set_line_style(style);
  workers.set_mode(options.mode, fix_settings, options.quiet);
  workers.set_switches(!options.no_switches);
  workers.use(filter);
  workers.run();
  if (report != nullptr)
    report->end(out);
  // The fix tells what it did wherever its standard error goes; a list of
  // names has no faults to count.
  if (!options.quiet && options.mode == Mode::fix && !options.list_files)
    out.error_line({fix_line(walk.counts())});
  else if (!options.quiet && options.mode == Mode::check &&
           !options.list_files && out.error_interactive())
    out.error_line({count_line(walk.counts())});
  end(walk.failures() ? 2 : walk.faults() ? 1 : 0);
}

}  // namespace
