/*
 * Reduces an entity to flat 2D primitives (segments, circles and four-corner text boxes) and
 * answers window, crossing and pick-distance questions on them. ShapesOf runs Collect, which turns
 * each entity kind into primitives and expands a block reference by collecting its block's
 * contents and mapping them through the reference's placement. Arcs and bulged polyline segments
 * become chains of chords through BulgeArc, ArcOf and ArcPoints. Crosses, Inside, DistanceTo and
 * Bounds work only on the resulting Shapes, so one Shapes can serve several tests of the same
 * entity. Every z coordinate is dropped.
 */
#include "cad/db/shapes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace zavin::cad {

namespace {

// Deepest chain of nested references Collect follows; a reference met at this depth adds nothing,
// which also bounds the recursion for long chains that never repeat a block.
constexpr std::size_t kMaxNesting = 16;

// Offsets p from the block origin, scales it, turns it counter-clockwise by `rotation` radians,
// then moves it to the insertion. Example: p (2,0), from (1,0), scale 2, rotation pi/2, to
// (10,10): x 2, y 0, giving (10,12).
P2 Transform(P2 p, P2 from, double scale, double rotation, P2 to) {
  const double c = std::cos(rotation), s = std::sin(rotation);
  const double x = (p.x - from.x) * scale, y = (p.y - from.y) * scale;
  return {to.x + c * x - s * y, to.y + s * x + c * y};
}

// `open` holds the blocks being expanded, so a block that (indirectly)
// contains itself is drawn once and not followed further.
void Collect(const Database& db, const Entity& e, std::vector<const Block*>& open, Shapes& out) {
  if (auto* l = e.as<LineData>()) {
    out.segments.push_back({{l->start.x, l->start.y}, {l->end.x, l->end.y}});
  } else if (auto* pl = e.as<PolylineData>()) {
    const auto& v = pl->vertices;
    // A straight polyline gives one segment per vertex pair, plus a closing segment only with
    // three or more vertices, so a closed two-vertex polyline does not repeat its only segment
    // backwards.
    if (!pl->HasBulges()) {
      for (std::size_t i = 0; i + 1 < v.size(); ++i)
        out.segments.push_back({{v[i].first, v[i].second}, {v[i + 1].first, v[i + 1].second}});
      if (pl->closed && v.size() > 2)
        out.segments.push_back({{v.back().first, v.back().second}, {v[0].first, v[0].second}});
    } else {
      // FlattenPolyline already holds the interior points of the closing arc, so appending the
      // first point again completes that last segment.
      std::vector<P2> f = FlattenPolyline(*pl);
      if (pl->closed && !f.empty()) f.push_back(f.front());
      for (std::size_t i = 0; i + 1 < f.size(); ++i) out.segments.push_back({f[i], f[i + 1]});
    }
    // A lone vertex becomes a zero-length segment so it can still be picked and bounded; leaders,
    // points and one-point paths below get the same treatment.
    if (v.size() == 1) out.segments.push_back({{v[0].first, v[0].second}, {v[0].first, v[0].second}});
  } else if (auto* arc = e.as<ArcData>()) {
    const std::vector<P2> f = ArcPoints(ArcOf(*arc));
    for (std::size_t i = 0; i + 1 < f.size(); ++i) out.segments.push_back({f[i], f[i + 1]});
  } else if (auto* ld = e.as<LeaderData>()) {
    const auto& v = ld->vertices;
    for (std::size_t i = 0; i + 1 < v.size(); ++i)
      out.segments.push_back({{v[i].x, v[i].y}, {v[i + 1].x, v[i + 1].y}});
    if (v.size() == 1) out.segments.push_back({{v[0].x, v[0].y}, {v[0].x, v[0].y}});
  } else if (auto* pt = e.as<PointData>()) {
    out.segments.push_back({{pt->position.x, pt->position.y}, {pt->position.x, pt->position.y}});
  } else if (auto* t = e.as<TextData>()) {
    // Kept as a quadrilateral rather than its axis-aligned bounds, so rotated text is hit-tested
    // by its true outline.
    auto c = TextCorners(*t);
    out.boxes.push_back({P2{c[0].first, c[0].second}, P2{c[1].first, c[1].second},
                         P2{c[2].first, c[2].second}, P2{c[3].first, c[3].second}});
  } else if (auto* ci = e.as<CircleData>()) {
    out.circles.push_back({{ci->center.x, ci->center.y}, ci->radius});
  } else if (auto* o = e.as<OtherData>()) {
    for (const auto& path : o->paths) {
      for (std::size_t i = 0; i + 1 < path.size(); ++i)
        out.segments.push_back({{path[i].x, path[i].y}, {path[i + 1].x, path[i + 1].y}});
      if (path.size() == 1) out.segments.push_back({{path[0].x, path[0].y}, {path[0].x, path[0].y}});
    }
    for (const TextData& text : o->texts) {
      auto c = TextCorners(text);
      out.boxes.push_back({P2{c[0].first, c[0].second}, P2{c[1].first, c[1].second},
                           P2{c[2].first, c[2].second}, P2{c[3].first, c[3].second}});
    }
  } else if (auto* br = e.as<BlockRefData>()) {
    // An unknown block, a chain already kMaxNesting deep, or a block already open on this path
    // gives the reference no shapes at all.
    const Block* b = db.FindBlock(br->name);
    if (!b || open.size() >= kMaxNesting || std::find(open.begin(), open.end(), b) != open.end())
      return;
    // Children are collected in block coordinates into their own Shapes; nested references inside
    // them have already been placed by the recursive call, so one Transform per level is enough.
    Shapes inner;
    open.push_back(b);
    for (const auto& [id, child] : b->entities) Collect(db, child, open, inner);
    open.pop_back();
    const P2 from{b->origin.x, b->origin.y}, to{br->insertion.x, br->insertion.y};
    auto tf = [&](P2 p) { return Transform(p, from, br->scale, br->rotation, to); };
    for (auto& s : inner.segments) out.segments.push_back({tf(s.a), tf(s.b)});
    // The radius scales by |scale| because a negative scale mirrors the centre through Transform
    // while a radius must stay positive; only a uniform scale exists, so a circle stays a circle.
    for (auto& c : inner.circles) out.circles.push_back({tf(c.c), c.r * std::fabs(br->scale)});
    for (auto& q : inner.boxes) out.boxes.push_back({tf(q[0]), tf(q[1]), tf(q[2]), tf(q[3])});
  }
}

// Boundary counts as inside on all four sides.
bool InRect(P2 p, const Rect& r) {
  return p.x >= r.x0 && p.x <= r.x1 && p.y >= r.y0 && p.y <= r.y1;
}

// t is the projection of p onto ab clamped to [0,1]; a zero-length segment (len2 0) keeps t 0 and
// measures to a.
double SegmentDistance(P2 p, P2 a, P2 b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Point in a convex quadrilateral of either winding (boundary included).
bool InQuad(P2 p, const Quad& q) {
  // The point is inside when no two edges see it on opposite sides; a cross product of zero (on an
  // edge line) sets neither flag.
  bool pos = false, neg = false;
  for (int i = 0; i < 4; ++i) {
    const P2 a = q[i], b = q[(i + 1) % 4];
    const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    if (cross > 0) pos = true;
    if (cross < 0) neg = true;
  }
  return !(pos && neg);
}

// nearest is the distance from the centre to the closest point of the rectangle (0 with the centre
// inside), farthest the distance to its farthest corner; the curve meets the rectangle exactly
// when the radius lies between them. Example: centre (0,0), radius 1, rectangle (2,2)-(3,3):
// nearest about 2.83, so no.
bool CircleTouchesRect(const CircleCurve& c, const Rect& r) {
  const double nx = std::clamp(c.c.x, r.x0, r.x1), ny = std::clamp(c.c.y, r.y0, r.y1);
  const double nearest = std::hypot(c.c.x - nx, c.c.y - ny);
  const double fx = std::max(std::fabs(c.c.x - r.x0), std::fabs(c.c.x - r.x1));
  const double fy = std::max(std::fabs(c.c.y - r.y0), std::fabs(c.c.y - r.y1));
  const double farthest = std::hypot(fx, fy);
  // The curve, not the disc: a rectangle wholly inside the circle misses it.
  return nearest <= c.r && farthest >= c.r;
}

// An edge meeting the rectangle settles it; otherwise the rectangle is wholly inside the quad or
// wholly outside, and one of its corners tells which.
bool QuadTouchesRect(const Quad& q, const Rect& r) {
  for (int i = 0; i < 4; ++i)
    if (SegmentTouchesRect(q[i], q[(i + 1) % 4], r)) return true;
  return InQuad({r.x0, r.y0}, q);
}

}  // namespace

// Gives nullopt for a straight segment (bulge 0), a non-finite bulge or coincident ends, which
// FlattenPolyline then leaves as a chord. The sweep is 4·atan(bulge), signed. Example: a (0,0), b
// (2,0), bulge 1: h 0, centre (1,0), radius 1, start pi, sweep pi, the half circle through (1,-1).
std::optional<ArcGeom> BulgeArc(P2 a, P2 b, double bulge) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double d = std::hypot(dx, dy);
  if (bulge == 0 || !std::isfinite(bulge) || d == 0) return std::nullopt;
  // Centre on the chord's left normal at h = (d/2)(1 - b^2)/(2b) from its midpoint.
  const double h = d / 2 * (1 - bulge * bulge) / (2 * bulge);
  const P2 c{(a.x + b.x) / 2 - dy / d * h, (a.y + b.y) / 2 + dx / d * h};
  const double r = std::hypot(a.x - c.x, a.y - c.y);
  return ArcGeom{c, r, std::atan2(a.y - c.y, a.x - c.x), 4 * std::atan(bulge)};
}

// The sweep is brought into (0, 2pi]: equal angles give a full circle, and an end below the start
// wraps. Example: start 350°, end 10° gives fmod -340°, plus 360° is 20°.
ArcGeom ArcOf(const ArcData& a) {
  constexpr double kTurn = 2 * std::numbers::pi;
  double sweep = std::fmod(a.end_angle - a.start_angle, kTurn);
  if (sweep <= 0) sweep += kTurn;
  return {{a.center.x, a.center.y}, a.radius, a.start_angle, sweep};
}

// One step per 2° (pi/90) of sweep, at least 1 and at most 4096; n steps give n+1 points including
// both ends, and a non-finite sweep gives a single chord. Example: sweep pi gives 90 steps, 91
// points.
std::vector<P2> ArcPoints(const ArcGeom& g) {
  constexpr double kStep = std::numbers::pi / 90;
  const double turns = std::ceil(std::fabs(g.sweep) / kStep);
  const int n = std::isfinite(turns) ? std::clamp(static_cast<int>(turns), 1, 4096) : 1;
  std::vector<P2> out;
  out.reserve(n + 1);
  for (int i = 0; i <= n; ++i) {
    const double t = g.start + g.sweep * i / n;
    out.push_back({g.c.x + g.r * std::cos(t), g.c.y + g.r * std::sin(t)});
  }
  return out;
}

// Every vertex in order, each followed by the interior points of its bulged segment; a closed
// polyline has one more segment, from the last vertex to the first, whose points follow the last
// vertex. The first vertex is not repeated at the end.
std::vector<P2> FlattenPolyline(const PolylineData& p) {
  std::vector<P2> out;
  const auto& v = p.vertices;
  const std::size_t segments = p.closed ? v.size() : (v.empty() ? 0 : v.size() - 1);
  for (std::size_t i = 0; i < v.size(); ++i) {
    const P2 a{v[i].first, v[i].second};
    out.push_back(a);
    if (i >= segments) continue;
    const auto& nb = v[(i + 1) % v.size()];
    if (auto arc = BulgeArc(a, {nb.first, nb.second}, p.Bulge(i))) {
      std::vector<P2> pts = ArcPoints(*arc);
      // Interior points only; the segment's ends are the vertices themselves.
      out.insert(out.end(), pts.begin() + 1, pts.end() - 1);
    }
  }
  return out;
}

Rect Rect::FromCorners(P2 a, P2 b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

Rect Rect::Around(P2 p, double half) { return {p.x - half, p.y - half, p.x + half, p.y + half}; }

// The open list starts empty for each call, so cycle and depth checks count from this entity.
Shapes ShapesOf(const Database& db, const Entity& e) {
  Shapes s;
  std::vector<const Block*> open;
  Collect(db, e, open, s);
  return s;
}

// Liang-Barsky clipping: the segment touches the rectangle when some part
// survives the clip.
bool SegmentTouchesRect(P2 a, P2 b, const Rect& r) {
  // The four p/q pairs stand for the left, right, bottom and top edges; t0 and t1 narrow the part
  // of ab inside, and a p of zero (segment parallel to that edge) fails only when the segment lies
  // outside it. Example: a (-1,0.5), b (2,0.5), rectangle (0,0)-(1,1): t0 1/3, t1 2/3, so it
  // touches.
  double t0 = 0, t1 = 1;
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x - r.x0, r.x1 - a.x, a.y - r.y0, r.y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  return t0 <= t1;
}

// A crossing test: any primitive meeting the rectangle is enough, and circles count by their curve
// only.
bool Crosses(const Shapes& s, const Rect& r) {
  for (const auto& g : s.segments)
    if (SegmentTouchesRect(g.a, g.b, r)) return true;
  for (const auto& c : s.circles)
    if (CircleTouchesRect(c, r)) return true;
  for (const auto& q : s.boxes)
    if (QuadTouchesRect(q, r)) return true;
  return false;
}

// A window test on the bounding box of all primitives; empty Shapes, such as a reference to an
// unknown block, is never inside.
bool Inside(const Shapes& s, const Rect& r) {
  P2 lo, hi;
  return Bounds(s, lo, hi) && InRect(lo, r) && InRect(hi, r);
}

// Distance to the nearest primitive, and to the circle's curve, not its centre; a point inside any
// text box returns 0 at once, and empty Shapes gives infinity.
double DistanceTo(const Shapes& s, P2 p) {
  double best = std::numeric_limits<double>::infinity();
  for (const auto& g : s.segments) best = std::min(best, SegmentDistance(p, g.a, g.b));
  for (const auto& c : s.circles) best = std::min(best, std::fabs(std::hypot(p.x - c.c.x, p.y - c.c.y) - c.r));
  for (const auto& q : s.boxes) {
    if (InQuad(p, q)) return 0;
    for (int i = 0; i < 4; ++i) best = std::min(best, SegmentDistance(p, q[i], q[(i + 1) % 4]));
  }
  return best;
}

// Returns false and leaves lo and hi untouched for empty Shapes; a circle adds its whole bounding
// square, a text box its four corners.
bool Bounds(const Shapes& s, P2& lo, P2& hi) {
  if (s.empty()) return false;
  constexpr double inf = std::numeric_limits<double>::infinity();
  lo = {inf, inf};
  hi = {-inf, -inf};
  auto add = [&](P2 p) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  };
  for (const auto& g : s.segments) {
    add(g.a);
    add(g.b);
  }
  for (const auto& c : s.circles) {
    add({c.c.x - c.r, c.c.y - c.r});
    add({c.c.x + c.r, c.c.y + c.r});
  }
  for (const auto& q : s.boxes)
    for (const auto& p : q) add(p);
  return true;
}

}  // namespace zavin::cad
