/*
 * Writes database entities as DXF groups. Modelled yields the groups the database interprets for
 * an entity; WriteNew writes them under a fresh handle, and WriteChanged merges them into the
 * record as read, putting fresh values in place of read ones and copying every other group
 * untouched. Fingerprint is a 64-bit hash of those same groups plus the vertices. Polylines and
 * leaders in releases before modern, and 2D polylines in any release, are written as POLYLINE with
 * VERTEX and SEQEND records from WriteVertices, each taking the next handle from the shared
 * Handles counter.
 */
#include "cad/dxf/entity_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <map>
#include <numbers>
#include <set>

#include "cad/dxf/code_page.h"
#include "platform/automation.h"
#include "platform/variant.h"

namespace zavin::cad::dxf {

namespace {

using platform::Variant;

// Radians in the database to degrees in the file, e.g. pi / 2 gives 90.
constexpr double kRadToDeg = 180.0 / std::numbers::pi;

// A code with its value text, already encoded for the file.
struct G {
  int code;
  std::string value;
};
using Groups = std::vector<G>;

struct Justify {
  int h, v;
};
// The same table the reader uses: the index is the host alignment code.
constexpr Justify kJustify[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {0, 3}, {1, 3},
                                {2, 3}, {0, 2}, {1, 2}, {2, 2}, {0, 1}, {1, 1}, {2, 1}};

// Variable numbers carried by the 1070 groups of a DSTYLE override.
constexpr std::int16_t kDimAsz = 41;
constexpr std::int16_t kDimScale = 40;

// A newline inside a value would break the line pairing of code and value, so both line ends
// become spaces.
std::string OneLine(std::string s) {
  std::replace(s.begin(), s.end(), '\n', ' ');
  std::replace(s.begin(), s.end(), '\r', ' ');
  return s;
}

// Point writes code, code + 10 and code + 20, e.g. 10, 20 and 30.
struct Out {
  Groups g;
  const Encoding& enc;
  void Text(int code, const std::string& s) { g.push_back({code, Encode(OneLine(s), enc)}); }
  // Written as it is: no code-page encoding or line-end replacement.
  void Word(int code, std::string_view s) { g.push_back({code, std::string(s)}); }
  void Real(int code, double v) { g.push_back({code, RealText(v)}); }
  void Int(int code, long long v) { g.push_back({code, std::to_string(v)}); }
  void Point(int code, const Point3& p) {
    Real(code, p.x);
    Real(code + 10, p.y);
    Real(code + 20, p.z);
  }
};

bool IsText(const XdataItem& it, std::int16_t code, std::string_view text) {
  return it.code == code && !it.value.is_array() && it.value.ToText() == text;
}

// `x` with a DSTYLE override of DIMASZ = `size` and DIMSCALE = 1 at the start
// of its "ACAD" group, which is added when missing.
std::vector<XdataItem> WithStyleOverride(const std::vector<XdataItem>& x, double size) {
  const std::vector<XdataItem> style = {
      {1000, Variant("DSTYLE")}, {1002, Variant("{")},        {1070, Variant(kDimAsz)},
      {1040, Variant(size)},     {1070, Variant(kDimScale)}, {1040, Variant(1.0)},
      {1002, Variant("}")}};
  // Works on a copy, so the entity's own extended data is unchanged.
  std::vector<XdataItem> out = x;
  auto app = std::find_if(out.begin(), out.end(), [](const XdataItem& it) { return IsText(it, 1001, "ACAD"); });
  if (app == out.end()) {
    // Without an "ACAD" run one is added at the front.
    out.insert(out.begin(), {1001, Variant("ACAD")});
    app = out.begin();
  }
  // The override goes directly after the first "ACAD" 1001, ahead of any other ACAD data.
  out.insert(app + 1, style.begin(), style.end());
  return out;
}

void Xdata(Out& o, const std::vector<XdataItem>& items) {
  for (const auto& it : items) {
    const int code = it.code;
    if (code >= 1010 && code <= 1013 && it.value.is_array()) {
      const auto& p = it.value.array().items;
      // A point becomes three groups, e.g. 1011, 1021, 1031; a short array is padded with 0.
      for (int i = 0; i < 3; ++i) o.Real(code + 10 * i, i < static_cast<int>(p.size()) ? p[i].ToDouble() : 0.0);
    } else if (code >= 1040 && code <= 1042) {
      o.Real(code, it.value.ToDouble());
    } else if (code == 1070 || code == 1071) {
      o.Int(code, it.value.ToInt32());
    } else if (code == 1004 && it.value.is_array()) {
      std::string hex;
      char b[3];
      for (const auto& x : it.value.array().items) {
        // Each byte is masked to 0..255 and written as two uppercase hex digits.
        std::snprintf(b, sizeof b, "%02X", static_cast<unsigned>(x.ToInt32() & 0xFF));
        hex += b;
      }
      o.Word(code, hex);
    } else {
      // 1001 and every other text code are encoded and flattened onto one line.
      o.Text(code, it.value.ToText());
    }
  }
}

bool NoArrow(const std::string& block) {
  // The comparison ignores ASCII case, so "none" also means no arrowhead.
  const std::string b = platform::UpperAscii(block);
  return b == "_NONE" || b == "NONE" || b == ".";
}

// The DXF type an entity is written as in `image`'s release.
std::string TypeOf(const Entity& e, bool modern) {
  // Before modern releases polylines and leaders are both written as POLYLINE.
  if (!modern && (e.kind() == EntityKind::Polyline || e.kind() == EntityKind::Leader)) return "POLYLINE";
  return DxfName(e);
}

// The groups the database interprets, in the order they are written: the
// layer, the kind's own groups (with subclass markers in modern releases),
// then the extended data. VERTEX records of 2D polylines are left to the
// caller.
Groups Modelled(const Entity& e, const Encoding& enc, bool modern) {
  Out o{{}, enc};
  o.Text(8, e.layer);
  // Subclass markers appear only in modern releases.
  auto sub = [&](const char* name) {
    if (modern) o.Word(100, name);
  };
  // A copy, so a leader can gain its override without touching the entity.
  std::vector<XdataItem> xdata = e.xdata;
  std::visit(
      [&](const auto& d) {
        using T = std::decay_t<decltype(d)>;
        if constexpr (std::is_same_v<T, LineData>) {
          sub("AcDbLine");
          o.Point(10, d.start);
          o.Point(11, d.end);
        } else if constexpr (std::is_same_v<T, CircleData>) {
          sub("AcDbCircle");
          o.Point(10, d.center);
          o.Real(40, d.radius);
        } else if constexpr (std::is_same_v<T, PointData>) {
          sub("AcDbPoint");
          o.Point(10, d.position);
        } else if constexpr (std::is_same_v<T, ArcData>) {
          sub("AcDbCircle");
          o.Point(10, d.center);
          o.Real(40, d.radius);
          sub("AcDbArc");
          o.Real(50, d.start_angle * kRadToDeg);
          o.Real(51, d.end_angle * kRadToDeg);
        } else if constexpr (std::is_same_v<T, TextData>) {
          // Clamped to 0..14 so an out-of-range code cannot index past the table.
          const Justify j = kJustify[std::clamp(d.alignment, 0, 14)];
          sub("AcDbText");
          o.Point(10, d.insertion);
          o.Real(40, d.height);
          o.Text(1, d.text);
          // Values at their defaults (rotation 0, justification 0) are left out.
          if (d.rotation != 0) o.Real(50, d.rotation * kRadToDeg);
          if (j.h != 0) o.Int(72, j.h);
          // The second point is written only for justified text.
          if (d.alignment != kAlignLeft) o.Point(11, d.alignment_point);
          // The vertical justification comes after a second AcDbText marker.
          sub("AcDbText");
          if (j.v != 0) o.Int(73, j.v);
        } else if constexpr (std::is_same_v<T, BlockRefData>) {
          sub("AcDbBlockReference");
          o.Text(2, d.name);
          o.Point(10, d.insertion);
          // Scale 1 is left out; any other is written to 41, 42 and 43 alike.
          if (d.scale != 1) {
            o.Real(41, d.scale);
            o.Real(42, d.scale);
            o.Real(43, d.scale);
          }
          if (d.rotation != 0) o.Real(50, d.rotation * kRadToDeg);
        } else if constexpr (std::is_same_v<T, PolylineData>) {
          // Only the POLYLINE head: 66 = 1 announces the vertices, 10 carries the elevation in z,
          // 70 the closed bit; the caller writes VERTEX and SEQEND.
          if (d.two_d || !modern) {
            sub("AcDb2dPolyline");
            o.Int(66, 1);
            o.Point(10, {0, 0, d.elevation});
            o.Int(70, d.closed ? 1 : 0);
            return;
          }
          sub("AcDbPolyline");
          // The count always equals the vertices written below.
          o.Int(90, static_cast<long long>(d.vertices.size()));
          o.Int(70, d.closed ? 1 : 0);
          if (d.elevation != 0) o.Real(38, d.elevation);
          for (std::size_t i = 0; i < d.vertices.size(); ++i) {
            o.Real(10, d.vertices[i].first);
            o.Real(20, d.vertices[i].second);
            // Zero bulges are left out.
            if (d.Bulge(i) != 0) o.Real(42, d.Bulge(i));
          }
        } else if constexpr (std::is_same_v<T, LeaderData>) {
          if (!modern) {  // no leaders before AC1012: an open polyline
            o.Int(66, 1);
            // The elevation comes from the first vertex's z, 0 for a leader without vertices.
            o.Point(10, {0, 0, d.vertices.empty() ? 0.0 : d.vertices[0].z});
            o.Int(70, 0);
            return;
          }
          sub("AcDbLeader");
          o.Word(3, "Standard");
          // The other leader groups take fixed values here, whatever the record held.
          o.Int(71, NoArrow(d.arrow_block) ? 0 : 1);
          o.Int(72, 0);
          o.Int(73, 3);
          o.Int(74, 0);
          o.Int(75, 0);
          o.Int(76, static_cast<long long>(d.vertices.size()));
          for (const Point3& v : d.vertices) o.Point(10, v);
          // The arrow size travels with DIMSCALE 1, so reading it back gives the same size.
          xdata = WithStyleOverride(xdata, d.arrow_size);
        }
      },
      e.data);
  Xdata(o, xdata);
  return o.g;
}

// Vertices of an entity written as POLYLINE: (x, y, z, bulge).
std::vector<std::array<double, 4>> Vertices(const Entity& e) {
  // Polyline vertices take the polyline's elevation as z; leader vertices keep their own z and a
  // bulge of 0.
  std::vector<std::array<double, 4>> out;
  if (auto* p = e.as<PolylineData>())
    for (std::size_t i = 0; i < p->vertices.size(); ++i)
      out.push_back({p->vertices[i].first, p->vertices[i].second, p->elevation, p->Bulge(i)});
  if (auto* l = e.as<LeaderData>())
    for (const Point3& v : l->vertices) out.push_back({v.x, v.y, v.z, 0});
  return out;
}

bool WrittenAsPolyline(const Entity& e, bool modern) { return TypeOf(e, modern) == "POLYLINE"; }

void Put(GroupWriter& w, const Groups& g, bool modern) {
  // Subclass markers are dropped before modern releases.
  for (const G& x : g)
    if (modern || x.code != 100) w.Put(x.code, x.value);
}

void Head(GroupWriter& w, std::string_view type, const std::string& handle, const EntityTarget& t) {
  const bool modern = t.image.Modern();
  w.Put(0, type);
  // Handles are written in modern releases, or in older ones whose image has them.
  if (modern || t.image.handles) w.Put(5, handle);
  if (modern) {
    w.Put(330, t.owner);
    w.Put(100, "AcDbEntity");
  }
}

// Each VERTEX and the SEQEND take a fresh handle, name `owner` as owner and repeat the parent's
// layer; every vertex's 70 is 0.
void WriteVertices(GroupWriter& w, const Entity& e, const std::string& owner, const EntityTarget& t) {
  const bool modern = t.image.Modern();
  const std::string layer = Encode(OneLine(e.layer), t.image.encoding);
  EntityTarget child{t.image, t.handles, owner};
  for (const auto& v : Vertices(e)) {
    Head(w, "VERTEX", t.handles.Next(), child);
    w.Put(8, layer);
    if (modern) {
      w.Put(100, "AcDbVertex");
      w.Put(100, "AcDb2dVertex");
    }
    w.Real(10, v[0]);
    w.Real(20, v[1]);
    w.Real(30, v[2]);
    if (v[3] != 0) w.Real(42, v[3]);
    w.Int(70, 0);
  }
  Head(w, "SEQEND", t.handles.Next(), child);
  w.Put(8, layer);
}

std::uint64_t Hash(const Groups& g) {
  // 64-bit FNV-1a; each string is followed by a 0xFF byte, so codes "1" and "23" hash differently
  // from "12" and "3".
  std::uint64_t h = 1469598103934665603ULL;
  auto mix = [&h](std::string_view s) {
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
    h = (h ^ 0xFF) * 1099511628211ULL;
  };
  for (const G& x : g) {
    mix(std::to_string(x.code));
    mix(x.value);
  }
  return h;
}

// Group codes of the vertex lists replaced as a whole.
std::set<int> RunCodes(const Entity& e) {
  // Lightweight polylines and leaders: these groups are replaced as one block, since the vertex
  // count may change; a 2D polyline's vertices are children and need none.
  if (e.kind() == EntityKind::Polyline && !e.as<PolylineData>()->two_d) return {10, 20, 42};
  if (e.kind() == EntityKind::Leader) return {10, 20, 30};
  return {};
}

}  // namespace

std::string Handles::Next() {
  char b[24];
  // Uppercase hex of the counter before it advances, e.g. 255 gives "FF".
  std::snprintf(b, sizeof b, "%llX", static_cast<unsigned long long>(next_++));
  return b;
}

std::uint64_t Fingerprint(const Entity& e, const FileImage& image) {
  // An unmodelled entity hashes only its layer and type.
  if (auto* o = e.as<OtherData>()) return Hash({{8, e.layer}, {0, o->type}});
  Groups g = Modelled(e, image.encoding, image.Modern());
  if (WrittenAsPolyline(e, image.Modern()))
    for (const auto& v : Vertices(e))
      for (double x : v) g.push_back({10, RealText(x)});
  return Hash(g);
}

bool WriteNew(GroupWriter& w, const Entity& e, const EntityTarget& t) {
  // Unmodelled entities are not written anew; the false return tells the caller nothing was put.
  if (e.kind() == EntityKind::Other) return false;
  const bool modern = t.image.Modern();
  const std::string handle = t.handles.Next();
  const std::string type = TypeOf(e, modern);
  Head(w, type, handle, t);
  Put(w, Modelled(e, t.image.encoding, modern), modern);
  if (WrittenAsPolyline(e, modern)) WriteVertices(w, e, handle, t);
  return true;
}

void WriteChanged(GroupWriter& w, std::string_view raw, const Entity& e, const EntityTarget& t) {
  // Names the record in errors only.
  static const std::filesystem::path kRecord("record");
  const bool modern = t.image.Modern();
  const bool modelled = e.kind() != EntityKind::Other;
  // For an unmodelled entity only the layer is interpreted.
  const Groups fresh = modelled ? Modelled(e, t.image.encoding, modern)
                                : Groups{{8, Encode(OneLine(e.layer), t.image.encoding)}};
  const std::set<int> run = RunCodes(e);
  std::map<int, std::deque<std::string>> queue;
  Groups run_groups, xdata;
  // Fresh extended data goes at the end, run groups as one block, and every other value queues by
  // code to take the place of read values in order; subclass markers come from the record as read.
  for (const G& g : fresh) {
    if (g.code >= 1000) xdata.push_back(g);
    else if (run.count(g.code)) run_groups.push_back(g);
    else if (g.code != 100) queue[g.code].push_back(g.value);
  }
  const bool polyline = WrittenAsPolyline(e, modern);
  const std::string_view type = DxfName(e);
  // For these kinds only the closed bit of 70 comes from the database.
  const bool flags_merge = type == "LWPOLYLINE" || type == "POLYLINE";
  GroupReader reader(kRecord, raw);
  Group g;
  reader.Next(g);  // group 0
  // The type is written as read.
  w.Put(0, Trim(g.value));
  bool mirrored = false, run_done = false;
  std::string handle;
  {
    // A first pass over the whole record finds a negative 230 before any group is written.
    GroupReader probe(kRecord, raw);
    Group p;
    probe.Next(p);
    while (probe.Next(p) && p.code != 0)
      if (p.code == 230) mirrored = *ParseReal(p.value) < 0;
  }
  // Lines and points are in world coordinates whatever their extrusion.
  const bool drop_extrusion =
      mirrored && modelled && e.kind() != EntityKind::Line && e.kind() != EntityKind::Point;
  // Writes the queued values the record had no place for, and the run block if not yet written; it
  // runs before the first read extended-data group and at the end.
  auto leftovers = [&] {
    for (auto& [code, values] : queue)
      for (const std::string& v : values) w.Put(code, v);
    queue.clear();
    if (!run_done) {
      for (const G& x : run_groups) w.Put(x.code, x.value);
      run_done = true;
    }
  };
  while (reader.Next(g) && g.code != 0) {
    const int c = g.code;
    // Kept as the owner of rewritten vertices.
    if (c == 5) handle = std::string(Trim(g.value));
    // An application's 102 run is copied byte for byte through its closing 102; a lone "}" falls
    // through.
    if (c == 102 && Trim(g.value) != "}") {  // an application's group, kept whole
      w.Raw(raw.substr(g.begin, g.end - g.begin));
      while (reader.Next(g) && g.code != 0) {
        w.Raw(raw.substr(g.begin, g.end - g.begin));
        if (g.code == 102) break;
      }
      continue;
    }
    // A modelled entity's read extended data is dropped; the fresh copy is written after the loop.
    if (c >= 1000 && modelled) continue;
    if (c >= 1000) {
      // An unmodelled entity keeps its read extended data, with the leftovers written ahead of it.
      leftovers();
      w.Raw(raw.substr(g.begin, g.end - g.begin));
      continue;
    }
    // The database holds mirrored circles, arcs and polylines in world coordinates, so the read
    // extrusion no longer applies.
    if (drop_extrusion && (c == 210 || c == 220 || c == 230)) continue;
    // Read vertex groups, and 40, 41 and 91 in a record with a run, are dropped; the fresh block
    // is written once, at the first of them.
    if (run.count(c) || (!run.empty() && (c == 40 || c == 41 || c == 91))) {
      if (!run_done) {
        for (const G& x : run_groups) w.Put(x.code, x.value);
        run_done = true;
      }
      continue;
    }
    auto q = queue.find(c);
    if (q == queue.end()) {
      // A leader's style name and 72 to 75 groups without a fresh value are dropped.
      if (modelled && (c == 3 || (c >= 72 && c <= 75)) && e.kind() == EntityKind::Leader) continue;
      // Codes the database does not interpret are copied byte for byte.
      w.Raw(raw.substr(g.begin, g.end - g.begin));
      continue;
    }
    // Read groups beyond the fresh values of their code are dropped.
    if (q->second.empty()) continue;
    std::string value = std::move(q->second.front());
    q->second.pop_front();
    if (c == 70 && flags_merge) {
      const long long old = *ParseInt(g.value);
      // Keeps every read bit but the closed bit, e.g. read 129 and fresh 0 give 128.
      value = std::to_string((old & ~1LL) | (*ParseInt(value) & 1));
    }
    w.Put(c, value);
  }
  leftovers();
  for (const G& x : xdata) w.Put(x.code, x.value);
  if (polyline) {
    // The vertices and the SEQEND are written anew.
    WriteVertices(w, e, handle.empty() ? std::string("0") : handle, t);
  } else if (g.code == 0) {
    // When reading stopped at a group 0, the rest of the record is copied from that group on.
    w.Raw(raw.substr(g.begin));  // VERTEX, ATTRIB and SEQEND records as read
  }
}

}  // namespace zavin::cad::dxf
