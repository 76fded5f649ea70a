// Entity objects of the embedded host: common members plus those of the
// entity's kind, resolved against the database on every call so that an
// erased entity raises an error instead of answering stale data.

#include <cmath>
#include <cstdio>
#include <numbers>

#include "cad/automation/host_object.h"

namespace zavin::cad {

namespace {

// Group codes 1010 to 1013 hold points and are stored as point arrays.
bool IsPointCode(std::int64_t code) { return code >= 1010 && code <= 1013; }

// A text's Rotation is given and reported in the drawing's angle frame:
// measured from ANGBASE (kept in degrees), clockwise when ANGDIR is 1. The
// database holds the absolute counter-clockwise angle from +x.
double AngleBaseRadians(const Database& db) {
  // ANGBASE is kept in degrees; 90 becomes pi/2.
  return db.GetVar("ANGBASE").ToDouble() * std::numbers::pi / 180.0;
}
bool ClockwiseFrame(const Database& db) { return db.GetVar("ANGDIR").ToInt32() == 1; }
// In a clockwise frame the angle is subtracted from the base. With ANGBASE 90 and ANGDIR 1, a
// Rotation of pi/2 gives an absolute angle of 0. FrameFromAbsolute undoes this: base minus (base
// minus value) is value again.
double AbsoluteFromFrame(const Database& db, double value) {
  const double base = AngleBaseRadians(db);
  return ClockwiseFrame(db) ? base - value : base + value;
}
double FrameFromAbsolute(const Database& db, double absolute) {
  const double base = AngleBaseRadians(db);
  return ClockwiseFrame(db) ? base - absolute : absolute - base;
}

// One value of an extended-data item, checked against its group code and
// stored in the form GetXdata returns it.
Variant XdataValue(std::int64_t code, const Variant& v) {
  // The 255 limit counts bytes of the stored text, not characters.
  if (code == 1000 || code == 1001 || code == 1003 || code == 1005) {
    if (v.kind() != VarKind::Text) Invalid("extended data " + std::to_string(code) + " takes a text");
    if (code == 1001 && v.text().empty()) Invalid("empty application name");
    if (v.text().size() > 255) Invalid("extended-data text longer than 255 characters");
    return v;
  }
  // Code 1002 accepts only an opening or a closing brace.
  if (code == 1002) {
    if (v.kind() != VarKind::Text || (v.text() != "{" && v.text() != "}"))
      Invalid("extended data 1002 takes \"{\" or \"}\"");
    return v;
  }
  if (code == 1004) {
    if (!v.is_array()) Invalid("extended data 1004 takes a byte array");
    return v;
  }
  // Points go through ArgPoint, so a two-coordinate array is stored with Point3's default z.
  if (IsPointCode(code)) return PointValue(ArgPoint(v));
  if (code >= 1040 && code <= 1042) return Variant(ArgReal(v));
  // The value must fit an Int16: 40000 is refused, and -32768 is accepted.
  if (code == 1070) {
    const std::int64_t i = v.ToInt64();
    if (i < -32768 || i > 32767) Invalid("extended data 1070 out of range");
    return Variant(static_cast<std::int16_t>(i));
  }
  if (code == 1071) return Variant(v.ToInt32());
  // Invalid always throws, so control never reaches the end of this function without a return
  // value.
  Invalid("unsupported extended-data group code " + std::to_string(code));
}

// Splits a flat item list into groups that each start with a 1001 item.
std::vector<std::vector<XdataItem>> Groups(const std::vector<XdataItem>& items) {
  // Items that come before any 1001 form a first group without a name, which SameApp never
  // matches. Codes 1001, 1000, 1001, 1070 give two groups of two items each.
  std::vector<std::vector<XdataItem>> out;
  for (const auto& it : items) {
    if (it.code == 1001 || out.empty()) out.emplace_back();
    out.back().push_back(it);
  }
  return out;
}

// Application names match regardless of ASCII case, and only on a group whose first item is a 1001
// text.
bool SameApp(const std::vector<XdataItem>& group, const std::string& app) {
  return !group.empty() && group[0].code == 1001 && group[0].value.kind() == VarKind::Text &&
         platform::UpperAscii(group[0].value.text()) == platform::UpperAscii(app);
}

class EntityObject : public TableObject<EntityObject> {
 public:
  // The kind is read once here and chooses the member table for the object's whole life. A missing
  // id fails at construction.
  EntityObject(std::shared_ptr<HostCore> core, std::int64_t id)
      : TableObject(std::move(core)), id_(id) {
    const Entity* e = core_->db.Find(id);
    if (!e) Fail("the entity was erased");
    kind_ = e->kind();
  }

  // One table per kind of entity: the common members and the kind's own.
  const Members& Table() const {
    // The tables are built once, on first use, and indexed by the EntityKind value. resize makes
    // room for each kind whatever its numeric value.
    static const std::vector<Members> tables = [] {
      std::vector<Members> all;
      for (const EntityKind kind : {EntityKind::Line, EntityKind::Polyline, EntityKind::Text,
                                    EntityKind::Circle, EntityKind::BlockRef, EntityKind::Arc,
                                    EntityKind::Leader, EntityKind::Point, EntityKind::Other}) {
        const auto at = static_cast<std::size_t>(kind);
        if (all.size() <= at) all.resize(at + 1);
        AddMembers(all[at], kind);
      }
      return all;
    }();
    return tables[static_cast<std::size_t>(kind_)];
  }

 private:
  // The common members are registered first and the kind's own members after them.
  static void AddMembers(Members& table, EntityKind kind) {
    AddCommon(table);
    switch (kind) {
      case EntityKind::Line: AddLine(table); break;
      case EntityKind::Polyline: AddPolyline(table); break;
      case EntityKind::Text: AddText(table); break;
      case EntityKind::Circle: AddCircle(table); break;
      case EntityKind::BlockRef: AddBlockRef(table); break;
      case EntityKind::Arc: AddArc(table); break;
      case EntityKind::Leader: AddLeader(table); break;
      case EntityKind::Point: PointProperty<PointData>(table, "Coordinates", &PointData::position); break;
      case EntityKind::Other: break;
    }
  }

  // Every member looks the entity up again through E or D, so a member called after the entity is
  // erased raises "the entity was erased" instead of touching freed data.
  Entity& E() {
    Entity* e = core_->db.Find(id_);
    if (!e) Fail("the entity was erased");
    return *e;
  }
  // Members are registered per kind; a test that swaps an entity's data for
  // another kind gets an error rather than a crash.
  template <class T>
  T& D() {
    T* d = E().as<T>();
    if (!d) Fail("the entity changed its kind");
    return *d;
  }

  // Registers a point property read and written through `field`.
  template <class T>
  static void PointProperty(Members& table, const char* name, Point3 T::*field, bool renormalize = false) {
    table.Property(
        name, [field](EntityObject& self, Args) { return PointValue(self.D<T>().*field); },
        [field, renormalize](EntityObject& self, Args a) {
          platform::RequireArgs(a, 1, 1);
          self.D<T>().*field = ArgPoint(a[0]);
          if (renormalize) NormalizeText(self.D<TextData>());
          return Variant();
        });
  }

  static void AddCommon(Members& table) {
    table.Get("EntityName", [](EntityObject& self, Args) { return Variant(ClassName(self.E())); });
    table.Get("ObjectName", [](EntityObject& self, Args) { return Variant(ClassName(self.E())); });
    table.Get("ObjectID", [](EntityObject& self, Args) { return Variant(self.E().id); });
    // The handle is the id in uppercase hexadecimal: id 255 gives "FF".
    table.Get("Handle", [](EntityObject& self, Args) {
      char buf[24];
      std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(self.E().id));
      return Variant(buf);
    });
    // Calling E first makes an erased entity fail before OwnerOf's result is dereferenced.
    table.Get("OwnerID", [](EntityObject& self, Args) {
      self.E();
      return Variant(*self.core_->db.OwnerOf(self.id_));
    });
    // The layer must already exist. The entity takes the name as the database stores it, not the
    // text as passed.
    table.Property(
        "Layer", [](EntityObject& self, Args) { return Variant(self.E().layer); },
        [](EntityObject& self, Args a) {
          platform::RequireArgs(a, 1, 1);
          const std::string name = ArgText(a[0]);
          Entity& e = self.E();
          const Layer* l = self.core_->db.FindLayer(name);
          if (!l) Invalid("no layer named " + name);
          e.layer = l->name;
          return Variant();
        });
    // Update and Highlight do nothing beyond checking that the entity still exists.
    table.Method("Update", [](EntityObject& self, Args) {
      self.E();
      return Variant();
    });
    table.Method("Highlight", [](EntityObject& self, Args) {
      self.E();
      return Variant();
    });
    // Delete and Erase are two names for the same member.
    for (const char* name : {"Delete", "Erase"})
      table.Method(name, [](EntityObject& self, Args) {
        self.E();
        self.core_->db.Erase(self.id_);
        return Variant();
      });
    // Moves by the difference of the two points: from (1,1) to (4,5) moves the entity by (3,4,0).
    table.Method("Move", [](EntityObject& self, Args a) {
      platform::RequireArgs(a, 2, 2);
      const Point3 from = ArgPoint(a[0]), to = ArgPoint(a[1]);
      Translate(self.E(), to.x - from.x, to.y - from.y, to.z - from.z);
      return Variant();
    });
    // The angle goes to RotateAbout as given; only its kind and finiteness are checked here.
    table.Method("Rotate", [](EntityObject& self, Args a) {
      platform::RequireArgs(a, 2, 2);
      const Point3 base = ArgPoint(a[0]);
      RotateAbout(self.E(), base, ArgReal(a[1]));
      return Variant();
    });
    // The result comes back through the two by-reference arguments, both with z set to 0. An
    // entity with no shapes to bound fails instead.
    table.Method("GetBoundingBox", [](EntityObject& self, Args a) {
      platform::RequireArgs(a, 2, 2);
      P2 lo, hi;
      if (!Bounds(ShapesOf(self.core_->db, self.E()), lo, hi)) Fail("the entity has no extents");
      a[0] = PointValue({lo.x, lo.y, 0});
      a[1] = PointValue({hi.x, hi.y, 0});
      return Variant();
    });
    table.Method("SetXdata", [](EntityObject& self, Args a) {
      platform::RequireArgs(a, 2, 2);
      self.SetXdata(a[0], a[1]);
      return Variant();
    });
    table.Method("GetXdata", [](EntityObject& self, Args a) {
      platform::RequireArgs(a, 3, 3);
      self.GetXdata(ArgText(a[0]), a[1], a[2]);
      return Variant();
    });
  }

  // Each application group in the call replaces that application's data; a
  // group with only its name removes it.
  void SetXdata(const Variant& types, const Variant& values) {
    if (!types.is_array() || !values.is_array()) Invalid("SetXdata takes two arrays");
    const auto& t = types.array().items;
    const auto& v = values.array().items;
    if (t.empty() || t.size() != v.size()) Invalid("SetXdata arrays differ in length or are empty");
    std::vector<XdataItem> items;
    for (std::size_t i = 0; i < t.size(); ++i) {
      // A group code must be a plain number; text, Empty and arrays are refused as a type
      // mismatch.
      if (t[i].is_array() || t[i].kind() == VarKind::Text || t[i].empty())
        throw HostError(hr::kTypeMismatch, "group codes must be integers");
      const std::int64_t code = t[i].ToInt64();
      if (i == 0 && code != 1001) Invalid("extended data must begin with an application name (1001)");
      // The code fits in std::int16_t here, because XdataValue has already refused every code
      // outside its supported set.
      items.push_back({static_cast<std::int16_t>(code), XdataValue(code, v[i])});
    }
    Entity& e = E();
    auto incoming = Groups(items);
    auto existing = Groups(e.xdata);
    std::vector<XdataItem> merged;
    for (auto& g : existing) {
      bool replaced = false;
      // An existing group is dropped if any incoming group names the same application.
      for (auto& n : incoming) replaced = replaced || SameApp(g, n[0].value.text());
      if (!replaced) merged.insert(merged.end(), g.begin(), g.end());
    }
    // A group of only its 1001 item is not added back, and that is how an application's data is
    // removed.
    for (auto& n : incoming)
      if (n.size() > 1) merged.insert(merged.end(), n.begin(), n.end());
    e.xdata = std::move(merged);
  }

  // Types as an array of Int16, values as an array of Variant, both from 0;
  // both Empty when the entity has no data of the application. An empty
  // application name returns the data of all applications.
  void GetXdata(const std::string& app, Variant& types, Variant& values) {
    std::vector<XdataItem> found;
    for (auto& g : Groups(E().xdata))
      if (app.empty() || SameApp(g, app)) found.insert(found.end(), g.begin(), g.end());
    if (found.empty()) {
      types = Variant();
      values = Variant();
      return;
    }
    std::vector<Variant> t, v;
    for (auto& it : found) {
      t.emplace_back(it.code);
      v.push_back(it.value);
    }
    types = Variant(platform::MakeArray(VarKind::Int16, std::move(t)));
    values = Variant(platform::MakeArray(VarKind::Variant, std::move(v)));
  }

  static void AddLine(Members& table) {
    PointProperty<LineData>(table, "StartPoint", &LineData::start);
    PointProperty<LineData>(table, "EndPoint", &LineData::end);
    // The length includes the z difference, so it is a 3D distance.
    table.Get("Length", [](EntityObject& self, Args) {
      auto& l = self.D<LineData>();
      return Variant(std::hypot(l.end.x - l.start.x, l.end.y - l.start.y, l.end.z - l.start.z));
    });
    // The angle is in the xy plane and lies in [0, 2pi). A line from (0,0) to (0,-1) gives atan2
    // of -pi/2, which becomes 3pi/2.
    table.Get("Angle", [](EntityObject& self, Args) {
      auto& l = self.D<LineData>();
      double a = std::atan2(l.end.y - l.start.y, l.end.x - l.start.x);
      if (a < 0) a += 2 * std::numbers::pi;
      return Variant(a);
    });
  }

  static void AddPolyline(Members& table) {
    // The getter returns a flat x, y, x, y array of Doubles without elevation.
    table.Property(
        "Coordinates",
        [](EntityObject& self, Args) {
          std::vector<Variant> xs;
          for (auto& [x, y] : self.D<PolylineData>().vertices) {
            xs.emplace_back(x);
            xs.emplace_back(y);
          }
          return Variant(platform::MakeArray(VarKind::Double, std::move(xs)));
        },
        [](EntityObject& self, Args a) {
          platform::RequireArgs(a, 1, 1);
          if (!a[0].is_array()) Invalid("a coordinate array is required");
          const auto& items = a[0].array().items;
          // At least two vertices are required, and an odd count of numbers is refused.
          if (items.size() < 4 || items.size() % 2 != 0) Invalid("coordinates come in x, y pairs");
          std::vector<std::pair<double, double>> v;
          for (std::size_t i = 0; i < items.size(); i += 2)
            v.push_back({ArgReal(items[i]), ArgReal(items[i + 1])});
          auto& p = self.D<PolylineData>();
          // A polyline that has bulges keeps exactly one per vertex: added vertices get 0 and cut
          // vertices lose theirs. A polyline without bulges stays without.
          if (!p.bulges.empty()) p.bulges.resize(v.size(), 0.0);
          p.vertices = std::move(v);
          return Variant();
        });
    table.Property(
        "Closed", [](EntityObject& self, Args) { return Variant(self.D<PolylineData>().closed); },
        [](EntityObject& self, Args a) {
          platform::RequireArgs(a, 1, 1);
          self.D<PolylineData>().closed = a[0].ToBool();
          return Variant();
        });
    table.Method("GetBulge", [](EntityObject& self, Args a) {
      platform::RequireArgs(a, 1, 1);
      const auto& p = self.D<PolylineData>();
      // The index is checked against the vertex count before the bulge is read.
      return Variant(p.Bulge(ArgIndex(a[0], p.vertices.size())));
    });
    table.Method("SetBulge", [](EntityObject& self, Args a) {
      platform::RequireArgs(a, 2, 2);
      auto& p = self.D<PolylineData>();
      const std::size_t i = ArgIndex(a[0], p.vertices.size());
      // The list is first sized to the vertex count, so a polyline without bulges gets a
      // zero-filled list with only this one bulge set.
      p.bulges.resize(p.vertices.size(), 0.0);
      p.bulges[i] = ArgReal(a[1]);
      return Variant();
    });
    table.Property(
        "Elevation", [](EntityObject& self, Args) { return Variant(self.D<PolylineData>().elevation); },
        [](EntityObject& self, Args a) {
          platform::RequireArgs(a, 1, 1);
          self.D<PolylineData>().elevation = ArgReal(a[0]);
          return Variant();
        });
  }

  static void AddText(Members& table) {
    table.Property(
        "TextString", [](EntityObject& self, Args) { return Variant(self.D<TextData>().text); },
        [](EntityObject& self, Args a) {
          platform::RequireArgs(a, 1, 1);
          self.D<TextData>().text = ArgText(a[0]);
          // Each change to a text's content, position, alignment, rotation or height is followed
          // by NormalizeText.
          NormalizeText(self.D<TextData>());
          return Variant();
        });
    // Writing the insertion point of an anchored text moves the whole text.
    table.Property(
        "InsertionPoint", [](EntityObject& self, Args) { return PointValue(self.D<TextData>().insertion); },
        [](EntityObject& self, Args a) {
          platform::RequireArgs(a, 1, 1);
          TextData& t = self.D<TextData>();
          const Point3 p = ArgPoint(a[0]);
          // For the anchored alignments, the alignment point moves by the same offset as the
          // insertion point. With insertion (0,0) and alignment point (10,0), a new insertion at
          // (5,5) moves the alignment point to (15,5).
          if (t.alignment != kAlignLeft && t.alignment != kAlignAligned && t.alignment != kAlignFit) {
            t.alignment_point = {t.alignment_point.x + p.x - t.insertion.x,
                                 t.alignment_point.y + p.y - t.insertion.y,
                                 t.alignment_point.z + p.z - t.insertion.z};
          }
          t.insertion = p;
          NormalizeText(t);
          return Variant();
        });
    PointProperty<TextData>(table, "TextAlignmentPoint", &TextData::alignment_point, true);
    table.Property(
        "Alignment", [](EntityObject& self, Args) { return Variant(static_cast<std::int32_t>(self.D<TextData>().alignment)); },
        [](EntityObject& self, Args a) {
          platform::RequireArgs(a, 1, 1);
          const std::int64_t al = a[0].ToInt64();
          // Only alignment codes 0 to 14 are accepted.
          if (al < 0 || al > 14) Invalid("alignment out of range");
          TextData& t = self.D<TextData>();
          // Leaving left alignment: the text's anchor becomes the alignment
          // point, so the text stays where it was until that point is set.
          if (t.alignment == kAlignLeft && al != kAlignLeft) t.alignment_point = t.insertion;
          t.alignment = static_cast<int>(al);
          NormalizeText(t);
          return Variant();
        });
    table.Property(
        "Rotation", [](EntityObject& self, Args) { return Variant(FrameFromAbsolute(self.core_->db, self.D<TextData>().rotation)); },
        [](EntityObject& self, Args a) {
          platform::RequireArgs(a, 1, 1);
          // The value is read in the drawing's angle frame and stored as the absolute angle.
          self.D<TextData>().rotation = AbsoluteFromFrame(self.core_->db, ArgReal(a[0]));
          NormalizeText(self.D<TextData>());
          return Variant();
        });
    table.Property(
        "Height", [](EntityObject& self, Args) { return Variant(self.D<TextData>().height); },
        [](EntityObject& self, Args a) {
          platform::RequireArgs(a, 1, 1);
          const double h = ArgReal(a[0]);
          // Zero and negative heights are refused.
          if (h <= 0) Invalid("the text height must be positive");
          self.D<TextData>().height = h;
          NormalizeText(self.D<TextData>());
          return Variant();
        });
  }

  static void AddCircle(Members& table) {
    PointProperty<CircleData>(table, "Center", &CircleData::center);
    table.Property(
        "Radius", [](EntityObject& self, Args) { return Variant(self.D<CircleData>().radius); },
        [](EntityObject& self, Args a) {
          platform::RequireArgs(a, 1, 1);
          const double r = ArgReal(a[0]);
          // The radius must be above zero; 0 is refused.
          if (r <= 0) Invalid("the radius must be positive");
          self.D<CircleData>().radius = r;
          return Variant();
        });
  }

  static void AddArc(Members& table) {
    PointProperty<ArcData>(table, "Center", &ArcData::center);
    table.Property(
        "Radius", [](EntityObject& self, Args) { return Variant(self.D<ArcData>().radius); },
        [](EntityObject& self, Args a) {
          platform::RequireArgs(a, 1, 1);
          const double r = ArgReal(a[0]);
          if (r <= 0) Invalid("the radius must be positive");
          self.D<ArcData>().radius = r;
          return Variant();
        });
    table.Property(
        "StartAngle", [](EntityObject& self, Args) { return Variant(self.D<ArcData>().start_angle); },
        [](EntityObject& self, Args a) {
          platform::RequireArgs(a, 1, 1);
          // Arc angles are stored as given, without range checks or frame conversion, unlike a
          // text's Rotation.
          self.D<ArcData>().start_angle = ArgReal(a[0]);
          return Variant();
        });
    table.Property(
        "EndAngle", [](EntityObject& self, Args) { return Variant(self.D<ArcData>().end_angle); },
        [](EntityObject& self, Args a) {
          platform::RequireArgs(a, 1, 1);
          self.D<ArcData>().end_angle = ArgReal(a[0]);
          return Variant();
        });
  }

  static void AddLeader(Members& table) {
    // A leader's vertices come back as flat x, y, z triples. Leaders offer this property and
    // ArrowheadSize for reading only.
    table.Get("Coordinates", [](EntityObject& self, Args) {
      std::vector<Variant> xs;
      for (const Point3& p : self.D<LeaderData>().vertices) {
        xs.emplace_back(p.x);
        xs.emplace_back(p.y);
        xs.emplace_back(p.z);
      }
      return Variant(platform::MakeArray(VarKind::Double, std::move(xs)));
    });
    table.Get("ArrowheadSize", [](EntityObject& self, Args) { return Variant(self.D<LeaderData>().arrow_size); });
  }

  static void AddBlockRef(Members& table) {
    table.Get("Name", [](EntityObject& self, Args) { return Variant(self.D<BlockRefData>().name); });
    PointProperty<BlockRefData>(table, "InsertionPoint", &BlockRefData::insertion);
    // A block reference's rotation is stored as given, with no ANGBASE or ANGDIR conversion.
    table.Property(
        "Rotation", [](EntityObject& self, Args) { return Variant(self.D<BlockRefData>().rotation); },
        [](EntityObject& self, Args a) {
          platform::RequireArgs(a, 1, 1);
          self.D<BlockRefData>().rotation = ArgReal(a[0]);
          return Variant();
        });
    // Each id returned by the database's Explode is wrapped in a new entity object, and the
    // objects are returned as an Object array.
    table.Method("Explode", [](EntityObject& self, Args) {
      self.E();
      std::vector<Variant> objs;
      for (auto id : self.core_->db.Explode(self.id_)) objs.emplace_back(MakeEntityObject(self.core_, id));
      return Variant(platform::MakeArray(VarKind::Object, std::move(objs)));
    });
  }

  // Only the id is kept, and the entity is found again on each call.
  std::int64_t id_;
  // The kind is fixed at construction and selects the member table even if the data later changes
  // kind.
  EntityKind kind_;
};

}  // namespace

// Construction throws through Fail when no entity has this id.
ObjectRef MakeEntityObject(std::shared_ptr<HostCore> core, std::int64_t id) {
  return std::make_shared<EntityObject>(std::move(core), id);
}

}  // namespace zavin::cad
