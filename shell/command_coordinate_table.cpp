/*
 * Runs the coordinate area table command, from the form's fields to the command-line report.
 * InstallCoordinateTableCommand hooks the button so the frame first reads every field
 * (ReadCoordinateTableParams) and then calls CoordinateTableCommand. That command gets an outline
 * from PickOutline, names its vertices, places the table and writes any generated names. It then
 * reports the area beside the total of the triangle records whose number texts lie inside the
 * outline. Each early end returns a CoordinateTableEnd, usually after a message box, and the host
 * window is brought back to the front.
 */
#include "shell/command_coordinate_table.h"

#include <optional>
#include <vector>

#include "capture/region_split.h"
#include "geometry/coordinate_area.h"
#include "host/database.h"
#include "host/link.h"
#include "platform/message_box.h"
#include "table/records.h"

namespace zavin::shell {

using geometry::TAcadPoint;

namespace {

// Shows `text` in a box owned by the form under the boundary caption, then hands focus back to the
// host.
void Tell(const CoordinateCommandParams& params, const host::CommandContext& context, std::string_view text) {
  platform::MessageBoxW(params.owner, text, capture::kNoBoundaryCaption, platform::MB_OK);
  host::BringHostToFront(context.link());
}

// NoArea and any value the switch does not name both give kNoAreaText.
std::string_view FaultText(geometry::OutlineFault fault) {
  switch (fault) {
    case geometry::OutlineFault::TooFewVertices:
      return kTooFewVerticesText;
    case geometry::OutlineFault::Crossing:
      return kOutlineCrossingText;
    case geometry::OutlineFault::OutOfRange:
      return kOutOfRangeText;
    case geometry::OutlineFault::NoArea:
      break;
  }
  return kNoAreaText;
}

// Even-odd ray test: flips `in` for each edge that straddles p's horizontal line and crosses it to
// the right of p. For the square (0,0),(2,0),(2,2),(0,2) and p=(1,1), only the edge at x=2 counts,
// so the result is true. A horizontal edge fails the straddle test, so its zero height is never
// divided by.
bool Inside(const std::vector<TAcadPoint>& polygon, const TAcadPoint& p) {
  bool in = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const TAcadPoint& a = polygon[i];
    const TAcadPoint& b = polygon[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// The area table's total of the triangles whose number texts stand inside
// the outline; empty when there are none.
std::string TrianglesTotal(const host::Document& document, const table::NamedCoordinates& named,
                           const table::AreaTableParams& params) {
  // Filled alongside the records, so where[i] is the number text position of record i.
  std::vector<TAcadPoint> where;
  const std::optional<table::RecordList> records = table::CollectTriangleRecords(document, true, &where);
  if (!records) return {};
  table::RecordList inside;
  for (std::size_t i = 0; i < records->size(); ++i)
    if (Inside(named.points, where[i])) inside.push_back((*records)[i]);
  // No triangle inside the outline gives an empty total, and the report then shows only the area.
  if (inside.empty()) return {};
  table::SortTriangleRecords(inside);
  return table::AreaTableTotalText(inside, params);
}

void WriteGeneratedNames(const host::Document& document, const table::NamedCoordinates& named,
                         const table::PointNameSettings& names) {
  // Without a generated name nothing is written, and the names layer is not created.
  bool any = false;
  for (bool g : named.generated) any = any || g;
  if (!any) return;
  host::EnsureLayer(document, names.layer);
  const host::Block space = document.ModelSpace();
  for (std::size_t k = 0; k < named.names.size(); ++k) {
    if (!named.generated[k]) continue;
    // Middle-center text is placed by its alignment point, so that point is set after the
    // alignment, at the same position the text was added at.
    const TAcadPoint at = table::NamePosition(named, k, names.textHeight);
    const host::Text text = space.AddText(named.names[k], at, names.textHeight);
    text.SetLayer(names.layer);
    text.SetAlignment(table::kMiddleCenter);
    text.SetTextAlignmentPoint(at);
  }
}

}  // namespace

// Only the pending construction is ended before the command runs.
host::FrameSteps CoordinateTableFrameSteps() { return host::FrameSteps().EndPendingConstruction(); }

std::string CoordinateReportText(const geometry::Decimal& area, const std::string& triangles_total) {
  std::string text = "\r\n座標求積 面積 " + area.Text() + " m²";
  // A total that does not parse leaves only the area. A positive difference gets an explicit "+",
  // so an area above the triangles' total reads as, for example, "差 +0.25".
  if (const std::optional<geometry::Decimal> total = geometry::Decimal::Parse(triangles_total)) {
    const geometry::Decimal difference = area - *total;
    text += "  三角形 " + triangles_total + " m²  差 " + (difference.Sign() > 0 ? "+" : "") + difference.Text() +
            " m²";
  }
  return text + "\r\n";
}

std::optional<CoordinateTableEnd> PickOutline(const host::Document& document, host::CommandContext& context,
                                              platform::Hwnd owner, std::vector<geometry::OutlineVertex>& outline) {
  // The same message as Tell, for a caller that has only the owner window.
  auto tell = [&](std::string_view text) {
    platform::MessageBoxW(owner, text, capture::kNoBoundaryCaption, platform::MB_OK);
    host::BringHostToFront(context.link());
  };
  const host::Utility utility = document.GetUtility();
  std::optional<TAcadPoint> point;
  try {
    point = utility.GetPoint(kCoordinatePointPrompt);
  } catch (const platform::HostError& e) {
    // Enter answers the prompt with nothing: the polyline option. A cancel
    // or any other failure ends the command.
    if (e.code() != platform::hr::kHostException) throw;
  }

  if (point) {
    utility.Prompt(capture::kPointPickedText);
    // See capture's region split: without a known "before" a user's entity
    // could pass for the boundary.
    const host::LastEntity before = host::ReadKnownLastEntity(document);
    // The host draws the boundary around the picked point. The wait gives it time to finish before
    // the last entity is read again.
    document.SendCommand(capture::BoundaryCommandText(*point));
    host::WaitHostIdle(context.link(), capture::kBoundaryWaitMs);
    const host::LastEntity made = host::ReadKnownLastEntity(document);
    // False unless the second read names an entity other than the first, so an unchanged drawing
    // or an empty result gets the message instead of a user's entity being taken.
    if (!before.NewerIs(made)) {
      tell(capture::kNoBoundaryText);
      return CoordinateTableEnd::NoBoundary;
    }
    // id() holds a value here, because NewerIs is only true when `made` is an entity.
    const host::Entity entity = document.ObjectIdToObject(*made.id());
    if (entity.EntityName() != host::kPolylineClass) {
      host::BringHostToFront(context.link());
      // Another kind of boundary stays in the drawing, and no message is shown.
      return CoordinateTableEnd::NotAPolyline;
    }
    // The boundary belongs to the command, so it is erased whether reading it succeeds or throws.
    try {
      outline = table::ReadOutline(host::Polyline(entity));
    } catch (...) {
      entity.Erase();
      throw;
    }
    entity.Erase();
    return std::nullopt;
  }
  // After Enter the user's own polyline is read and left in place.
  const host::EntityPick pick = utility.GetEntity(kCoordinatePolylinePrompt);
  if (pick.entity.EntityName() != host::kPolylineClass || !host::Polyline(pick.entity).Closed()) {
    tell(kNotClosedText);
    return CoordinateTableEnd::NotClosed;
  }
  outline = table::ReadOutline(host::Polyline(pick.entity));
  return std::nullopt;
}

CoordinateTableEnd CoordinateTableCommand(const host::Document& document, host::CommandContext& context,
                                          const CoordinateCommandParams& params) {
  // Settings are checked before any prompt, so refused settings end the command before the user
  // picks.
  table::CheckCoordinateTableParams(params.table);
  const host::Utility utility = document.GetUtility();
  std::vector<geometry::OutlineVertex> outline;
  if (const std::optional<CoordinateTableEnd> end = PickOutline(document, context, params.owner, outline))
    return *end;

  const std::vector<table::PointNameText> texts = table::ReadPointNameTexts(document, params.names.layer);
  table::NamedCoordinates named;
  // An outline that cannot be named (crossing, too few vertices, out of range, no area) ends the
  // command with its message before anything is drawn.
  try {
    named = table::NameCoordinates(outline, params.table.scale, params.table.digits, texts, params.names);
  } catch (const geometry::OutlineError& e) {
    Tell(params, context, FaultText(e.fault()));
    return CoordinateTableEnd::BadOutline;
  }
  const table::AreaTableLayout layout = table::LayoutCoordinateTable(named, params.table);
  // A cancelled placement ends the command before any point name is written.
  if (!table::PlaceTableLayout(document, context.link(), layout, params.table.layer, params.table.textHeight)) {
    host::BringHostToFront(context.link());
    return CoordinateTableEnd::Cancelled;
  }
  WriteGeneratedNames(document, named, params.names);
  // The triangles' total is gathered after the table and names are drawn, and is compared with the
  // outline's area.
  utility.Prompt(CoordinateReportText(named.area.area, TrianglesTotal(document, named, params.triangles)));
  host::BringHostToFront(context.link());
  return CoordinateTableEnd::Placed;
}

CoordinateCommandParams ReadCoordinateTableParams(const TForm1& form) {
  CoordinateCommandParams p;
  table::CoordinateTableParams& t = p.table;
  t.scale = FieldNumber(form.Edit8);
  t.digits = form.UpDown7.Position();
  t.textHeight = FieldNumber(form.Edit9);
  t.rowHeight = FieldNumber(form.Edit10);
  std::vector<std::string> pieces;
  table::SplitCommaList(form.Edit27.Text(), pieces);
  for (const std::string& piece : pieces) t.widths.push_back(FieldNumber(piece));
  t.sideTable = form.CheckBox5.Checked();
  if (t.sideTable) {
    table::SplitCommaList(form.Edit28.Text(), pieces);
    for (const std::string& piece : pieces) t.sideWidths.push_back(FieldNumber(piece));
  }
  t.layer = form.Edit12.Text();
  t.length = {form.Settings.LengthDigits, form.Settings.LengthRounding};
  t.total = {form.Settings.TotalDigits, form.Settings.TotalRounding};
  t.chimoku = geometry::ChimokuFromInt(form.RadioGroup2.ItemIndex());

  p.names.layer = form.Edit23.Text();
  p.names.prefix = form.Edit24.Text();
  const double start = FieldNumber(form.Edit25);
  // Only whole numbers from 0 to 999999999 pass; for example, 1.5 casts to 1, which differs from
  // 1.5, so it throws.
  if (start < 0 || start > 999999999 || start != static_cast<double>(static_cast<long long>(start)))
    throw std::invalid_argument("the first point number is not a whole number");
  p.names.start = static_cast<int>(start);
  p.names.textHeight = FieldNumber(form.Edit3);

  p.triangles.method = AreaMethodOf(form);
  // The triangle figures reuse the table's scale, length, total and chimoku settings, so both
  // totals are rounded alike.
  p.triangles.scale = t.scale;
  p.triangles.length = t.length;
  p.triangles.area = {form.Settings.AreaDigits, form.Settings.AreaRounding};
  p.triangles.total = t.total;
  p.triangles.chimoku = t.chimoku;
  p.owner = form.Handle();
  return p;
}

void InstallCoordinateTableCommand(TForm1& form, CommandState& /*state*/) {
  form.Commands.Button15Click = [](TForm1& f, TButton&) {
    f.Frame.Run(CoordinateTableFrameSteps(), [&f](const host::Document& document, host::CommandContext& context) {
      // Every field is read before the pick: one that is not a number ends the
      // command before anything is drawn.
      const CoordinateCommandParams params = ReadCoordinateTableParams(f);
      // The way the command ended is not used here; its messages have already been shown.
      CoordinateTableCommand(document, context, params);
    });
  };
}

}  // namespace zavin::shell
