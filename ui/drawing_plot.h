#pragma once

// The drawing on paper, the way a survey drawing is handed in: a page of A4,
// A3 or B4 (the Japanese B4, 257 x 364 mm), either way up, at 1:N with one
// drawing unit a millimetre, or fitted; vector output with the texts as text.

#include <QPageSize>
#include <QPagedPaintDevice>

#include <filesystem>
#include <optional>
#include <string_view>

#include "cad/db/database.h"
#include "ui/drawing_view.h"

namespace zavin::ui {

enum class Paper { A4, A3, B4 };

// "A4", "A3", "B4" (any letter case); nullopt for anything else.
std::optional<Paper> PaperNamed(std::string_view name);
QPageSize PageSizeOf(Paper paper);

struct PlotSettings {
  Paper paper = Paper::A4;
  bool landscape = false;
  // 1:N; nullopt fits the area to the printable part of the page.
  std::optional<double> scale;
  // The area: the drawing's extents, or the part of the world a window shows.
  std::optional<ViewTransform> window;
  double line_width_mm = 0.18;
  double margin_mm = 10;
};

// Scales offered by the print and PDF dialogs, 0 standing for "fit".
inline constexpr double kPlotScales[] = {100, 200, 250, 500, 0};

// Paints one page on `device` (a QPdfWriter or a QPrinter), which gets the
// paper, orientation and margins of `settings`; the area is centred.
void PlotDrawing(QPagedPaintDevice& device, const cad::Database& db, const PlotSettings& settings);

// A one-page PDF; throws std::runtime_error when it cannot be written.
void WriteDrawingPdf(const cad::Database& db, const std::filesystem::path& pdf,
                     const PlotSettings& settings);

}  // namespace zavin::ui
