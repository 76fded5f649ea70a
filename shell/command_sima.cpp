/*
 * Imports SIMA survey files into the host drawing and exports one picked parcel to a SIMA file.
 * SimaStyle builds the drawing style from the form's coordinate-table fields and the parcel layer
 * setting, and each command builds it first inside the command frame. Import reads the file, draws
 * its points and parcels, puts the summary's first line on the host prompt, and shows the full
 * summary in a box only when records were skipped. Export picks an outline, builds the parcel
 * data, asks for a path and then writes the file. Each command returns a flag that its frame
 * callback sets.
 */
#include "shell/command_sima.h"

#include <exception>
#include <vector>

#include "host/command_frame.h"
#include "host/object_model.h"
#include "platform/message_box.h"
#include "shell/command_coordinate_table.h"

namespace zavin::shell {

namespace {

namespace fs = std::filesystem;

// Skipped records listed in the box; the rest are counted.
constexpr std::size_t kListedSkips = 12;

void Tell(const TForm1& form, const std::string& text, std::uint32_t icon) {
  platform::MessageBoxW(form.Handle(), text, kSimaCaption, platform::MB_OK | icon);
}

std::string PathText(const fs::path& p) { return p.string(); }

}  // namespace

survey::SimaDrawingStyle SimaStyle(const TForm1& form) {
  const CoordinateCommandParams params = ReadCoordinateTableParams(form);
  survey::SimaDrawingStyle style;
  style.scale = params.table.scale;
  style.text_height = params.names.textHeight;
  style.point_layer = params.names.layer;
  style.parcel_layer = form.Settings.ParcelLayer;
  style.name_prefix = params.names.prefix;
  style.first_number = params.names.start;
  return style;
}

std::string SimaImportText(const fs::path& file, const survey::SimaReadResult& read,
                           const survey::SimaDrawn& drawn) {
  // Example: 5 points and 1 parcel drawn from a.sim give "a.sim: 5 点, 1 画地を読み込みました．".
  std::string text = PathText(file.filename()) + ": " + std::to_string(drawn.points) + " 点, " +
                     std::to_string(drawn.parcels) + " 画地を読み込みました．";
  if (read.diagnostics.empty()) return text;
  text += "\n次の " + std::to_string(read.diagnostics.size()) + " 行は読み飛ばしました：";
  // Only the first kListedSkips diagnostics are listed, with the full path; with 15 skips, 12 are
  // listed and "ほか 3 行" follows.
  for (std::size_t i = 0; i < read.diagnostics.size() && i < kListedSkips; ++i)
    text += "\n" + survey::Located(PathText(file), read.diagnostics[i]);
  if (read.diagnostics.size() > kListedSkips)
    text += "\nほか " + std::to_string(read.diagnostics.size() - kListedSkips) + " 行";
  return text;
}

bool SimaImportCommand(TForm1& form, const fs::path& file) {
  bool drew = false;
  // The callback returns early on every failure, leaving `drew` false.
  form.Frame.Run(host::FrameSteps(), [&](const host::Document& document, host::CommandContext&) {
    const survey::SimaDrawingStyle style = SimaStyle(form);
    survey::SimaReadResult read;
    try {
      read = survey::ReadSimaFile(file);
    } catch (const survey::SimaError& e) {
      Tell(form, std::string("SIMA ファイルを読めません．\n") + e.what(), platform::MB_ICONERROR);
      return;
    }
    // An empty file is reported as an error even when it parsed cleanly.
    if (read.data.points.empty() && read.data.parcels.empty()) {
      Tell(form, PathText(file) + ": 点も画地もありません．何も描きませんでした．", platform::MB_ICONERROR);
      return;
    }
    const survey::SimaDrawn drawn = survey::DrawSima(document, read.data, style);
    // Set once DrawSima returns, before any message, so later steps cannot change the result.
    drew = true;
    const std::string text = SimaImportText(file, read, drawn);
    // Only the count line goes to the prompt; without a newline, find gives npos and substr keeps
    // the whole text.
    document.GetUtility().Prompt("\r\n" + text.substr(0, text.find('\n')) + "\r\n");
    if (!read.diagnostics.empty()) Tell(form, text, platform::MB_ICONWARNING);
  });
  return drew;
}

bool SimaExportCommand(TForm1& form, const AskFile& ask_file) {
  bool written = false;
  form.Frame.Run(host::FrameSteps(), [&](const host::Document& document, host::CommandContext& context) {
    const survey::SimaDrawingStyle style = SimaStyle(form);
    std::vector<geometry::OutlineVertex> outline;
    // A true result from PickOutline ends the command before any parcel data is built or a path is
    // asked for.
    if (PickOutline(document, context, form.Handle(), outline)) return;
    survey::ParcelExport parcel;
    try {
      parcel = survey::ParcelData(document, outline, style);
    } catch (const survey::SimaError& e) {
      Tell(form, e.what(), platform::MB_ICONERROR);
      return;
    }
    // An empty ask_file counts the same as a declined dialog.
    const std::optional<fs::path> file = ask_file ? ask_file() : std::nullopt;
    if (!file) return;
    try {
      // The file's stem is passed to WriteSimaFile together with the parcel data.
      survey::WriteSimaFile(*file, parcel.data, file->stem().string());
    } catch (const survey::SimaError& e) {
      Tell(form, std::string("SIMA ファイルを書けません．\n") + e.what(), platform::MB_ICONERROR);
      return;
    }
    written = true;
    std::string text = "\r\n" + PathText(file->filename()) + ": " + std::to_string(parcel.data.points.size()) +
                       " 点, 画地 " + parcel.data.parcels[0].name + " を書き出しました．";
    // Arc sides are counted separately and reported as written as chords.
    if (parcel.arc_sides > 0) text += "（円弧 " + std::to_string(parcel.arc_sides) + " 辺は弦で）";
    document.GetUtility().Prompt(text + "\r\n");
  });
  return written;
}

}  // namespace zavin::shell
