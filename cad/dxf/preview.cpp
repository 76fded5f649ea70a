/*
 * Turns the groups of an entity the database does not model into OtherData: point paths and placed
 * texts. Fields looks groups up by code, taking the first match, and Ocs builds the entity's plane
 * from its extrusion (210/220/230, default +Z). Preview then picks a shape by the record's type:
 * planar types are built in object coordinates and mapped to world through Ocs, while LINE,
 * ELLIPSE, SPLINE, LEADER, 3DFACE and 3D polylines are taken as world points. Arcs and ellipses
 * are sampled into kCurveSteps segments; types not listed get no paths.
 */
#include "cad/dxf/preview.h"

#include <cmath>
#include <numbers>

namespace zavin::cad::dxf {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180.0;
// Each sampled curve has kCurveSteps + 1 points, 65, so its last point lies on the end angle.
constexpr int kCurveSteps = 64;

// Real and integer codes are parsed, every other code gives 0; the dereferences hold for groups
// GroupReader handed out, since it checked those values.
double Num(const Group& g) {
  if (TypeOf(g.code) == ValueType::Real) return *ParseReal(g.value);
  if (TypeOf(g.code) == ValueType::Int) return static_cast<double>(*ParseInt(g.value));
  return 0;
}

Point3 Cross(Point3 a, Point3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// A zero vector yields +Z, so a degenerate extrusion falls back to the plain XY plane.
Point3 Unit(Point3 a) {
  const double n = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
  return n > 0 ? Point3{a.x / n, a.y / n, a.z / n} : Point3{0, 0, 1};
}

// The plane of an entity with extrusion `n` (the arbitrary axis rule).
struct Ocs {
  Point3 ax{1, 0, 0}, ay{0, 1, 0}, az{0, 0, 1};
  // When the normal's x and y are both under 1/64 the X axis is world Y cross N, otherwise world Z
  // cross N. For N = (0,0,1) this gives ax (1,0,0) and ay (0,1,0), the identity; for N = (0,0,-1)
  // ax becomes (-1,0,0), mirroring x.
  explicit Ocs(Point3 n) {
    az = Unit(n);
    ax = Unit(std::fabs(az.x) < 1.0 / 64 && std::fabs(az.y) < 1.0 / 64 ? Cross({0, 1, 0}, az)
                                                                      : Cross({0, 0, 1}, az));
    ay = Unit(Cross(az, ax));
  }
  // Sums p.x, p.y and p.z times the three axes, that is, multiplies by the matrix whose columns
  // are ax, ay and az.
  Point3 World(Point3 p) const {
    return {p.x * ax.x + p.y * ay.x + p.z * az.x, p.x * ax.y + p.y * ay.y + p.z * az.y,
            p.x * ax.z + p.y * ay.z + p.z * az.z};
  }
};

// Groups of a record by code, in order; points from their x group on.
struct Fields {
  const std::vector<Group>& g;
  double Get(int code, double fallback = 0) const {
    for (const Group& x : g)
      if (x.code == code) return Num(x);
    return fallback;
  }
  // P(10) reads 10, 20 and 30; each missing coordinate is 0.
  Point3 P(int code) const { return {Get(code), Get(code + 10), Get(code + 20)}; }
  Point3 Extrusion() const { return {Get(210), Get(220), Get(230, 1)}; }
  // Every point of `code` in order (x, y and z groups following it).
  std::vector<Point3> All(int code) const {
    std::vector<Point3> out;
    for (const Group& x : g) {
      if (x.code == code) out.push_back({Num(x), 0, 0});
      else if (x.code == code + 10 && !out.empty()) out.back().y = Num(x);
      else if (x.code == code + 20 && !out.empty()) out.back().z = Num(x);
    }
    return out;
  }
};

// The end angle is moved on by full turns until it passes the start: 350° to 10° becomes 350° to
// 370°, a 20° sweep, and equal angles give a full circle.
std::vector<Point3> ArcPath(Point3 c, double r, double a0, double a1) {
  while (a1 <= a0) a1 += 2 * std::numbers::pi;
  std::vector<Point3> out;
  for (int i = 0; i <= kCurveSteps; ++i) {
    const double a = a0 + (a1 - a0) * i / kCurveSteps;
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a), c.z});
  }
  return out;
}

void AddOcs(OtherData& o, std::vector<Point3> path, const Ocs& ocs) {
  for (Point3& p : path) p = ocs.World(p);
  o.paths.push_back(std::move(path));
}

// MTEXT formatting reduced to its characters: \P breaks, codes like \H2.5;
// and braces dropped.
std::string PlainText(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '{' || s[i] == '}') continue;
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char c = s[i + 1];
      if (c == 'P' || c == 'N') {
        out += ' ';
        ++i;
      } else if (c == '\\' || c == '{' || c == '}') {
        out += c;
        ++i;
      } else if (std::string_view("ACFHQTWfhlLoOkKpSc").find(c) != std::string_view::npos) {
        const std::size_t semi = s.find(';', i);
        i = (c == 'L' || c == 'l' || c == 'O' || c == 'o' || c == 'K' || c == 'k' || semi == std::string::npos)
                ? i + 1
                : semi;
      }
      continue;
    }
    out += s[i];
  }
  return out;
}

// Each path runs from its 92 group to the next 92 or 97, and z is the hatch elevation. Polyline
// paths are closed by repeating their first vertex. For an edge, up to eight real values after its
// 72 are gathered: a line uses start and end x/y, an arc uses centre, radius and start and end
// angles in degrees (end defaults to 360). Edge types other than 1 and 2 add nothing.
void HatchPaths(OtherData& o, const std::vector<Group>& g, const Ocs& ocs, double z) {
  // Boundary paths start at 92; polyline paths (flag 2) list 10/20 vertices,
  // edge paths list edges of type 72: 1 line, 2 arc.
  for (std::size_t i = 0; i < g.size(); ++i) {
    if (g[i].code != 92) continue;
    const int flags = static_cast<int>(Num(g[i]));
    std::vector<Point3> path;
    std::size_t j = i + 1;
    if (flags & 2) {
      for (; j < g.size() && g[j].code != 92 && g[j].code != 97; ++j) {
        if (g[j].code == 10) path.push_back({Num(g[j]), 0, z});
        if (g[j].code == 20 && !path.empty()) path.back().y = Num(g[j]);
      }
      if (!path.empty()) path.push_back(path.front());
      AddOcs(o, std::move(path), ocs);
    } else {
      for (; j < g.size() && g[j].code != 92 && g[j].code != 97; ++j) {
        if (g[j].code != 72) continue;
        const int edge = static_cast<int>(Num(g[j]));
        double v[8] = {};
        int n = 0;
        std::size_t k = j + 1;
        for (; k < g.size() && g[k].code != 72 && g[k].code != 92 && g[k].code != 97 && n < 8; ++k)
          if (TypeOf(g[k].code) == ValueType::Real) v[n++] = Num(g[k]);
        if (edge == 1 && n >= 4) AddOcs(o, {{v[0], v[1], z}, {v[2], v[3], z}}, ocs);
        if (edge == 2 && n >= 4) {
          bool ccw = true;
          for (std::size_t m = j + 1; m < k; ++m)
            if (g[m].code == 73) ccw = Num(g[m]) != 0;
          const double a0 = v[3] * kDegToRad, a1 = (n > 4 ? v[4] : 360) * kDegToRad;
          auto arc = ArcPath({v[0], v[1], z}, v[2], ccw ? a0 : -a1, ccw ? a1 : -a0);
          AddOcs(o, std::move(arc), ocs);
        }
      }
    }
    // The loop resumes at the group that ended this path, so a following 92 starts the next path.
    i = j - 1;
  }
}

// An ellipse or elliptical arc as a polygon in world coordinates.
std::vector<Point3> EllipsePath(const Fields& f) {
  const Point3 c = f.P(10), major = f.P(11);
  const double ratio = f.Get(40, 1);
  double p0 = f.Get(41, 0), p1 = f.Get(42, 2 * std::numbers::pi);
  while (p1 <= p0) p1 += 2 * std::numbers::pi;
  const Point3 minor = Cross(Unit(f.Extrusion()), major);
  std::vector<Point3> path;
  for (int i = 0; i <= kCurveSteps; ++i) {
    const double a = p0 + (p1 - p0) * i / kCurveSteps, ca = std::cos(a), sa = std::sin(a) * ratio;
    path.push_back({c.x + major.x * ca + minor.x * sa, c.y + major.y * ca + minor.y * sa,
                    c.z + major.z * ca + minor.z * sa});
  }
  return path;
}

// The text (group 1) of a record.
std::string TextOf(const std::vector<Group>& record, const Encoding& encoding) {
  for (const Group& g : record)
    if (g.code == 1) return Decode(g.value, encoding);
  return {};
}

}  // namespace

// The text lambda uses height 2.5 when the given height is not positive. The decoded lambda
// concatenates every group of one code in order, so MTEXT's 3 chunks come before its final 1
// group.
OtherData Preview(const RecordGroups& r, const Encoding& encoding) {
  OtherData o;
  o.type = std::string(r.type());
  const Fields f{r.head};
  const Ocs ocs(f.Extrusion());
  auto text = [&](const std::string& s, Point3 at, double height, double rotation) {
    TextData t;
    t.text = s;
    t.insertion = at;
    t.height = height > 0 ? height : 2.5;
    t.rotation = rotation;
    o.texts.push_back(std::move(t));
  };
  auto decoded = [&](int code) {
    std::string s;
    for (const Group& g : r.head)
      if (g.code == code) s += Decode(g.value, encoding);
    return s;
  };
  const std::string& t = o.type;
  if (t == "LINE" || t == "XLINE" || t == "RAY") {
    // XLINE and RAY are drawn from the base point 10 to the base plus the direction 11, with z set
    // to 0.
    o.paths.push_back({f.P(10), t == "LINE" ? f.P(11) : Point3{f.Get(10) + f.Get(11), f.Get(20) + f.Get(21), 0}});
  } else if (t == "CIRCLE" || t == "ARC") {
    const bool circle = t == "CIRCLE";
    AddOcs(o, ArcPath(f.P(10), f.Get(40), circle ? 0 : f.Get(50) * kDegToRad,
                      circle ? 2 * std::numbers::pi : f.Get(51) * kDegToRad),
           ocs);
  } else if (t == "ELLIPSE") {
    o.paths.push_back(EllipsePath(f));
  } else if (t == "LWPOLYLINE") {
    // All vertices take the elevation 38 and are joined straight, and flag bit 1 closes the
    // outline by repeating the first vertex.
    std::vector<Point3> path = f.All(10);
    for (Point3& p : path) p.z = f.Get(38);
    if ((static_cast<int>(f.Get(70)) & 1) && !path.empty()) path.push_back(path.front());
    AddOcs(o, std::move(path), ocs);
  } else if (t == "POLYLINE") {
    std::vector<Point3> path;
    for (const auto& child : r.children)
      if (Trim(child[0].value) == "VERTEX" && !(static_cast<int>(Fields{child}.Get(70)) & 16)) path.push_back(Fields{child}.P(10));
    if ((static_cast<int>(f.Get(70)) & 1) && !path.empty()) path.push_back(path.front());
    // Polyline flag bits 8, 16 or 64 mean the vertices are world points, so those paths skip the
    // Ocs mapping.
    const bool three_d = static_cast<int>(f.Get(70)) & (8 | 16 | 64);
    if (three_d) o.paths.push_back(std::move(path));
    else AddOcs(o, std::move(path), ocs);
  } else if (t == "SPLINE") {
    // Fit points are used when there are at least two; otherwise the control points are used.
    std::vector<Point3> fit = f.All(11);
    o.paths.push_back(fit.size() >= 2 ? std::move(fit) : f.All(10));
  } else if (t == "SOLID" || t == "TRACE" || t == "3DFACE") {
    // Corners are taken in the order 1, 2, 4, 3 because SOLID and TRACE store the last two
    // crosswise; 3DFACE swaps them back to 1, 2, 3, 4.
    std::vector<Point3> q = {f.P(10), f.P(11), f.P(13), f.P(12)};
    if (t == "3DFACE") std::swap(q[2], q[3]);
    q.push_back(q.front());
    if (t == "3DFACE") o.paths.push_back(std::move(q));
    else AddOcs(o, std::move(q), ocs);
  } else if (t == "HATCH") {
    HatchPaths(o, r.head, ocs, f.Get(30));
  } else if (t == "MTEXT") {
    const Point3 dir = f.P(11);
    // A direction of (0,1) gives π/2; a zero direction falls back to the 50 angle in degrees.
    const double rotation = dir.x != 0 || dir.y != 0 ? std::atan2(dir.y, dir.x) : f.Get(50) * kDegToRad;
    text(PlainText(decoded(3) + decoded(1)), f.P(10), f.Get(40), rotation);
  } else if (t == "TEXT" || t == "ATTRIB" || t == "ATTDEF") {
    text(decoded(1), ocs.World(f.P(10)), f.Get(40), f.Get(50) * kDegToRad);
  } else if (t == "DIMENSION") {
    const Point3 d = f.P(10), p13 = f.P(13), p14 = f.P(14);
    // The 13-14 segment is drawn only when one of those points is non-zero; the definition point
    // 10 is always added as a single-point path.
    if (p13.x != 0 || p13.y != 0 || p14.x != 0 || p14.y != 0) o.paths.push_back({p13, p14});
    o.paths.push_back({d});
    const std::string s = PlainText(decoded(1));
    // Empty text and "<>" draw no text.
    if (!s.empty() && s != "<>") text(s, ocs.World(f.P(11)), 2.5, f.Get(53) * kDegToRad);
  } else if (t == "INSERT") {
    const Point3 at = ocs.World(f.P(10));
    // The cross's half-arm is the larger absolute scale: scales 2 and -3 give arms of 3 each way.
    const double h = std::max(std::fabs(f.Get(41, 1)), std::fabs(f.Get(42, 1)));
    o.paths.push_back({{at.x - h, at.y, at.z}, {at.x + h, at.y, at.z}});
    o.paths.push_back({{at.x, at.y - h, at.z}, {at.x, at.y + h, at.z}});
    for (const auto& child : r.children)
      if (Trim(child[0].value) == "ATTRIB") {
        const Fields a{child};
        // Each attribute is mapped through its own extrusion, not the insert's.
        text(TextOf(child, encoding), Ocs(a.Extrusion()).World(a.P(10)), a.Get(40), a.Get(50) * kDegToRad);
      }
  } else if (t == "LEADER") {
    o.paths.push_back(f.All(10));
  } else if (t == "IMAGE" || t == "WIPEOUT") {
    const Point3 p = f.P(10), u = f.P(11), v = f.P(12);
    const double w = f.Get(13, 1), h = f.Get(23, 1);
    const Point3 a{p.x + u.x * w, p.y + u.y * w, p.z}, c{p.x + v.x * h, p.y + v.y * h, p.z};
    // Corners are p, p + u·w, p + u·w + v·h and p + v·h, closed back to p; for example u =
    // (0.01,0,0) with width 100 gives an edge 1 long, and every corner keeps p's z.
    o.paths.push_back({p, a, {a.x + v.x * h, a.y + v.y * h, p.z}, c, p});
  }
  return o;
}

}  // namespace zavin::cad::dxf
