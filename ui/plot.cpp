/*
 * Turns a drawing database into paged output. A paper name maps to a Qt page size, and PlotDrawing
 * sets the page layout and paints the drawing through a view fitted either to the world area a
 * given window shows or to the drawing extents, with an optional fixed scale on top.
 * WriteDrawingPdf runs this into a PDF writer and checks the file afterwards.
 */
#include "ui/plot.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>

namespace zavin::ui {

std::optional<Paper> PaperNamed(std::string_view name) {
  std::string upper(name);
  // Case is folded, so "a3" matches A3; unknown names give nullopt.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "A4") return Paper::A4;
  if (upper == "A3") return Paper::A3;
  if (upper == "B4") return Paper::B4;
  return std::nullopt;
}

QPageSize PageSizeOf(Paper paper) {
  switch (paper) {
    case Paper::A3: return QPageSize(QPageSize::A3);
    // B4 is the JIS size here, not ISO B4.
    case Paper::B4: return QPageSize(QPageSize::JisB4);
    case Paper::A4: break;
  }
  return QPageSize(QPageSize::A4);
}

void PlotDrawing(QPagedPaintDevice& device, const cad::Database& db, const PlotSettings& settings) {
  const double m = settings.margin_mm;
  device.setPageLayout(QPageLayout(PageSizeOf(settings.paper),
                                   settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                   QMarginsF(m, m, m, m), QPageLayout::Millimeter));
  QPainter painter;
  if (!painter.begin(&device)) throw std::runtime_error("the page cannot be painted");
  const QSize size(device.width(), device.height());
  const double px_per_mm = device.logicalDpiX() / 25.4;

  ViewTransform view;
  if (settings.window) {
    // The window's middle and the part of the world it shows.
    const ViewTransform& w = *settings.window;
    // The top-left pixel gives the left x and top y, the bottom-right the right x and bottom y, so
    // Fit gets min and max corners.
    const auto [x0, y1] = w.ToWorld(QPointF(0, 0));
    const auto [x1, y0] = w.ToWorld(QPointF(w.size.width(), w.size.height()));
    view = ViewTransform::Fit({x0, y0, 0}, {x1, y1, 0}, size, 0);
  } else {
    view = ViewTransform::Extents(db, size, 0);
  }
  // Gives pixels per world unit: at 1200 dpi (about 47.24 px/mm) a scale of 100 gives about 0.47.
  if (settings.scale && *settings.scale > 0) view.scale = px_per_mm / *settings.scale;

  PaintStyle style;
  style.line_width = settings.line_width_mm * px_per_mm;
  PaintDrawing(painter, db, view, style);
  painter.end();
}

void WriteDrawingPdf(const cad::Database& db, const std::filesystem::path& pdf,
                     const PlotSettings& settings) {
  {
    QPdfWriter writer(QFile::decodeName(pdf.string().c_str()));
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("Zavin"));
    writer.setTitle(QFile::decodeName(pdf.filename().string().c_str()));
    PlotDrawing(writer, db, settings);
  }
  std::error_code ec;
  // The error_code overloads keep a missing file from throwing a filesystem error here.
  if (!std::filesystem::exists(pdf, ec) || std::filesystem::file_size(pdf, ec) == 0)
    throw std::runtime_error("the file cannot be written");
}

}  // namespace zavin::ui
