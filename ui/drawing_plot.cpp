/*
 * Turns a drawing database into one printed or PDF page. PlotDrawing sets the page layout, picks
 * the area to show (the extents, or what a screen view shows), and then paints with a fixed 1:N
 * scale or a fitted one. WriteDrawingPdf paints into a PDF file, reads the whole file back,
 * rewrites radical code points in its ToUnicode maps with MendTextMaps, and writes it again.
 * PaperNamed and PageSizeOf translate paper names and sizes.
 */
#include "ui/drawing_plot.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zavin::ui {

namespace {

// The ideograph each Kangxi radical (U+2F00..U+2FD5) stands for.
constexpr std::uint16_t kRadicalIdeographs[] = {
    0x4E00, 0x4E28, 0x4E36, 0x4E3F, 0x4E59, 0x4E85, 0x4E8C, 0x4EA0, 0x4EBA, 0x513F,
    0x5165, 0x516B, 0x5182, 0x5196, 0x51AB, 0x51E0, 0x51F5, 0x5200, 0x529B, 0x52F9,
    0x5315, 0x531A, 0x5338, 0x5341, 0x535C, 0x5369, 0x5382, 0x53B6, 0x53C8, 0x53E3,
    0x56D7, 0x571F, 0x58EB, 0x5902, 0x590A, 0x5915, 0x5927, 0x5973, 0x5B50, 0x5B80,
    0x5BF8, 0x5C0F, 0x5C22, 0x5C38, 0x5C6E, 0x5C71, 0x5DDB, 0x5DE5, 0x5DF1, 0x5DFE,
    0x5E72, 0x5E7A, 0x5E7F, 0x5EF4, 0x5EFE, 0x5F0B, 0x5F13, 0x5F50, 0x5F61, 0x5F73,
    0x5FC3, 0x6208, 0x6236, 0x624B, 0x652F, 0x6534, 0x6587, 0x6597, 0x65A4, 0x65B9,
    0x65E0, 0x65E5, 0x66F0, 0x6708, 0x6728, 0x6B20, 0x6B62, 0x6B79, 0x6BB3, 0x6BCB,
    0x6BD4, 0x6BDB, 0x6C0F, 0x6C14, 0x6C34, 0x706B, 0x722A, 0x7236, 0x723B, 0x723F,
    0x7247, 0x7259, 0x725B, 0x72AC, 0x7384, 0x7389, 0x74DC, 0x74E6, 0x7518, 0x751F,
    0x7528, 0x7530, 0x758B, 0x7592, 0x7676, 0x767D, 0x76AE, 0x76BF, 0x76EE, 0x77DB,
    0x77E2, 0x77F3, 0x793A, 0x79B8, 0x79BE, 0x7A74, 0x7ACB, 0x7AF9, 0x7C73, 0x7CF8,
    0x7F36, 0x7F51, 0x7F8A, 0x7FBD, 0x8001, 0x800C, 0x8012, 0x8033, 0x807F, 0x8089,
    0x81E3, 0x81EA, 0x81F3, 0x81FC, 0x820C, 0x821B, 0x821F, 0x826E, 0x8272, 0x8278,
    0x864D, 0x866B, 0x8840, 0x884C, 0x8863, 0x897E, 0x898B, 0x89D2, 0x8A00, 0x8C37,
    0x8C46, 0x8C55, 0x8C78, 0x8C9D, 0x8D64, 0x8D70, 0x8DB3, 0x8EAB, 0x8ECA, 0x8F9B,
    0x8FB0, 0x8FB5, 0x9091, 0x9149, 0x91C6, 0x91CC, 0x91D1, 0x9577, 0x9580, 0x961C,
    0x96B6, 0x96B9, 0x96E8, 0x9751, 0x975E, 0x9762, 0x9769, 0x97CB, 0x97ED, 0x97F3,
    0x9801, 0x98A8, 0x98DB, 0x98DF, 0x9996, 0x9999, 0x99AC, 0x9AA8, 0x9AD8, 0x9ADF,
    0x9B25, 0x9B2F, 0x9B32, 0x9B3C, 0x9B5A, 0x9CE5, 0x9E75, 0x9E7F, 0x9EA5, 0x9EBB,
    0x9EC3, 0x9ECD, 0x9ED1, 0x9EF9, 0x9EFD, 0x9F0E, 0x9F13, 0x9F20, 0x9F3B, 0x9F4A,
    0x9F52, 0x9F8D, 0x9F9C, 0x9FA0,
};

// Fonts that draw a Kangxi radical and its ideograph with one glyph leave Qt's
// text maps naming the radical (the lower code point), so 面積 copies and
// searches as ⾯積. Each such destination of a ToUnicode map is rewritten in
// place, four hex digits for four, which keeps every offset of the file valid.
void MendTextMaps(std::string& pdf) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Each line between begin and end is scanned as a row of <xxxx> tokens; the first `sources`
  // tokens are source codes and the tokens after them are destinations.
  int sources = 0;  // source codes before the destinations of a line: 1 in bfchar, 2 in bfrange
  for (std::size_t line = 0; line < pdf.size();) {
    std::size_t eol = pdf.find('\n', line);
    if (eol == std::string::npos) eol = pdf.size();
    const std::string_view text(pdf.data() + line, eol - line);
    if (text.ends_with("beginbfchar")) {
      sources = 1;
    } else if (text.ends_with("beginbfrange")) {
      sources = 2;
    } else if (text.starts_with("endbf")) {
      sources = 0;
    } else if (sources > 0) {
      // "<lo> <hi> <dst>" counts dst up from lo to hi: mended only when lo is hi.
      const bool counted = sources == 2 && text.find('[') == std::string_view::npos &&
                           text.size() >= 13 && text.substr(0, 6) != text.substr(7, 6);
      int token = 0;
      for (std::size_t i = line; i + 5 < eol; ++i) {
        // Only tokens with exactly four hex digits between the brackets are counted, which is how
        // long a 16-bit code is.
        if (pdf[i] != '<' || pdf[i + 5] != '>') continue;
        if (token++ < sources || counted) continue;
        unsigned code = 0;
        if (std::sscanf(pdf.c_str() + i + 1, "%4x", &code) != 1 || code < 0x2F00 || code > 0x2FD5) continue;
        // The code lies in 0x2F00..0x2FD5 here, so the index runs from 0 to 0xD5 inside the table.
        const std::uint16_t ideograph = kRadicalIdeographs[code - 0x2F00];
        // Four upper-case hex digits are written, high nibble first, over the old ones, so the
        // file's length does not change.
        for (int d = 0; d < 4; ++d) pdf[i + 1 + d] = kHex[(ideograph >> (12 - 4 * d)) & 0xF];
      }
    }
    // When the last line has no newline, eol is the file's size, and this ends the loop.
    line = eol + 1;
  }
}

}  // namespace

std::optional<Paper> PaperNamed(std::string_view name) {
  std::string upper(name);
  // Going through unsigned char keeps toupper defined for bytes above 127; "a3" becomes "A3".
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "A4") return Paper::A4;
  if (upper == "A3") return Paper::A3;
  if (upper == "B4") return Paper::B4;
  return std::nullopt;
}

QPageSize PageSizeOf(Paper paper) {
  switch (paper) {
    case Paper::A3: return QPageSize(QPageSize::A3);
    case Paper::B4: return QPageSize(QPageSize::JisB4);
    // A4 and any value outside the enum both reach the A4 return.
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
  // The device's paintable area inside the margins, in device pixels, is what the view is fitted
  // to.
  const QSize size(device.width(), device.height());
  // At the 1200 dpi that WriteDrawingPdf sets, this is about 47.24 pixels per millimetre.
  const double px_per_mm = device.logicalDpiX() / 25.4;

  ViewTransform view;
  if (settings.window) {
    // The window's middle and the part of the world it shows.
    const ViewTransform& w = *settings.window;
    // The two opposite screen corners are unpacked crosswise, because the window's y runs the
    // other way from the world's; this way Fit gets the low corner and the high corner.
    const auto [x0, y1] = w.ToWorld(QPointF(0, 0));
    const auto [x1, y0] = w.ToWorld(QPointF(w.size.width(), w.size.height()));
    view = ViewTransform::Fit({x0, y0, 0}, {x1, y1, 0}, size, 0);
  } else {
    view = ViewTransform::Extents(db, size, 0);
  }
  // A fixed scale replaces only the fitted scale, so the area stays centred. A value of 0 or
  // below, such as kPlotScales' 0, keeps the fit. At 1:500 and 1200 dpi the scale is about 0.0945
  // pixels per drawing unit.
  if (settings.scale && *settings.scale > 0) view.scale = px_per_mm / *settings.scale;

  PaintStyle style;
  // For example, 0.18 mm at 1200 dpi is about 8.5 pixels.
  style.line_width = settings.line_width_mm * px_per_mm;
  PaintDrawing(painter, db, view, style);
  painter.end();
}

void WriteDrawingPdf(const cad::Database& db, const std::filesystem::path& pdf,
                     const PlotSettings& settings) {
  {
    // The writer's scope ends before the file is read back, so the PDF is complete on disk by
    // then.
    QPdfWriter writer(QFile::decodeName(pdf.string().c_str()));
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("Zavin"));
    writer.setTitle(QFile::decodeName(pdf.filename().string().c_str()));
    PlotDrawing(writer, db, settings);
  }
  std::string bytes;
  if (std::ifstream in(pdf, std::ios::binary); in)
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // An empty read means the writer produced nothing, or the file cannot be opened.
  if (bytes.empty()) throw std::runtime_error("the file cannot be written");
  MendTextMaps(bytes);
  // The mended bytes are the same length as the originals and replace the whole file.
  std::ofstream out(pdf, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("the file cannot be written");
}

}  // namespace zavin::ui
