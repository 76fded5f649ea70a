// Application, document, utility, model space, blocks and layers of the
// embedded host.

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "cad/automation/host_object.h"

namespace zavin::cad {

namespace {

// ---------------------------------------------------------------------------
// State object

class StateObject : public TableObject<StateObject> {
 public:
  explicit StateObject(std::shared_ptr<HostCore> core) : TableObject(std::move(core)) {}

  static void AddMembers(Members& table) {
    // IsQuiescent is polled from the core on every read, so the state object never caches it.
    table.Get("IsQuiescent", [](StateObject& self, Args) { return Variant(self.core_->PollQuiescent()); });
  }
};

// ---------------------------------------------------------------------------
// Model space and block definitions

constexpr std::int64_t kPaperSpace = -1;

// One entity container chosen by owner_: kModelSpace, kPaperSpace (-1, which holds nothing and
// accepts no entities) or the positive id of a block definition. The block is looked up again by
// id on each use, so an object that outlives its block fails with a host error rather than keeping
// a pointer to it.
class SpaceObject : public TableObject<SpaceObject> {
 public:
  SpaceObject(std::shared_ptr<HostCore> core, std::int64_t owner)
      : TableObject(std::move(core)), owner_(owner) {}

  static void AddMembers(Members& table) {
    table.Get("Name", [](SpaceObject& self, Args) {
      if (self.owner_ == kModelSpace) return Variant("*Model_Space");
      if (self.owner_ == kPaperSpace) return Variant("*Paper_Space");
      return Variant(self.LiveBlock().name);
    });
    // Layouts report owner_ itself as their id, so paper space reads back as -1.
    table.Get("ObjectID", [](SpaceObject& self, Args) { return Variant(self.owner_ > 0 ? self.LiveBlock().id : self.owner_); });
    // Model space and paper space count as layouts; only block definitions, with a positive
    // owner_, do not.
    table.Get("IsLayout", [](SpaceObject& self, Args) { return Variant(self.owner_ <= 0); });
    // Layouts have no origin of their own and report the zero point.
    table.Get("Origin", [](SpaceObject& self, Args) {
      return PointValue(self.owner_ > 0 ? self.LiveBlock().origin : Point3{});
    });
    // Counts a fresh Ids snapshot, so paper space always reports 0.
    table.Get("Count", [](SpaceObject& self, Args) { return Variant(static_cast<std::int32_t>(self.Ids().size())); });
    table.Method("Item", [](SpaceObject& self, Args a) {
      platform::RequireArgs(a, 1, 1);
      // The ids are copied in the order the entity map iterates, and ArgIndex checks the index
      // against that count before it is used.
      auto ids = self.Ids();
      return Variant(MakeEntityObject(self.core_, ids[ArgIndex(a[0], ids.size())]));
    });
    table.Method("AddLine", [](SpaceObject& self, Args a) {
      platform::RequireArgs(a, 2, 2);
      // Every Add method goes through Added, which rejects paper space and a deleted block
      // definition before anything is stored.
      return self.Added(LineData{ArgPoint(a[0]), ArgPoint(a[1])});
    });
    table.Method("AddCircle", [](SpaceObject& self, Args a) {
      platform::RequireArgs(a, 2, 2);
      const Point3 c = ArgPoint(a[0]);
      const double r = ArgReal(a[1]);
      // Zero and negative radii are both rejected, after both arguments have been converted.
      if (r <= 0) Invalid("the radius must be positive");
      return self.Added(CircleData{c, r});
    });
    table.Method("AddArc", [](SpaceObject& self, Args a) {
      platform::RequireArgs(a, 4, 4);
      const Point3 c = ArgPoint(a[0]);
      const double r = ArgReal(a[1]);
      if (r <= 0) Invalid("the radius must be positive");
      // The third and fourth arguments pass into ArcData without any check.
      return self.Added(ArcData{c, r, ArgReal(a[2]), ArgReal(a[3])});
    });
    table.Method("AddText", [](SpaceObject& self, Args a) {
      platform::RequireArgs(a, 3, 3);
      TextData t;
      t.text = ArgText(a[0]);
      t.insertion = ArgPoint(a[1]);
      // The alignment point starts equal to the insertion point.
      t.alignment_point = t.insertion;
      t.height = ArgReal(a[2]);
      if (t.height <= 0) Invalid("the text height must be positive");
      return self.Added(std::move(t));
    });
    table.Method("AddPoint", [](SpaceObject& self, Args a) {
      platform::RequireArgs(a, 1, 1);
      return self.Added(PointData{ArgPoint(a[0])});
    });
    table.Method("AddLightWeightPolyline", [](SpaceObject& self, Args a) {
      platform::RequireArgs(a, 1, 1);
      PolylineData p;
      if (!a[0].is_array()) Invalid("a coordinate array is required");
      const auto& items = a[0].array().items;
      // At least two x, y pairs are needed. For example, 6 items give the vertices (items[0],
      // items[1]), (items[2], items[3]) and (items[4], items[5]); 3 or 5 items are rejected.
      if (items.size() < 4 || items.size() % 2 != 0) Invalid("coordinates come in x, y pairs");
      for (std::size_t i = 0; i < items.size(); i += 2)
        p.vertices.push_back({ArgReal(items[i]), ArgReal(items[i + 1])});
      return self.Added(std::move(p));
    });
    table.Method("InsertBlock", [](SpaceObject& self, Args a) {
      // Up to six arguments are accepted, but besides the point and name only the third (scale,
      // default 1) and sixth (rotation, default 0) are read. The fourth and fifth are ignored.
      platform::RequireArgs(a, 2, 6);
      const Point3 at = ArgPoint(a[0]);
      const std::string name = ArgText(a[1]);
      const Block* b = self.core_->db.FindBlock(name);
      if (!b) Invalid("no block named " + name);
      const double s = a.size() > 2 ? ArgReal(a[2]) : 1.0;
      const double rot = a.size() > 5 ? ArgReal(a[5]) : 0.0;
      // Only zero is rejected; a negative scale passes.
      if (s == 0) Invalid("the scale must not be 0");
      // Rejects only a block inserted into its own definition.
      if (self.owner_ > 0 && b->id == self.owner_) Invalid("a block cannot contain itself");
      // The reference stores the block's name as the database holds it, not the spelling of the
      // argument.
      return self.Added(BlockRefData{b->name, at, s, rot});
    });
    table.Method("Delete", [](SpaceObject& self, Args) {
      if (self.owner_ <= 0) Fail("a layout block cannot be deleted");
      const Block& b = self.LiveBlock();
      // Deletion fails while ReferenceCount reports any reference. After it succeeds, other
      // SpaceObjects holding this id fail in LiveBlock.
      if (self.core_->db.ReferenceCount(b.name) > 0)
        Fail("the block " + b.name + " is referenced and cannot be deleted");
      self.core_->db.DeleteBlock(b.name);
      return Variant();
    });
  }

 private:
  // Fail is noreturn, so the dereference only runs when the block was found.
  const Block& LiveBlock() {
    const Block* b = core_->db.BlockById(owner_);
    if (!b) Fail("the block definition was deleted");
    return *b;
  }

  // Returns a copy of the ids, so later adds or deletes do not change a list already taken.
  std::vector<std::int64_t> Ids() {
    std::vector<std::int64_t> ids;
    if (owner_ == kPaperSpace) return ids;
    const EntityMap& m = owner_ == kModelSpace ? core_->db.model_space() : LiveBlock().entities;
    for (const auto& [id, e] : m) ids.push_back(id);
    return ids;
  }

  Variant Added(EntityData data) {
    if (owner_ == kPaperSpace) Fail("paper space is not supported");
    // Called only for its check, which throws if the block definition has been deleted.
    if (owner_ > 0) LiveBlock();
    // The entity is stored under owner_ and returned wrapped by its new id.
    return Variant(MakeEntityObject(core_, core_->db.Add(std::move(data), {}, owner_).id));
  }

  std::int64_t owner_;
};

// Lists model space and paper space ahead of the database's block definitions. This is why Count
// adds 2 and every index past the layouts is shifted by 2.
class BlocksObject : public TableObject<BlocksObject> {
 public:
  explicit BlocksObject(std::shared_ptr<HostCore> core) : TableObject(std::move(core)) {}

  static void AddMembers(Members& table) {
    table.Get("Count", [](BlocksObject& self, Args) {
      return Variant(static_cast<std::int32_t>(self.core_->db.blocks().size() + 2));
    });
    table.Method("Item", [](BlocksObject& self, Args a) {
      platform::RequireArgs(a, 1, 1);
      const auto& blocks = self.core_->db.blocks();
      if (IsNameArg(a[0])) {
        const std::string name = platform::UpperAscii(a[0].text());
        // The two layout names match in any letter case; any other name goes to FindBlock exactly
        // as given.
        if (name == "*MODEL_SPACE") return self.Space(kModelSpace);
        if (name == "*PAPER_SPACE") return self.Space(kPaperSpace);
        const Block* b = self.core_->db.FindBlock(a[0].text());
        if (!b) Invalid("no block named " + a[0].text());
        return self.Space(b->id);
      }
      // Example with three definitions: Count is 5, index 0 is model space, index 1 is paper
      // space, and index 4 maps to blocks[2].
      const std::int64_t i = ArgIndex(a[0], blocks.size() + 2);
      if (i == 0) return self.Space(kModelSpace);
      if (i == 1) return self.Space(kPaperSpace);
      return self.Space(blocks[static_cast<std::size_t>(i - 2)].id);
    });
    table.Method("Add", [](BlocksObject& self, Args a) {
      platform::RequireArgs(a, 2, 2);
      const Point3 origin = ArgPoint(a[0]);
      const std::string name = ArgText(a[1]);
      // Names beginning with '*' are kept for the layout names.
      if (!ValidSymbolName(name) || name[0] == '*') Invalid("invalid block name " + name);
      return self.Space(self.core_->db.AddBlock(name, origin).id);
    });
  }

 private:
  // Each Item or Add result is a new SpaceObject that holds only the owner id.
  Variant Space(std::int64_t owner) { return Variant(std::make_shared<SpaceObject>(core_, owner)); }
};

// ---------------------------------------------------------------------------
// Layers

class LayerObject : public TableObject<LayerObject> {
 public:
  LayerObject(std::shared_ptr<HostCore> core, std::int64_t id) : TableObject(std::move(core)), id_(id) {}

  static void AddMembers(Members& table) {
    table.Get("Name", [](LayerObject& self, Args) { return Variant(self.Live().name); });
    table.Get("ObjectID", [](LayerObject& self, Args) { return Variant(self.Live().id); });
  }

 private:
  // Searches linearly by id on every access. Fail is noreturn, so falling out of the loop never
  // returns without a layer.
  const Layer& Live() {
    for (const auto& l : core_->db.layers())
      if (l.id == id_) return l;
    Fail("the layer was deleted");
  }
  std::int64_t id_;
};

class LayersObject : public TableObject<LayersObject> {
 public:
  explicit LayersObject(std::shared_ptr<HostCore> core) : TableObject(std::move(core)) {}

  static void AddMembers(Members& table) {
    table.Get("Count", [](LayersObject& self, Args) {
      return Variant(static_cast<std::int32_t>(self.core_->db.layers().size()));
    });
    table.Method("Item", [](LayersObject& self, Args a) {
      platform::RequireArgs(a, 1, 1);
      const auto& layers = self.core_->db.layers();
      if (IsNameArg(a[0])) {
        const Layer* l = self.core_->db.FindLayer(a[0].text());
        if (!l) Invalid("no layer named " + a[0].text());
        return self.Wrap(l->id);
      }
      // By index, the order is the database's layer order, checked by ArgIndex against the layer
      // count.
      return self.Wrap(layers[static_cast<std::size_t>(ArgIndex(a[0], layers.size()))].id);
    });
    table.Method("Add", [](LayersObject& self, Args a) {
      platform::RequireArgs(a, 1, 1);
      const std::string name = ArgText(a[0]);
      if (!ValidSymbolName(name)) Invalid("invalid layer name " + name);
      return self.Wrap(self.core_->db.AddLayer(name).id);
    });
  }

 private:
  // Layer objects keep only the id and re-read the layer through Live each time.
  Variant Wrap(std::int64_t id) { return Variant(std::make_shared<LayerObject>(core_, id)); }
};

// ---------------------------------------------------------------------------
// Utility

class UtilityObject : public TableObject<UtilityObject> {
 public:
  explicit UtilityObject(std::shared_ptr<HostCore> core) : TableObject(std::move(core)) {}

  static void AddMembers(Members& table) {
    table.Method("Prompt", [](UtilityObject& self, Args a) {
      platform::RequireArgs(a, 1, 1);
      // The text is recorded in the core's prompt list first, then echoed from that stored copy.
      self.core_->prompts.push_back(ArgText(a[0]));
      self.core_->Echo(self.core_->prompts.back());
      return Variant();
    });
    table.Method("GetPoint", [](UtilityObject& self, Args a) {
      // Both arguments are optional: the first is a base point and the second is the prompt text,
      // which is empty when absent.
      platform::RequireArgs(a, 0, 2);
      if (!ArgAt(a, 0).empty()) ArgPoint(a[0]);  // a base point must be a point
      const UserAnswer ans = self.core_->Ask(ArgAt(a, 1).empty() ? "" : ArgText(a[1]));
      // Cancelling throws through ThrowCancelled, while an empty answer is a failure rather than
      // an empty result.
      if (ans.kind == UserAnswer::Kind::Cancel) ThrowCancelled();
      if (ans.kind == UserAnswer::Kind::Empty) Fail("no point was given");
      const Point3 p{ans.x, ans.y, ans.z};
      // A successful point answer also updates the LASTPOINT system variable.
      self.core_->db.SetPointVar("LASTPOINT", p);
      return PointValue(p);
    });
    table.Method("GetEntity", [](UtilityObject& self, Args a) {
      // The first two arguments are outputs: they are overwritten in place through the span, and
      // the call itself returns empty.
      platform::RequireArgs(a, 2, 3);
      const UserAnswer ans =
          self.core_->Ask(ArgAt(a, 2).empty() ? "" : ArgText(a[2]), PromptKind::Entity);
      if (ans.kind == UserAnswer::Kind::Cancel) ThrowCancelled();
      if (ans.kind == UserAnswer::Kind::Empty) Fail("nothing was picked");
      std::int64_t id = ans.entity_id;
      // An answer naming a non-zero entity id must be an existing model-space entity. Any other
      // answer falls back to picking at the answer's x, y.
      if (ans.kind == UserAnswer::Kind::Entity && id != 0) {
        if (!self.core_->db.Find(id) || self.core_->db.OwnerOf(id) != kModelSpace)
          Fail("the picked entity does not exist");
      } else {
        auto hit = self.core_->PickAt({ans.x, ans.y}, {});
        if (!hit) Fail("nothing was picked");
        id = *hit;
      }
      a[0] = Variant(MakeEntityObject(self.core_, id));
      a[1] = PointValue({ans.x, ans.y, ans.z});
      return Variant();
    });
  }
};

// ---------------------------------------------------------------------------
// Document

bool InRange(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v >= lo && v <= hi; }

// Every collection getter builds a new wrapper that shares core_, so two reads give different
// objects over the same database.
class DocumentObject : public TableObject<DocumentObject> {
 public:
  explicit DocumentObject(std::shared_ptr<HostCore> core) : TableObject(std::move(core)) {}

  static void AddMembers(Members& table) {
    table.Get("Name", [](DocumentObject& self, Args) { return self.core_->db.GetVar("DWGNAME"); });
    table.Get("Utility", [](DocumentObject& self, Args) { return Variant(std::make_shared<UtilityObject>(self.core_)); });
    table.Get("ModelSpace", [](DocumentObject& self, Args) {
      return Variant(std::make_shared<SpaceObject>(self.core_, kModelSpace));
    });
    table.Get("Layers", [](DocumentObject& self, Args) { return Variant(std::make_shared<LayersObject>(self.core_)); });
    table.Get("Blocks", [](DocumentObject& self, Args) { return Variant(std::make_shared<BlocksObject>(self.core_)); });
    table.Get("SelectionSets", [](DocumentObject& self, Args) { return Variant(MakeSelectionSetsObject(self.core_)); });
    table.Method("GetVariable", [](DocumentObject& self, Args a) {
      platform::RequireArgs(a, 1, 1);
      const std::string name = platform::UpperAscii(ArgText(a[0]));
      // CMDACTIVE is not stored. It reads 1 while any sent command is still pending and 0
      // otherwise, as a 16-bit integer.
      if (name == "CMDACTIVE")
        return Variant(static_cast<std::int16_t>(self.core_->pending.empty() ? 0 : 1));
      return self.core_->db.GetVar(name);
    });
    table.Method("SetVariable", [](DocumentObject& self, Args a) {
      platform::RequireArgs(a, 2, 2);
      // The name is upper-cased before lookup, so variable names match in any case.
      self.SetVariable(platform::UpperAscii(ArgText(a[0])), a[1]);
      return Variant();
    });
    table.Method("SendCommand", [](DocumentObject& self, Args a) {
      platform::RequireArgs(a, 1, 1);
      const std::string text = ArgText(a[0]);
      // The command is only queued, not run: sent keeps every text, and pending holds the ones
      // CMDACTIVE reports as outstanding.
      self.core_->sent.push_back(text);
      self.core_->pending.push_back(text);
      return Variant();
    });
    table.Method("ObjectIdToObject", [](DocumentObject& self, Args a) {
      platform::RequireArgs(a, 1, 1);
      const std::int64_t id = a[0].ToInt64();
      if (!self.core_->db.Find(id)) Fail("no object with id " + std::to_string(id));
      return Variant(MakeEntityObject(self.core_, id));
    });
    table.Method("Regen", [](DocumentObject& self, Args a) {
      platform::RequireArgs(a, 0, 1);
      // The optional argument is ignored; a regen only counts up the core's regens.
      ++self.core_->regens;
      return Variant();
    });
  }

 private:
  // Checks run in a fixed order: unknown name, then read-only, then the value's kind, then its
  // range.
  void SetVariable(const std::string& name, const Variant& v) {
    Database& db = core_->db;
    const auto type = db.VarTypeOf(name);
    if (!type) Invalid("unknown system variable " + name);
    if (db.VarReadOnly(name)) Fail("the system variable " + name + " is read-only");
    switch (*type) {
      case VarType::Int: {
        // A real or text value is a type mismatch even when it holds a whole number.
        if (v.kind() != VarKind::Int16 && v.kind() != VarKind::Int32 && v.kind() != VarKind::Int64)
          throw HostError(hr::kTypeMismatch, name + " takes an integer");
        const std::int64_t i = v.ToInt64();
        static const std::map<std::string, std::pair<int, int>, std::less<>> ranges = {
            {"SNAPMODE", {0, 1}}, {"ORTHOMODE", {0, 1}}, {"AUNITS", {0, 4}},  {"ANGDIR", {0, 1}},
            {"PICKBOX", {0, 50}}, {"LUNITS", {1, 5}},    {"LUPREC", {0, 8}},  {"AUPREC", {0, 8}},
            {"CMDECHO", {0, 1}},  {"FILEDIA", {0, 1}},   {"OSMODE", {0, 32767}}};
        auto r = ranges.find(name);
        // Listed variables use their own inclusive range, and any other integer variable must fit
        // 16 bits. For example, PICKBOX 60 fails, an unlisted variable at 40000 fails, and one at
        // 300 passes.
        const bool ok = r == ranges.end() ? InRange(i, -32768, 32767)
                                          : InRange(i, r->second.first, r->second.second);
        if (!ok) Invalid("value out of range for " + name);
        // Every accepted range lies within -32768..32767, so the 16-bit cast keeps the value.
        db.SetVar(name, Variant(static_cast<std::int16_t>(i)));
        break;
      }
      case VarType::Real: {
        const double d = ArgReal(v);
        // Negative reals are rejected for every real variable except ANGBASE.
        if (d < 0 && name != "ANGBASE") Invalid("value out of range for " + name);
        db.SetVar(name, Variant(d));
        break;
      }
      case VarType::Text: {
        if (v.kind() != VarKind::Text) throw HostError(hr::kTypeMismatch, name + " takes a text");
        std::string s = v.text();
        if (name == "CLAYER") {
          const Layer* l = db.FindLayer(s);
          if (!l) Invalid("no layer named " + s);
          // CLAYER must name an existing layer and stores that layer's name as the database spells
          // it.
          s = l->name;
        }
        // "." selects the default arrowhead, which reads back as empty.
        if ((name == "DIMLDRBLK" || name == "DIMBLK") && s == ".") s.clear();
        db.SetVar(name, Variant(s));
        break;
      }
      // Point variables accept whatever ArgPoint converts to a point.
      case VarType::Point: db.SetPointVar(name, ArgPoint(v)); break;
    }
  }
};

// ---------------------------------------------------------------------------
// Application

class ApplicationObject : public TableObject<ApplicationObject> {
 public:
  explicit ApplicationObject(std::shared_ptr<HostCore> core) : TableObject(std::move(core)) {}

  static void AddMembers(Members& table) {
    table.Get("HWND", [](ApplicationObject& self, Args) { return Variant(self.core_->hwnd); });
    table.Get("ActiveDocument", [](ApplicationObject& self, Args) {
      // Each read of ActiveDocument builds a new DocumentObject over the same core.
      return Variant(std::make_shared<DocumentObject>(self.core_));
    });
    table.Get("Name", [](ApplicationObject&, Args) { return Variant("Embedded CAD"); });
    table.Get("Version", [](ApplicationObject&, Args) { return Variant("1.0"); });
    // Visible always reads true; the setter accepts any value and discards it.
    table.Property(
        "Visible", [](ApplicationObject&, Args) { return Variant(true); },
        [](ApplicationObject&, Args) { return Variant(); });
    // The three state method names are aliases, and each call returns a new StateObject.
    for (const char* name : {"GetAcadState", "GetGcadState", "GetZcadState"})
      table.Method(name, [](ApplicationObject& self, Args) { return Variant(std::make_shared<StateObject>(self.core_)); });
  }
};

}  // namespace

// The application object is the way in: the other objects of this file are reached from it through
// ActiveDocument.
ObjectRef MakeApplicationObject(std::shared_ptr<HostCore> core) {
  return std::make_shared<ApplicationObject>(std::move(core));
}

}  // namespace zavin::cad
