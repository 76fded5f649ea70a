/*
 * Turns one entity record's groups into database form. BuildEntity first asks Modelled whether the
 * kind and its placement fit the database; if not, only the layer and paper-space flag are scanned
 * and the shape becomes a Preview outline with no extended data. Otherwise Scan gathers the plain
 * groups into a Scanned, with an XdataBuilder assembling the 1000-range groups, and CheckCounts
 * compares declared vertex counts with the vertices read. MakeData then converts to the kind's
 * data, turning degrees into radians and taking a leader's arrow size from its style override or
 * the header, and Mirror maps records with a negative extrusion z into world coordinates.
 */
#include "cad/dxf/entity_builder.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <optional>

#include "cad/dxf/preview.h"
#include "platform/automation.h"
#include "platform/variant.h"

// GCC 12 at -O2 takes the strings of the Variant temporaries below for
// uninitialized (a known false positive of std::variant moves).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace zavin::cad::dxf {

namespace {

using platform::Variant;
using platform::VarKind;

// Degrees in the file to radians in the database, e.g. 90 * pi / 180 = pi / 2.
constexpr double kDegToRad = std::numbers::pi / 180.0;

// 2D polylines are modelled; 3D polylines, meshes and polyface meshes are not.
constexpr int kPolyline3dFlags = 8 | 16 | 64;
// A vertex that only steers a spline fit and is not on the drawn path.
constexpr int kSplineFrameVertex = 16;

// The group's text must already parse as a real, since the optional is dereferenced as it is.
double Real(const Group& g) { return *ParseReal(g.value); }
// Integer-typed codes parse as integers; any other code goes through Real and is truncated toward
// zero, so "3.9" gives 3.
long long Int(const Group& g) {
  return TypeOf(g.code) == ValueType::Int ? *ParseInt(g.value) : static_cast<long long>(Real(g));
}
// A value outside the 16-bit range becomes 0 rather than being clamped, e.g. 40000 gives 0.
int Small(long long v) { return v >= -32768 && v <= 32767 ? static_cast<int>(v) : 0; }

// The extended data of one entity, assembled from its 1001..1071 groups.
class XdataBuilder {
 public:
  // Keeps a reference to the encoding, which must outlive the builder.
  explicit XdataBuilder(const Encoding& enc) : enc_(enc) {}
  // Returns an error text, empty when the group fits.
  std::string Add(const Group& g) {
    const int code = g.code;
    // A 1001 opens a new application's run, and every later group belongs to it until the next
    // 1001.
    if (code == 1001) {
      items_.push_back({1001, Variant(Decode(g.value, enc_))});
      return {};
    }
    // Any other group is an error until some 1001 has been seen.
    if (items_.empty()) return "extended data before its application name (1001)";
    if (code >= 1010 && code <= 1013) {
      // A point starts as (x, 0, 0); the matching 1020s and 1030s groups fill in y and z
      // afterwards.
      items_.push_back({static_cast<std::int16_t>(code), platform::MakePointArray(Real(g), 0, 0)});
      return {};
    }
    if ((code >= 1020 && code <= 1023) || (code >= 1030 && code <= 1033)) {
      // Maps y and z codes to their x code: 1021 gives 1011, and 1031 gives 1011.
      const int base = code >= 1030 ? code - 20 : code - 10;
      auto& last = items_.back();
      // The coordinate must follow its own point directly, so the last item must carry that x
      // code.
      if (last.code != base) return "point coordinate " + std::to_string(code) + " without its 1010 group";
      // Index 1 takes y and index 2 takes z.
      last.value.array().items[code >= 1030 ? 2 : 1] = Variant(Real(g));
      return {};
    }
    if (code >= 1040 && code <= 1042) {
      items_.push_back({static_cast<std::int16_t>(code), Variant(Real(g))});
      return {};
    }
    if (code == 1070) {
      const long long v = Int(g);
      if (v < -32768 || v > 32767) return "1070 value out of range";
      items_.push_back({1070, Variant(static_cast<std::int16_t>(v))});
      return {};
    }
    if (code == 1071) {
      const long long v = Int(g);
      if (v < INT32_MIN || v > UINT32_MAX) return "1071 value out of range";
      // Both signed and unsigned 32-bit values are accepted; values above INT32_MAX wrap through
      // uint32, so 4294967295 is stored as -1.
      items_.push_back({1071, Variant(static_cast<std::int32_t>(static_cast<std::uint32_t>(v)))});
      return {};
    }
    if (code == 1004) {
      const std::string_view raw = g.value;
      if (raw.size() % 2) return "1004 binary data of odd length";
      std::vector<Variant> bytes;
      for (std::size_t i = 0; i < raw.size(); i += 2) {
        int b = 0;
        // Each pair of characters is one base-16 byte, e.g. "1F" gives 31; a pair that does not
        // use both characters, such as "1G", is rejected.
        auto [p, ec] = std::from_chars(raw.data() + i, raw.data() + i + 2, b, 16);
        if (ec != std::errc() || p != raw.data() + i + 2) return "1004 binary data is not hex";
        bytes.emplace_back(static_cast<std::int32_t>(b));
      }
      items_.push_back({1004, Variant(platform::MakeArray(VarKind::Variant, std::move(bytes)))});
      return {};
    }
    // The remaining text codes (1000, 1002, 1003, 1005 and so on) are decoded from the file's code
    // page.
    if (code >= 1000 && code <= 1009) {
      items_.push_back({static_cast<std::int16_t>(code), Variant(Decode(g.value, enc_))});
      return {};
    }
    // Codes such as 1050 or 1080 end up here.
    return "unsupported extended-data group code " + std::to_string(code);
  }
  // Hands over the items and leaves the builder empty.
  std::vector<XdataItem> Take() { return std::exchange(items_, {}); }

 private:
  const Encoding& enc_;
  std::vector<XdataItem> items_;
};

// The plain groups of one record, by code; vertices of lightweight polylines
// and leaders in order.
struct Scanned {
  // An empty layer read from the file is turned back into "0" after the scan.
  std::string type, layer = "0", text, name;
  bool paper = false;
  // The extrusion defaults to +Z when the record has no 210/220/230 groups.
  Point3 p10, p11, extrusion{0, 0, 1};
  bool has_p11 = false, has_42 = false;
  // r41 and r42 default to 1; has_42 tells a bulge actually read from one defaulted.
  double r40 = 0, r41 = 1, r42 = 1, a50 = 0, a51 = 0, elevation = 0;
  // arrow defaults to 1 (a leader with an arrowhead); INSERT rows and columns default to 1.
  int flags = 0, h72 = 0, v73 = 0, arrow = 1, m71 = 0, rows = 1, cols = 1;
  // -1 means the record has no count group.
  long long count = -1;
  // The line after the count group's own, used when reporting a count that disagrees.
  int count_line = 0;
  // points and bulges stay parallel: each vertex 10 group pushes one of each.
  std::vector<Point3> points;
  std::vector<double> bulges;
  std::vector<XdataItem> xdata;
};

// With `with_xdata` false the 1000-range groups are skipped unchecked, as for unmodelled records
// and VERTEX children.
Scanned Scan(const std::vector<Group>& groups, const BuildContext& ctx, bool with_xdata) {
  Scanned s;
  s.type = std::string(Trim(groups[0].value));
  // For these two kinds repeated 10/20/30 groups build the vertex list instead of setting p10.
  const bool vertices = s.type == "LWPOLYLINE" || s.type == "LEADER";
  XdataBuilder xdata(ctx.encoding);
  for (std::size_t i = 1; i < groups.size(); ++i) {
    const Group& g = groups[i];
    const int c = g.code;
    if (c >= 1000) {
      if (!with_xdata) continue;
      const std::string error = xdata.Add(g);
      // Out-of-order or malformed extended data is reported at the group's own line.
      if (!error.empty()) ctx.reader.Fail(g.line, error);
      continue;
    }
    if (c == 102) {  // {ACAD_REACTORS ... }: another application's groups, kept raw
      while (i + 1 < groups.size() && !(groups[i + 1].code == 102 && Trim(groups[i + 1].value) == "}")) ++i;
      ++i;
      continue;
    }
    if (c == 8) s.layer = Decode(Trim(g.value), ctx.encoding);
    else if (c == 1) s.text = Decode(Trim(g.value), ctx.encoding);  // as read before: no edge blanks
    else if (c == 2) s.name = Decode(Trim(g.value), ctx.encoding);
    else if (TypeOf(c) == ValueType::Text) continue;
    else if ((c == 90 && s.type == "LWPOLYLINE") || (c == 76 && s.type == "LEADER")) {
      // The last count group seen wins.
      s.count = Int(g);
      s.count_line = g.line + 1;
    } else if (c == 10 && vertices) {
      // A new vertex starts with bulge 0, so a 20, 30 or 42 before any 10 is ignored.
      s.points.push_back({Real(g), 0, 0});
      s.bulges.push_back(0);
    } else if (c == 20 && vertices && !s.points.empty()) {
      s.points.back().y = Real(g);
    } else if (c == 30 && vertices && !s.points.empty()) {
      s.points.back().z = Real(g);
    } else if (c == 42 && vertices && !s.bulges.empty()) {
      s.bulges.back() = Real(g);
    } else if (c == 38 && s.type == "LWPOLYLINE") {
      // Only a lightweight polyline takes its elevation from 38.
      s.elevation = Real(g);
    } else if (c == 10) s.p10.x = Real(g);
    else if (c == 20) s.p10.y = Real(g);
    else if (c == 30) s.p10.z = Real(g);
    else if (c == 11 || c == 21 || c == 31) {
      (c == 11 ? s.p11.x : c == 21 ? s.p11.y : s.p11.z) = Real(g);
      // Any one of 11, 21 or 31 marks the second point as present.
      s.has_p11 = true;
    } else if (c == 40) s.r40 = Real(g);
    else if (c == 41) s.r41 = Real(g);
    else if (c == 42) {
      s.r42 = Real(g);
      // Lets a VERTEX tell a bulge of 1 read from the default of 1.
      s.has_42 = true;
    } else if (c == 50) s.a50 = Real(g);
    else if (c == 51) s.a51 = Real(g);
    else if (c == 67) s.paper = Int(g) != 0;
    else if (c == 70 && s.type == "INSERT") s.cols = Small(Int(g));
    else if (c == 71 && s.type == "INSERT") s.rows = Small(Int(g));
    else if (c == 70) s.flags = Small(Int(g));
    else if (c == 71 && s.type == "LEADER") s.arrow = Small(Int(g));
    else if (c == 71) s.m71 = Small(Int(g));
    else if (c == 72) s.h72 = Small(Int(g));
    else if (c == 73) s.v73 = Small(Int(g));
    else if (c == 210) s.extrusion.x = Real(g);
    else if (c == 220) s.extrusion.y = Real(g);
    else if (c == 230) s.extrusion.z = Real(g);
  }
  // A layer group holding only blanks trims to empty and is read as layer "0".
  if (s.layer.empty()) s.layer = "0";
  s.xdata = xdata.Take();
  return s;
}

// Exactly along +Z, e.g. (0, 0, 2) but not (0, 0, -1).
bool Upright(const Point3& e) { return e.x == 0 && e.y == 0 && e.z > 0; }
// Along either Z direction, so the mirrored plane passes and Mirror brings it into world
// coordinates.
bool Flat(const Point3& e) { return e.x == 0 && e.y == 0 && e.z != 0; }

// A leader keeps its own arrow size as a dimension-style override:
// "ACAD" {1000 DSTYLE, 1002 {, 1070 41, 1040 DIMASZ, 1070 40, 1040 DIMSCALE, 1002 }}.
constexpr std::int16_t kDimAsz = 41;
// These are the variable numbers the 1070 groups carry before each 1040 value of the override.
constexpr std::int16_t kDimScale = 40;

// Array values never match.
bool IsText(const XdataItem& it, std::int16_t code, std::string_view text) {
  return it.code == code && !it.value.is_array() && it.value.ToText() == text;
}

// Each stays empty when the override did not name that variable.
struct StyleOverride {
  std::optional<double> size, scale;
};

// Reads the first DSTYLE override of the "ACAD" group. An override holding
// nothing but DIMASZ and DIMSCALE is removed, and the group with it when that
// leaves it empty; any other is left in place.
std::optional<StyleOverride> TakeStyleOverride(std::vector<XdataItem>& x) {
  // Only the first "ACAD" application run is looked at.
  auto app = std::find_if(x.begin(), x.end(), [](const XdataItem& it) { return IsText(it, 1001, "ACAD"); });
  if (app == x.end()) return std::nullopt;
  // The run ends at the next 1001 or at the end of the list.
  const auto group_end = std::find_if(app + 1, x.end(), [](const XdataItem& it) { return it.code == 1001; });
  auto start = app + 1;
  // Looks for 1000 "DSTYLE" followed directly by 1002 "{".
  while (start != group_end && !(IsText(*start, 1000, "DSTYLE") && start + 1 != group_end &&
                                 IsText(*(start + 1), 1002, "{")))
    ++start;
  if (start == group_end) return std::nullopt;
  StyleOverride o;
  bool only_ours = true;
  auto it = start + 2;
  for (; it != group_end && !IsText(*it, 1002, "}"); it += 2) {
    // Every entry must be a 1070 variable followed by its value; otherwise `x` is left untouched
    // and no override is returned.
    if (it->code != 1070 || it + 1 == group_end) return std::nullopt;
    const auto& value = *(it + 1);
    const std::int32_t var = it->value.ToInt32();
    // Only 1040 values count as ours; 1070 41 followed by a 1070 value makes the override foreign,
    // and it stays in place.
    if (var == kDimAsz && value.code == 1040) o.size = value.value.ToDouble();
    else if (var == kDimScale && value.code == 1040) o.scale = value.value.ToDouble();
    else only_ours = false;
  }
  if (it == group_end) return std::nullopt;  // no closing brace: not an override
  if (only_ours) {
    // When the override fills the whole run, e.g. ACAD, DSTYLE, {, 1070 41, 1040 0.18, }, the 1001
    // goes too; otherwise only DSTYLE through "}" is erased.
    const bool whole_group = start == app + 1 && it + 1 == group_end;
    x.erase(whole_group ? app : start, it + 1);
  }
  return o;
}

// Host alignment code <-> DXF horizontal (72) and vertical (73) justification.
struct Justify {
  int h, v;
};
// The index is the host alignment code, e.g. code 7 is horizontal 1, vertical 3.
constexpr Justify kJustify[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {0, 3}, {1, 3},
                                {2, 3}, {0, 2}, {1, 2}, {2, 2}, {0, 1}, {1, 1}, {2, 1}};
// The first index with the pair wins; a pair not in the table gives kAlignLeft.
int AlignmentOf(int h, int v) {
  for (int i = 0; i < 15; ++i)
    if (kJustify[i].h == h && kJustify[i].v == v) return i;
  return kAlignLeft;
}

// Turns an entity drawn in the mirrored plane (extrusion 0,0,-1) into world
// coordinates: x and z change sign and arcs run the other way.
void Mirror(EntityData& data) {
  // Negating x and z is a half turn about the y axis.
  auto flip = [](Point3& p) { p = {-p.x, p.y, -p.z}; };
  if (auto* c = std::get_if<CircleData>(&data)) flip(c->center);
  if (auto* a = std::get_if<ArcData>(&data)) {
    flip(a->center);
    const double start = a->start_angle;
    // Angles reflect across the y axis, e.g. 0..pi/2 becomes pi/2..pi.
    a->start_angle = std::numbers::pi - a->end_angle;
    a->end_angle = std::numbers::pi - start;
  }
  if (auto* p = std::get_if<PolylineData>(&data)) {
    for (auto& v : p->vertices) v.first = -v.first;
    // Bulges change sign so each segment still bends toward the same side once x is reversed.
    for (double& b : p->bulges) b = -b;
    p->elevation = -p->elevation;
  }
}

// Every mismatch is reported through ctx.reader, as BuildEntity's header describes.
void CheckCounts(const Scanned& s, const RecordGroups& r, const BuildContext& ctx) {
  const auto n = static_cast<long long>(s.points.size());
  // A lightweight polyline may lack its count only when it has no vertices; a mismatch is reported
  // at the count's line, else at the record's first line.
  if (s.type == "LWPOLYLINE" && s.count != n && !(s.count < 0 && n == 0))
    ctx.reader.Fail(s.count_line > 0 ? s.count_line : r.head[0].line,
                    "LWPOLYLINE has " + std::to_string(n) + " vertices but its count (90) is " +
                        std::to_string(s.count));
  // A leader's count is checked only when one was given.
  if (s.type == "LEADER" && s.count >= 0 && s.count != n)
    ctx.reader.Fail(s.count_line, "LEADER has " + std::to_string(n) +
                                      " vertices but its count (76) is " + std::to_string(s.count));
}

EntityData MakeData(Scanned& s, const RecordGroups& r, const BuildContext& ctx) {
  if (s.type == "LINE") return LineData{s.p10, s.p11};
  if (s.type == "CIRCLE") return CircleData{s.p10, s.r40};
  if (s.type == "POINT") return PointData{s.p10};
  if (s.type == "ARC") return ArcData{s.p10, s.r40, s.a50 * kDegToRad, s.a51 * kDegToRad};
  // 41 serves as the single scale; Modelled admits an INSERT only when 41 equals 42.
  if (s.type == "INSERT") return BlockRefData{s.name, s.p10, s.r41, s.a50 * kDegToRad};
  if (s.type == "TEXT") {
    TextData t;
    t.text = std::move(s.text);
    t.insertion = s.p10;
    t.alignment = AlignmentOf(s.h72, s.v73);
    // Without its second point a justified text hangs on its first.
    t.alignment_point = s.has_p11 ? s.p11 : t.alignment == kAlignLeft ? Point3{} : s.p10;
    t.height = s.r40;
    t.rotation = s.a50 * kDegToRad;
    return t;
  }
  if (s.type == "LEADER") {
    LeaderData l;
    l.vertices = s.points;
    // Arrow flag 0 means no arrowhead.
    if (s.arrow == 0) l.arrow_block = "_NONE";
    // Header values apply unless the override gives its own.
    double size = ctx.dimasz, scale = ctx.dimscale;
    if (const auto o = TakeStyleOverride(s.xdata)) {
      if (o->size) size = *o->size;
      if (o->scale) scale = *o->scale;
    }
    // A scale of zero or less counts as 1, e.g. size 0.18 with scale 2 gives 0.36.
    l.arrow_size = size * (scale > 0 ? scale : 1.0);
    return l;
  }
  PolylineData p;
  // An old-style POLYLINE carries its vertices in VERTEX child records.
  p.two_d = s.type == "POLYLINE";
  p.closed = (s.flags & 1) != 0;
  if (p.two_d) {
    // The head's 10 group carries only the elevation, in its z.
    p.elevation = s.p10.z;
    for (const auto& child : r.children) {
      // SEQEND and any other non-VERTEX child are skipped.
      if (Trim(child[0].value) != "VERTEX") continue;
      const Scanned v = Scan(child, ctx, false);
      // Spline frame vertices are not on the drawn path and are left out.
      if (v.flags & kSplineFrameVertex) continue;
      p.vertices.emplace_back(v.p10.x, v.p10.y);
      p.bulges.push_back(v.has_42 ? v.r42 : 0.0);
    }
  } else {
    p.elevation = s.elevation;
    for (const Point3& v : s.points) p.vertices.emplace_back(v.x, v.y);
    p.bulges = s.bulges;
  }
  // All-zero bulges are stored as an empty list.
  if (!p.HasBulges()) p.bulges.clear();
  return p;
}

}  // namespace

// Only head groups before the first extended-data group are looked at for placement.
bool Modelled(const RecordGroups& r) {
  const std::string_view type = r.type();
  if (type != "LINE" && type != "CIRCLE" && type != "ARC" && type != "TEXT" && type != "INSERT" &&
      type != "LEADER" && type != "LWPOLYLINE" && type != "POLYLINE" && type != "POINT")
    return false;
  Point3 ext{0, 0, 1};
  int flags = 0, n10 = 0;
  double x = 1, y = 1;
  int cols = 1, rows = 1, mirror = 0;
  bool named = false;
  for (const Group& g : r.head) {
    if (g.code >= 1000) break;
    if (g.code == 210) ext.x = Real(g);
    if (g.code == 220) ext.y = Real(g);
    if (g.code == 230) ext.z = Real(g);
    if (g.code == 70) flags = Small(Int(g));
    if (g.code == 10) ++n10;
    if (g.code == 41) x = Real(g);
    if (g.code == 42) y = Real(g);
    if (g.code == 70 && type == "INSERT") cols = Small(Int(g));
    if (g.code == 71 && type == "INSERT") rows = Small(Int(g));
    if (g.code == 71 && type == "TEXT") mirror = Small(Int(g));
    if (g.code == 2) named = !Trim(g.value).empty();
  }
  // Lines and points are kept whatever their extrusion.
  if (type == "LINE" || type == "POINT") return true;  // world coordinates in any plane
  // A leader needs at least two vertices.
  if (type == "LEADER") return n10 >= 2;
  if (type == "TEXT") return Upright(ext) && mirror == 0;
  if (type == "INSERT") {
    bool attributes = false;
    for (const Group& g : r.head)
      if (g.code == 66) attributes = Int(g) != 0;
    // An INSERT must be upright, name a block, scale equally in x and y, form no array and carry
    // no attributes (66).
    return Upright(ext) && named && x == y && cols <= 1 && rows <= 1 && !attributes;
  }
  // 3D polylines, meshes and polyface meshes stay unmodelled.
  if (type == "POLYLINE" && (flags & kPolyline3dFlags)) return false;
  return Flat(ext);
}

Built BuildEntity(const RecordGroups& r, const BuildContext& ctx) {
  Built b;
  // An unmodelled record keeps its layer and paper-space flag; its shape comes from Preview and
  // its extended data is not collected.
  if (!Modelled(r)) {
    Scanned s = Scan(r.head, ctx, false);
    b.layer = s.layer;
    b.paper = s.paper;
    b.data = Preview(r, ctx.encoding);
    return b;
  }
  Scanned s = Scan(r.head, ctx, true);
  // Counts are checked before the data is built from the vertices.
  CheckCounts(s, r, ctx);
  b.data = MakeData(s, r, ctx);
  // Only circles, arcs and polylines change; other kinds pass through as they are.
  if (s.extrusion.z < 0) Mirror(b.data);
  b.layer = std::move(s.layer);
  b.xdata = std::move(s.xdata);
  b.paper = s.paper;
  return b;
}

}  // namespace zavin::cad::dxf
