/*
 * Paints a drawing database onto a QPainter and builds the view maps it uses. PaintDrawing fills
 * the background and, when the view is usable, hands the work to a Painter that walks model space.
 * For each entity, Painter first finds its box in the owner's coordinates, skips it when that box
 * misses the viewport, picks its layer colour, and then draws it through the current
 * world-to-screen transform. Block references recurse under a composed Placement transform.
 * Far-off lines are clipped by hand before they reach the raster engine, curves are flattened to a
 * pixel tolerance, and all text uses one scalable font mapped into each text's box.
 */
#include "ui/drawing_view.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "cad/db/shapes.h"
#include "ui/fonts.h"

namespace zavin::ui {

namespace {

constexpr std::size_t kMaxNesting = 16;  // as deep as the host's selection follows blocks
// Farthest a screen coordinate may lie before lines are clipped by hand: the
// raster engine's fixed-point coordinates overflow well before 2^23.
constexpr double kSafeCoord = 1e5;
// Texts whose cap height is below this many pixels are drawn as their baseline.
constexpr double kGreekPx = 2.0;
// Largest distance, in pixels, between a flattened curve and the true one.
constexpr double kCurveTolerancePx = 0.25;

bool Finite(double v) { return std::isfinite(v); }

// Axis-aligned box that starts empty: the first Add sets both corners to that point and later ones
// only widen it, so an invalid box means nothing was added.
struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool valid = false;
  void Add(double x, double y) {
    if (!valid) {
      x0 = x1 = x;
      y0 = y1 = y;
      valid = true;
    } else {
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  void Add(const Box& b) {
    if (!b.valid) return;
    Add(b.x0, b.y0);
    Add(b.x1, b.y1);
  }
  void Grow(double d) {
    x0 -= d;
    y0 -= d;
    x1 += d;
    y1 += d;
  }
};

// The map from a block's own coordinates to those of the reference's owner:
// p' = to + R(rotation) * scale * (p - from).
QTransform Placement(const cad::Block& b, const cad::BlockRefData& r) {
  // c and s fold rotation and scale together, and the translation moves the block origin onto the
  // insertion point. Example: rotation 0, scale 2, origin (1,1), insertion (10,0) give c=2, s=0
  // and offset (8,-2), so the origin lands at (2+8, 2-2) = (10,0).
  const double c = std::cos(r.rotation) * r.scale, s = std::sin(r.rotation) * r.scale;
  const double fx = b.origin.x, fy = b.origin.y;
  return QTransform(c, s, -s, c, r.insertion.x - (c * fx - s * fy), r.insertion.y - (s * fx + c * fy));
}

// How many pixels one drawing unit spans under `m` (uniform scales only).
double PixelScale(const QTransform& m) { return std::sqrt(std::fabs(m.determinant())); }

// Text box width: the two points of aligned and fit texts, else the host's
// character model.
double BoxWidth(const cad::TextData& t) {
  // When the two points coincide the distance is 0, and the character-model width is used instead.
  if (t.alignment == cad::kAlignAligned || t.alignment == cad::kAlignFit) {
    const double d = std::hypot(t.alignment_point.x - t.insertion.x, t.alignment_point.y - t.insertion.y);
    if (d > 0) return d;
  }
  return cad::TextWidth(t);
}

// Where in its box a text of natural width sits: 0 left, 0.5 centred, 1 right.
double HorizontalFraction(int alignment) {
  // Example: a text 4 units wide in a 10-unit box, right aligned, gets fraction 1 and is shifted
  // by 1 × (10 − 4) = 6 units. Alignments not listed, aligned and fit included, give 0.
  switch (alignment) {
    case cad::kAlignCenter: case cad::kAlignMiddle: case cad::kAlignTopCenter:
    case cad::kAlignMiddleCenter: case cad::kAlignBottomCenter:
      return 0.5;
    case cad::kAlignRight: case cad::kAlignTopRight: case cad::kAlignMiddleRight:
    case cad::kAlignBottomRight:
      return 1;
    default:
      return 0;
  }
}

// Only ASCII letters change, so layer lookups ignore ASCII case while other bytes pass through
// untouched.
std::string UpperName(std::string_view s) {
  std::string u(s);
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

class Painter {
 public:
  // Precomputes what stays fixed for one paint: layer colours keyed by upper-cased name, the
  // widget rectangle with a 2-pixel margin, and the font's cap height in font pixels (0.7 of the
  // ascent when none is reported). base_ is the same map as ViewTransform::ToScreen, with y
  // flipped.
  Painter(QPainter& p, const cad::Database& db, const ViewTransform& view, const PaintStyle& style)
      : p_(p), db_(db), style_(style), font_(TextFont()), metrics_(font_) {
    pen_.setWidthF(style.line_width);
    for (const cad::Layer& l : db.layers()) layer_colors_[UpperName(l.name)] = AciColor(l.color, style.dark);
    viewport_ = {0, 0, static_cast<double>(view.size.width()), static_cast<double>(view.size.height()), true};
    viewport_.Grow(2);
    cap_ = metrics_.capHeight();
    if (!(cap_ > 0)) cap_ = metrics_.ascent() * 0.7;
    base_ = QTransform(view.scale, 0, 0, -view.scale, view.size.width() / 2.0 - view.center_x * view.scale,
                       view.size.height() / 2.0 + view.center_y * view.scale);
  }

  void Run() {
    p_.save();
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.setRenderHint(QPainter::TextAntialiasing, true);
    p_.setPen(pen_);
    p_.setBrush(Qt::NoBrush);
    p_.setFont(font_);
    std::vector<const cad::Block*> open;
    const QColor seven = AciColor(7, style_.dark);
    for (const auto& [id, e] : db_.model_space()) Entity(e, base_, open, seven);
    p_.restore();
  }

 private:
  // Pixel size 100 gives fine metrics to scale down from. Without hinting, the advances are not
  // snapped to the pixel grid, so they shrink in proportion under the glyph transform.
  static QFont TextFont() {
    QFont f;
    f.setFamilies({QString::fromLatin1(kJapaneseSubstitute)});
    f.setPixelSize(100);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
  }

  // Bounding box of an entity in its owner's coordinates; blocks are cached.
  Box Bounds(const cad::Entity& e, std::vector<const cad::Block*>& open) {
    // Entity kinds not handled here, and block references that cannot be followed, give an invalid
    // box, which Visible treats as hidden.
    Box b;
    if (auto* l = e.as<cad::LineData>()) {
      b.Add(l->start.x, l->start.y);
      b.Add(l->end.x, l->end.y);
    } else if (auto* pl = e.as<cad::PolylineData>()) {
      for (const auto& [x, y] : pl->vertices) b.Add(x, y);
      // Each bulged segment adds the box of its arc's whole circle, a cover that may be larger
      // than the arc itself.
      if (pl->HasBulges()) {
        const std::size_t n = pl->vertices.size();
        for (std::size_t i = 0; i < n; ++i) {
          if (i + 1 >= n && !pl->closed) break;
          const auto& a = pl->vertices[i];
          const auto& c = pl->vertices[(i + 1) % n];
          if (auto arc = cad::BulgeArc({a.first, a.second}, {c.first, c.second}, pl->Bulge(i))) {
            b.Add(arc->c.x - arc->r, arc->c.y - arc->r);
            b.Add(arc->c.x + arc->r, arc->c.y + arc->r);
          }
        }
      }
    } else if (auto* t = e.as<cad::TextData>()) {
      // The box of the host's character model, widened for fonts that run longer.
      const double w = BoxWidth(*t), h = t->height;
      // The corners run from −0.5 to 1.5 times width and height before rotation about the
      // insertion point. For w=10, h=2.5 that is x −5..15 and y −1.25..3.75.
      const double c = std::cos(t->rotation), s = std::sin(t->rotation);
      for (double x : {-0.5 * w, 1.5 * w})
        for (double y : {-0.5 * h, 1.5 * h}) b.Add(t->insertion.x + c * x - s * y, t->insertion.y + s * x + c * y);
    } else if (auto* ci = e.as<cad::CircleData>()) {
      b.Add(ci->center.x - ci->radius, ci->center.y - ci->radius);
      b.Add(ci->center.x + ci->radius, ci->center.y + ci->radius);
    } else if (auto* a = e.as<cad::ArcData>()) {
      b.Add(a->center.x - a->radius, a->center.y - a->radius);
      b.Add(a->center.x + a->radius, a->center.y + a->radius);
    } else if (auto* pt = e.as<cad::PointData>()) {
      b.Add(pt->position.x, pt->position.y);
    } else if (auto* ld = e.as<cad::LeaderData>()) {
      for (const auto& v : ld->vertices) b.Add(v.x, v.y);
      // The arrowhead reaches back from the first vertex by arrow_size, so growing by that much
      // covers it in any direction.
      if (b.valid && ld->HasArrow()) b.Grow(std::fabs(ld->arrow_size));
    } else if (auto* o = e.as<cad::OtherData>()) {
      for (const auto& path : o->paths)
        for (const auto& q : path) b.Add(q.x, q.y);
      for (const auto& text : o->texts) b.Add(Bounds(cad::Entity{0, {}, text, {}}, open));
    } else if (auto* br = e.as<cad::BlockRefData>()) {
      const cad::Block* blk = db_.FindBlock(br->name);
      // An unknown block, nesting at kMaxNesting, or a block already open on this path gives an
      // empty box. Because Entity bounds each entity before drawing it, this is also what stops
      // drawing at cycles and at the depth limit.
      if (!blk || open.size() >= kMaxNesting || std::find(open.begin(), open.end(), blk) != open.end())
        return b;
      const Box inner = BlockBounds(*blk, open);
      if (!inner.valid) return b;
      const QTransform m = Placement(*blk, *br);
      for (double x : {inner.x0, inner.x1})
        for (double y : {inner.y0, inner.y1}) {
          const QPointF q = m.map(QPointF(x, y));
          b.Add(q.x(), q.y());
        }
    }
    return b;
  }

  Box BlockBounds(const cad::Block& blk, std::vector<const cad::Block*>& open) {
    // Only top-level results are cached: a block's box seen from inside a
    // cycle leaves out the part that is not followed again.
    const bool cacheable = open.empty();
    if (cacheable) {
      if (auto it = block_boxes_.find(&blk); it != block_boxes_.end()) return it->second;
    }
    Box b;
    // The block stays pushed while its children are bounded, so a reference back to it from inside
    // reads as a cycle.
    open.push_back(&blk);
    for (const auto& [id, child] : blk.entities) b.Add(Bounds(child, open));
    open.pop_back();
    if (cacheable) block_boxes_[&blk] = b;
    return b;
  }

  // Maps the four corners to the screen and tests their box for overlap with the grown viewport.
  bool Visible(const Box& local, const QTransform& m) const {
    if (!local.valid) return false;
    Box s;
    for (double x : {local.x0, local.x1})
      for (double y : {local.y0, local.y1}) {
        const QPointF q = m.map(QPointF(x, y));
        s.Add(q.x(), q.y());
      }
    // Written so that a NaN anywhere reads as not visible.
    return s.x1 >= viewport_.x0 && s.x0 <= viewport_.x1 && s.y1 >= viewport_.y0 && s.y0 <= viewport_.y1;
  }

  QColor ColorOf(const cad::Entity& e, const QColor& by_block) const {
    // Inside a block, layer 0 stands for the layer of the reference.
    const bool in_block = !by_block_stack_empty_;
    if (in_block && e.layer == "0") return by_block;
    // A layer missing from the table is drawn in colour 7, black or white by background.
    const auto it = layer_colors_.find(UpperName(e.layer));
    return it == layer_colors_.end() ? AciColor(7, style_.dark) : it->second;
  }

  void Entity(const cad::Entity& e, const QTransform& m, std::vector<const cad::Block*>& open,
              const QColor& by_block) {
    // Culling comes before any drawing or recursion, so a hidden block reference skips its whole
    // subtree.
    if (!Visible(Bounds(e, open), m)) return;
    const QColor color = ColorOf(e, by_block);
    // The pen is set again only when the colour changes, so runs of entities on one layer reuse
    // it.
    if (pen_.color() != color) {
      pen_.setColor(color);
      p_.setPen(pen_);
    }
    if (auto* l = e.as<cad::LineData>()) {
      Line(m.map(QPointF(l->start.x, l->start.y)), m.map(QPointF(l->end.x, l->end.y)));
    } else if (auto* pl = e.as<cad::PolylineData>()) {
      Polyline(*pl, m);
    } else if (auto* t = e.as<cad::TextData>()) {
      Text(*t, m);
    } else if (auto* ci = e.as<cad::CircleData>()) {
      Arc({{ci->center.x, ci->center.y}, ci->radius, 0, 2 * std::numbers::pi}, m, true);
    } else if (auto* a = e.as<cad::ArcData>()) {
      Arc(cad::ArcOf(*a), m, false);
    } else if (auto* ld = e.as<cad::LeaderData>()) {
      Leader(*ld, m);
    } else if (auto* pt = e.as<cad::PointData>()) {
      PointMark(m.map(QPointF(pt->position.x, pt->position.y)));
    } else if (auto* o = e.as<cad::OtherData>()) {
      // Kept as read and not editable: drawn by its outline and text.
      for (const auto& path : o->paths) {
        QPolygonF pts;
        for (const auto& q : path) pts.append(m.map(QPointF(q.x, q.y)));
        Points(pts);
      }
      for (const auto& text : o->texts) Text(text, m);
    } else if (auto* br = e.as<cad::BlockRefData>()) {
      const cad::Block* blk = db_.FindBlock(br->name);
      if (!blk) return;
      // Qt applies the left factor first: block coordinates go through Placement to the owner's,
      // then through m to the screen.
      const QTransform inner = Placement(*blk, *br) * m;
      open.push_back(blk);
      // The previous flag is saved and replaced by "inside a block", so layer-0 children take
      // `color`, the reference's own resolved colour. Nested references pass theirs down in turn.
      const bool was_empty = std::exchange(by_block_stack_empty_, false);
      for (const auto& [id, child] : blk->entities) Entity(child, inner, open, color);
      by_block_stack_empty_ = was_empty;
      open.pop_back();
    }
  }

  // Liang-Barsky against the (grown) viewport; false when nothing is left.
  bool Clip(QPointF& a, QPointF& b) const {
    // The segment is a + t·(b − a) for t in [0,1]: each edge raises t0 or lowers t1, and a segment
    // parallel to an edge and outside it is rejected. Example: a=(−1e6,50), b=(50,50) gives t0 ≈
    // 0.99995, moving a to about (−2,50).
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - viewport_.x0, viewport_.x1 - a.x(), a.y() - viewport_.y0, viewport_.y1 - a.y()};
    for (int i = 0; i < 4; ++i) {
      if (p[i] == 0) {
        if (q[i] < 0) return false;
        continue;
      }
      const double r = q[i] / p[i];
      if (p[i] < 0) t0 = std::max(t0, r);
      else t1 = std::min(t1, r);
      if (t0 > t1) return false;
    }
    const QPointF a0 = a;
    a = a0 + QPointF(dx, dy) * t0;
    b = a0 + QPointF(dx, dy) * t1;
    return true;
  }

  static bool Safe(QPointF q) { return std::fabs(q.x()) < kSafeCoord && std::fabs(q.y()) < kSafeCoord; }

  void Line(QPointF a, QPointF b) {
    // Non-finite points are dropped whole, since the clipping arithmetic cannot use them.
    if (!Finite(a.x()) || !Finite(a.y()) || !Finite(b.x()) || !Finite(b.y())) return;
    if (!(Safe(a) && Safe(b)) && !Clip(a, b)) return;
    // A zero-length segment, including one collapsed by clipping, is drawn as a point so it still
    // shows.
    if (a == b) p_.drawPoint(a);
    else p_.drawLine(a, b);
  }

  // A point entity: a small cross of fixed size on the screen.
  void PointMark(QPointF q) {
    if (!Finite(q.x()) || !Finite(q.y()) || !Safe(q)) return;
    // The arm is in pixels, so the cross keeps its size at every zoom.
    constexpr double kArm = 3;
    p_.drawLine(q - QPointF(kArm, kArm), q + QPointF(kArm, kArm));
    p_.drawLine(q - QPointF(kArm, -kArm), q + QPointF(kArm, -kArm));
  }

  // Screen points; clipped segment by segment when any lies far off-screen.
  void Points(const QPolygonF& pts) {
    if (pts.isEmpty()) return;
    if (pts.size() == 1) return Line(pts[0], pts[0]);
    bool safe = true;
    for (const QPointF& q : pts) safe = safe && Safe(q);
    if (safe) {
      p_.drawPolyline(pts);
      return;
    }
    // Segment by segment, so each one can be clipped on its own.
    for (qsizetype i = 0; i + 1 < pts.size(); ++i) Line(pts[i], pts[i + 1]);
  }

  // Appends the arc's points (the first one left out when `skip_first`).
  void AppendArc(const cad::ArcGeom& g, const QTransform& m, QPolygonF& out, bool skip_first) const {
    // The step is the largest angle whose chord stays within kCurveTolerancePx of a circle of r_px
    // pixels. For r_px = 100 it is 2·acos(0.9975) ≈ 0.141 rad, so a full circle takes 45 segments.
    // The count is held between 1 and 4096.
    const double r_px = std::fabs(g.r) * PixelScale(m);
    double step = 2 * std::numbers::pi;
    if (r_px > kCurveTolerancePx) step = 2 * std::acos(1 - kCurveTolerancePx / r_px);
    const double turns = std::ceil(std::fabs(g.sweep) / std::max(step, 1e-9));
    const int n = Finite(turns) ? std::clamp(static_cast<int>(turns), 1, 4096) : 1;
    for (int i = skip_first ? 1 : 0; i <= n; ++i) {
      const double t = g.start + g.sweep * i / n;
      out.append(m.map(QPointF(g.c.x + g.r * std::cos(t), g.c.y + g.r * std::sin(t))));
    }
  }

  void Arc(const cad::ArcGeom& g, const QTransform& m, bool full) {
    // Under half a pixel of radius, the curve is one point at its centre.
    if (std::fabs(g.r) * PixelScale(m) < 0.5) return Line(m.map(QPointF(g.c.x, g.c.y)), m.map(QPointF(g.c.x, g.c.y)));
    QPolygonF pts;
    AppendArc(g, m, pts, false);
    // The closing point is set exactly to the first, so rounding of cos and sin at 2π leaves no
    // gap.
    if (full && !pts.isEmpty()) pts.back() = pts.front();
    Points(pts);
  }

  void Polyline(const cad::PolylineData& pl, const QTransform& m) {
    const auto& v = pl.vertices;
    if (v.empty()) return;
    QPolygonF pts;
    pts.reserve(static_cast<qsizetype>(v.size()) + 1);
    // A closed polyline with more than one vertex has one segment per vertex, wrapping to the
    // first. Otherwise it has n−1, so a single vertex yields just its point.
    const std::size_t segments = pl.closed && v.size() > 1 ? v.size() : v.size() - 1;
    pts.append(m.map(QPointF(v[0].first, v[0].second)));
    for (std::size_t i = 0; i < segments; ++i) {
      const auto& a = v[i];
      const auto& b = v[(i + 1) % v.size()];
      // The segment's start is already in pts, so an arc appends only its later points. Without an
      // arc the segment is straight.
      if (auto arc = cad::BulgeArc({a.first, a.second}, {b.first, b.second}, pl.Bulge(i)))
        AppendArc(*arc, m, pts, true);
      else
        pts.append(m.map(QPointF(b.first, b.second)));
    }
    Points(pts);
  }

  void Leader(const cad::LeaderData& ld, const QTransform& m) {
    const auto& v = ld.vertices;
    if (v.empty()) return;
    QPolygonF pts;
    for (const auto& q : v) pts.append(m.map(QPointF(q.x, q.y)));
    Points(pts);
    if (!ld.HasArrow() || v.size() < 2) return;
    // The closed filled arrow: tip at the first vertex, pointing away from the
    // second, a third as wide as it is long.
    const double dx = v[0].x - v[1].x, dy = v[0].y - v[1].y, len = std::hypot(dx, dy);
    const double size = std::fabs(ld.arrow_size);
    if (!(len > 0) || !(size > 0) || !Finite(size)) return;
    // half is a sixth of the length, so the head is a third as wide as it is long; size 3 gives a
    // base 1 unit wide, 3 units behind the tip. It is built in the owner's units, so it scales
    // with the drawing.
    const double ux = dx / len, uy = dy / len, half = size / 6;
    const QPointF tip(v[0].x, v[0].y);
    const QPointF back(v[0].x - ux * size, v[0].y - uy * size);
    QPolygonF head{m.map(tip), m.map(back + QPointF(-uy, ux) * half), m.map(back - QPointF(-uy, ux) * half)};
    for (const QPointF& q : head)
      if (!Safe(q)) return;  // only visible when zoomed so far in that the shaft says enough
    // Filled only for the head; every other shape here is drawn unfilled.
    p_.setBrush(pen_.color());
    p_.drawPolygon(head);
    p_.setBrush(Qt::NoBrush);
  }

  void Text(const cad::TextData& t, const QTransform& m) {
    if (t.text.empty() || !(t.height > 0) || !Finite(t.height) || !Finite(t.rotation)) return;
    const double w = BoxWidth(t);
    const double c = std::cos(t.rotation), s = std::sin(t.rotation);
    const double cap_px = t.height * PixelScale(m);
    // Below kGreekPx the text becomes a line of the box width along its baseline, in its
    // direction.
    if (cap_px < kGreekPx) {
      Line(m.map(QPointF(t.insertion.x, t.insertion.y)), m.map(QPointF(t.insertion.x + c * w, t.insertion.y + s * w)));
      return;
    }
    const QString text = QString::fromStdString(t.text);
    // Example: height 2.5 with cap_ = 70 gives k ≈ 0.0357, so a word 280 font pixels wide is 10
    // units wide.
    const double k = t.height / cap_;  // drawing units per font pixel
    const double natural = metrics_.horizontalAdvance(text) * k;
    if (!(natural > 0)) return;
    double stretch = 1, offset = 0;
    // Aligned and fit texts are stretched horizontally to fill w. Others keep their natural width
    // and slide by their fraction of the spare width, which is negative when the text runs longer
    // than w.
    if (t.alignment == cad::kAlignAligned || t.alignment == cad::kAlignFit) stretch = w / natural;
    else offset = HorizontalFraction(t.alignment) * (w - natural);
    // Font pixels (x right, y down, baseline at 0) to the owner's coordinates.
    const double ox = t.insertion.x + c * offset, oy = t.insertion.y + s * offset;
    // Font x maps along the text direction (c, s) times k·stretch. Font y, which grows downward,
    // maps to (s, −c)·k, the reverse of the text's up direction, so glyphs stand upright in the
    // y-up drawing.
    const QTransform glyphs(c * k * stretch, s * k * stretch, s * k, -c * k, ox, oy);
    p_.save();
    p_.setTransform(glyphs * m);
    p_.drawText(QPointF(0, 0), text);
    p_.restore();
  }

  QPainter& p_;
  const cad::Database& db_;
  PaintStyle style_;
  std::unordered_map<std::string, QColor> layer_colors_;
  // True while drawing model space itself; false while any reference's children are drawn.
  bool by_block_stack_empty_ = true;
  QFont font_;
  QFontMetricsF metrics_;
  QPen pen_{Qt::black, 0};
  double cap_ = 70;
  // World to screen for model space; the root of every composed transform.
  QTransform base_;
  Box viewport_;
  // Block boxes in block coordinates, filled only by lookups made at model space level.
  std::unordered_map<const cad::Block*, Box> block_boxes_;
};

}  // namespace

// Screen y grows downward, so world y is subtracted; ToWorld below is the exact inverse.
QPointF ViewTransform::ToScreen(double x, double y) const {
  return {size.width() / 2.0 + (x - center_x) * scale, size.height() / 2.0 - (y - center_y) * scale};
}

std::pair<double, double> ViewTransform::ToWorld(QPointF p) const {
  return {center_x + (p.x() - size.width() / 2.0) / scale, center_y - (p.y() - size.height() / 2.0) / scale};
}

// The available area never drops below 1 pixel. Example: lo (0,0), hi (100,50), size 800×600 and
// margin 20 leave 760×560, giving scale min(7.6, 11.2) = 7.6 and centre (50,25).
ViewTransform ViewTransform::Fit(const cad::Point3& lo, const cad::Point3& hi, QSize size, int margin) {
  ViewTransform v;
  v.size = size;
  const double avail_w = std::max(1, size.width() - 2 * margin);
  const double avail_h = std::max(1, size.height() - 2 * margin);
  // Non-finite corners keep the default view: centre 0,0 at one pixel per unit.
  if (!Finite(lo.x) || !Finite(lo.y) || !Finite(hi.x) || !Finite(hi.y)) return v;
  v.center_x = (lo.x + hi.x) / 2;
  v.center_y = (lo.y + hi.y) / 2;
  const double dx = std::fabs(hi.x - lo.x), dy = std::fabs(hi.y - lo.y);
  // A box with no width (or height) is fitted by its other side; a point
  // shows ten units across the height.
  constexpr double kTiny = 1e-12;
  double scale = 0;
  if (dx > kTiny && dy > kTiny) scale = std::min(avail_w / dx, avail_h / dy);
  else if (dx > kTiny) scale = avail_w / dx;
  else if (dy > kTiny) scale = avail_h / dy;
  else scale = avail_h / 10;
  if (Finite(scale) && scale > 0) v.scale = scale;
  return v;
}

ViewTransform ViewTransform::Extents(const cad::Database& db, QSize size, int margin) {
  if (auto ext = db.Extents()) return Fit(ext->first, ext->second, size, margin);
  // The host's own view: VIEWCTR at the middle, VIEWSIZE units high.
  // Read through a held copy: Database::GetPointVar keeps a reference to the
  // temporary it reads.
  const platform::Variant ctr = db.GetVar("VIEWCTR");
  const double h = db.GetVar("VIEWSIZE").ToDouble();
  ViewTransform v;
  v.size = size;
  // The centre is used only when VIEWCTR holds two finite numbers, and the scale only for a
  // positive finite VIEWSIZE. Example: VIEWSIZE 150 in a 600-pixel-high view gives 4 pixels per
  // unit.
  if (ctr.is_array() && ctr.array().items.size() >= 2) {
    const double x = ctr.array().items[0].ToDouble(), y = ctr.array().items[1].ToDouble();
    if (Finite(x) && Finite(y)) {
      v.center_x = x;
      v.center_y = y;
    }
  }
  if (Finite(h) && h > 0 && size.height() > 0) v.scale = size.height() / h;
  return v;
}

QColor AciColor(int index, bool dark) {
  static const QColor kBasic[] = {QColor(255, 0, 0),   QColor(255, 255, 0), QColor(0, 255, 0),
                                  QColor(0, 255, 255), QColor(0, 0, 255),   QColor(255, 0, 255)};
  static const int kGreys[] = {51, 80, 105, 130, 190, 255};
  if (index >= 1 && index <= 6) {
    // Pure yellow, green and cyan are hard to see on white paper.
    if (!dark && (index == 2 || index == 3 || index == 4)) return kBasic[index - 1].darker(135);
    return kBasic[index - 1];
  }
  if (index == 8) return QColor(128, 128, 128);
  if (index == 9) return QColor(192, 192, 192);
  if (index >= 250 && index <= 255) return QColor(kGreys[index - 250], kGreys[index - 250], kGreys[index - 250]);
  if (index >= 10 && index <= 249) {
    // Ten shades per hue, 15 degrees apart: even full, odd paler, darker in pairs.
    static const double kValue[] = {1.0, 1.0, 0.65, 0.65, 0.5, 0.5, 0.3, 0.3, 0.15, 0.15};
    // Example: index 23 gives hue (13/10)·15 = 15°, and shade 3 is odd, so saturation 0.5 and
    // value 0.65. Index 10 is full red.
    const int hue = ((index - 10) / 10) * 15;
    const int shade = index % 10;
    return QColor::fromHsvF(hue / 360.0, shade % 2 ? 0.5 : 1.0, kValue[shade]);
  }
  return dark ? QColor(Qt::white) : QColor(Qt::black);
}

void PaintDrawing(QPainter& painter, const cad::Database& db, const ViewTransform& view,
                  const PaintStyle& style) {
  // The background is filled even when the view is unusable, so the area is always cleared.
  painter.fillRect(QRect(QPoint(0, 0), view.size), style.dark ? Qt::black : Qt::white);
  if (!(view.scale > 0) || !Finite(view.scale) || !Finite(view.center_x) || !Finite(view.center_y)) return;
  Painter(painter, db, view, style).Run();
}

QImage RenderDrawing(const cad::Database& db, QSize size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // An image that cannot be allocated, such as one of empty size, is returned null for the caller
  // to check.
  if (image.isNull()) return image;
  QPainter painter(&image);
  PaintDrawing(painter, db, ViewTransform::Extents(db, size));
  painter.end();
  return image;
}

void WriteDrawingPicture(const cad::Database& db, const std::filesystem::path& png, QSize size) {
  const QImage image = RenderDrawing(db, size);
  if (image.isNull()) throw std::runtime_error("no picture of that size");
  if (!image.save(QString::fromStdString(png.string()), "PNG"))
    throw std::runtime_error("the file cannot be written");
}

}  // namespace zavin::ui
