#pragma once

// SIMA files in and out of the host's drawing, with the tool's settings: the
// scale Edit8, the point-name layer, prefix and first number Edit23..Edit25,
// the name height Edit3 and the parcel layer. Both run in the command frame
// as the buttons do: a host that fails ends them silently, with what they
// drew erased again.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shell/form1.h"
#include "survey/sima.h"
#include "survey/sima_drawing.h"

namespace zavin::shell {

inline constexpr std::string_view kSimaCaption = "Zavin2023";

// A field that is not a number throws std::invalid_argument.
survey::SimaDrawingStyle SimaStyle(const TForm1& form);

// What an import drew and what it skipped, for the user.
std::string SimaImportText(const std::filesystem::path& file, const survey::SimaReadResult& read,
                           const survey::SimaDrawn& drawn);

// Draws the points and parcels of `file`. A file that cannot be read, or holds
// neither points nor parcels, is told in a box and nothing is drawn; skipped
// records are told in a box after the drawing. True when something was drawn.
bool SimaImportCommand(TForm1& form, const std::filesystem::path& file);

// Asks for the parcel as 座標求積 does (a point inside a region, or a closed
// polyline after Enter), then for the file to write through `ask_file`
// (nothing: the user declined) and writes the parcel with its points named
// as the coordinate table names them. True when the file was written.
using AskFile = std::function<std::optional<std::filesystem::path>()>;
bool SimaExportCommand(TForm1& form, const AskFile& ask_file);

}  // namespace zavin::shell
