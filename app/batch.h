#pragma once

// Batch runs: the tool window driven by a script against the embedded host,
// without a display. `zavin batch --help` prints the usage, the statements
// (kUsage below) and every control a script can name.
//
// --render writes a picture of the saved drawing, a PNG or a PDF to scale by
// the file's extension; it needs the renderer the desktop executable passes
// in (zavin-batch has none and says so). --stats prints after each click the
// host calls it made:
//   stats: CONTROL N calls
//   stats:   MEMBER N        one line per member, by name

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zavin::cad {
class Database;
}

namespace zavin::app {

// The statements of a script and the arguments, as --help prints them.
extern const char kUsage[];

// How --render draws: a PNG of the extents, or a PDF page to scale.
struct PictureOptions {
  enum class Format { Png, Pdf } format = Format::Png;
  std::string paper = "A4";          // A4, A3 or B4
  bool landscape = false;
  std::optional<double> plot_scale;  // 1:N; none fits the extents to the page
};

// Writes a picture of the drawing to the path; throws std::exception on failure.
using DrawingRenderer = std::function<void(const cad::Database&, const std::filesystem::path&,
                                           const PictureOptions&)>;

struct BatchOptions {
  std::optional<std::filesystem::path> drawing;
  std::filesystem::path script;
  std::filesystem::path out;
  std::optional<std::filesystem::path> settings;
  std::optional<std::string> host_progid;
  std::optional<std::filesystem::path> render;
  PictureOptions picture;
  bool stats = false;  // after each click, the host calls it made, by member
  // A message box, or a prompt answered by ESC because the script queued no
  // answer, fails the run (exit 3) once the drawing is saved.
  bool strict = false;
  // Save even what the file cannot hold exactly (else such a save fails).
  bool allow_loss = false;
  DrawingRenderer renderer;  // for `render`; set by the caller, not by the arguments
};

// A usage or script fault; what() names the file and line where there is one.
class BatchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments after "batch"; throws BatchError.
BatchOptions ParseBatchArgs(const std::vector<std::string>& args);

struct BatchResult {
  // Every message box and every prompt answered by ESC for want of an
  // answer, as printed.
  std::vector<std::string> shown_errors;
};

// Runs the script and saves the drawing, then writes its picture when
// `render` is given. Prompts, message boxes and notes go to `out`; throws
// BatchError or cad::DxfError and then saves nothing, except that a picture
// that cannot be written is a BatchError after the drawing was saved.
BatchResult RunBatch(const BatchOptions& options, std::ostream& out);

// The "batch" subcommand: 0 on success (and for --help, which prints to
// `out`), 1 on a script or file fault, 2 on a usage fault (--render without a
// `renderer` among them), 3 when --strict and the run showed an error; errors
// go to `err`.
int BatchMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              DrawingRenderer renderer = {});

}  // namespace zavin::app
