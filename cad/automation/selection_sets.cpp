// The selection sets of the embedded host's document.

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "cad/automation/host_object.h"
#include "cad/db/selection.h"

namespace zavin::cad {

namespace {

// Script-facing wrapper around one shared SelectionData; the collection builds a new wrapper on
// every Item or Add call, so several wrappers can share one set and all see its changes.
class SelectionSetObject : public TableObject<SelectionSetObject> {
 public:
  SelectionSetObject(std::shared_ptr<HostCore> core, std::shared_ptr<SelectionData> data)
      : TableObject(std::move(core)), data_(std::move(data)) {}

  static void AddMembers(Members& table) {
    table.Get("Name", [](SelectionSetObject& self, Args) { return Variant(self.Live().name); });
    // Count reads through Ids, so entities erased from the drawing since the last read are dropped
    // before counting.
    table.Get("Count", [](SelectionSetObject& self, Args) { return Variant(static_cast<std::int32_t>(self.Ids().size())); });
    table.Method("Item", [](SelectionSetObject& self, Args a) {
      platform::RequireArgs(a, 1, 1);
      auto& ids = self.Ids();
      return Variant(MakeEntityObject(self.core_, ids[ArgIndex(a[0], ids.size())]));
    });
    table.Method("Clear", [](SelectionSetObject& self, Args) {
      self.Live().ids.clear();
      return Variant();
    });
    table.Method("Delete", [](SelectionSetObject& self, Args) {
      auto& sets = self.core_->selection_sets;
      // The flag is set before the list entry goes, because wrappers still held elsewhere keep the
      // data alive and must then fail through Live; a second Delete fails there too.
      self.Live().deleted = true;
      sets.erase(std::remove(sets.begin(), sets.end(), self.data_), sets.end());
      return Variant();
    });
    table.Method("Erase", [](SelectionSetObject& self, Args) {
      for (auto id : self.Ids()) self.core_->db.Erase(id);
      self.Live().ids.clear();
      return Variant();
    });
    table.Method("Select", [](SelectionSetObject& self, Args a) { return self.Select(a); });
    table.Method("SelectAtPoint", [](SelectionSetObject& self, Args a) {
      platform::RequireArgs(a, 1, 3);
      const Point3 p = ArgPoint(a[0]);
      // The filter starts at the second argument; at most one entity is added, and a miss adds
      // nothing.
      auto hit = self.core_->PickAt({p.x, p.y}, FilterArgs(a, 1));
      if (hit) self.AddIds({*hit});
      return Variant();
    });
    table.Method("SelectOnScreen", [](SelectionSetObject& self, Args a) {
      platform::RequireArgs(a, 0, 2);
      return self.SelectOnScreen(FilterArgs(a, 0));
    });
  }

 private:
  // Gate for every read and write of the data: it throws once any wrapper has deleted the set.
  SelectionData& Live() {
    if (data_->deleted) Fail("the selection set was deleted");
    return *data_;
  }

  // Members that have been erased since are dropped, looked for only after
  // the drawing lost an entity, so that reading a set takes constant time.
  std::vector<std::int64_t>& Ids() {
    SelectionData& set = Live();
    const Database& db = core_->db;
    // Database::Erase raises erasures() on each successful erase, so an equal count means nothing
    // vanished and the scan is skipped; members {5, 7} with 7 erased move the count from 3 to 4,
    // and the next read drops 7 and records 4.
    if (set.erasures_seen != db.erasures()) {
      std::erase_if(set.ids, [&db](std::int64_t id) { return db.Find(id) == nullptr; });
      set.erasures_seen = db.erasures();
    }
    return set.ids;
  }

  // Appends only ids not yet present, in first-seen order: found {2, 3, 3} on members {1, 2} gives
  // {1, 2, 3}. The whole set, not just the new ids, then becomes the previous selection that mode
  // 3 reads.
  void AddIds(const std::vector<std::int64_t>& found) {
    auto& ids = Ids();
    std::unordered_set<std::int64_t> present(ids.begin(), ids.end());
    for (auto id : found)
      if (present.insert(id).second) ids.push_back(id);
    core_->previous_selection = ids;
  }

  // Argument 0 is the mode, 1 and 2 the corners, read only by modes 0 and 1 through the rect
  // lambda, and the filter starts at argument 3; mode 2 and values outside 0 to 5 reach Invalid.
  Variant Select(Args a) {
    platform::RequireArgs(a, 1, 5);
    const std::int64_t mode = a[0].ToInt64();
    const auto filter = FilterArgs(a, 3);
    const auto rect = [&] {
      const Point3 p1 = ArgPoint(ArgAt(a, 1)), p2 = ArgPoint(ArgAt(a, 2));
      return Rect::FromCorners({p1.x, p1.y}, {p2.x, p2.y});
    };
    std::vector<std::int64_t> found;
    switch (mode) {
      case 0: found = core_->SelectWindow(rect(), filter); break;
      case 1: found = core_->SelectCrossing(rect(), filter); break;
      // Previous ids are kept only while the entity still exists and passes the current filter.
      case 3:
        for (auto id : core_->previous_selection)
          if (const Entity* e = core_->db.Find(id); e && PassesFilter(*e, filter)) found.push_back(id);
        break;
      case 4:
        if (const Entity* e = core_->db.LastEntity(); e && PassesFilter(*e, filter))
          found.push_back(e->id);
        break;
      // Every model-space entity passing the filter; block contents are not visited.
      case 5:
        for (const auto& [id, e] : core_->db.model_space())
          if (PassesFilter(e, filter)) found.push_back(id);
        break;
      default: Invalid("unsupported selection mode " + std::to_string(mode));
    }
    AddIds(found);
    return Variant();
  }

  // Picks add the entity under the pick box; a pick on empty space opens a
  // window whose second corner decides its kind (left to right: window,
  // right to left: crossing). Enter ends; ESC cancels with an error.
  Variant SelectOnScreen(const std::vector<FilterTerm>& filter) {
    // Checked before prompting, so a deleted set fails without asking the user anything.
    Live();
    std::vector<std::int64_t> found;
    auto add = [&](std::int64_t id) {
      if (std::find(found.begin(), found.end(), id) == found.end()) found.push_back(id);
    };
    for (;;) {
      const UserAnswer a = core_->Ask("Select objects: ", PromptKind::Select);
      if (a.kind == UserAnswer::Kind::Cancel) ThrowCancelled();
      if (a.kind == UserAnswer::Kind::Empty) break;
      // An entity answer is kept only if it lives in model space and passes the filter; either way
      // the prompt repeats.
      if (a.kind == UserAnswer::Kind::Entity && a.entity_id != 0) {
        const Entity* e = core_->db.Find(a.entity_id);
        if (e && core_->db.OwnerOf(a.entity_id) == kModelSpace && PassesFilter(*e, filter))
          add(a.entity_id);
        continue;
      }
      // PickAt gets no filter, so a pick on a filtered-out entity still counts as a hit: it adds
      // nothing but does not open a window either.
      if (auto hit = core_->PickAt({a.x, a.y}, {})) {
        const Entity* e = core_->db.Find(*hit);
        if (PassesFilter(*e, filter)) add(*hit);
        continue;
      }
      const UserAnswer b = core_->Ask("Specify opposite corner: ", PromptKind::Corner);
      if (b.kind == UserAnswer::Kind::Cancel) ThrowCancelled();
      // Enter at the corner prompt ends the whole selection and the pending window is dropped.
      if (b.kind == UserAnswer::Kind::Empty) break;
      const Rect r = Rect::FromCorners({a.x, a.y}, {b.x, b.y});
      // Dragging from a.x = 10 to b.x = 4 runs SelectCrossing; equal X counts as a window.
      for (auto id : b.x >= a.x ? core_->SelectWindow(r, filter) : core_->SelectCrossing(r, filter))
        add(id);
    }
    // Members are added only after Enter; a cancel throws first, so nothing picked in this session
    // is kept.
    AddIds(found);
    return Variant();
  }

  std::shared_ptr<SelectionData> data_;
};

class SelectionSetsObject : public TableObject<SelectionSetsObject> {
 public:
  explicit SelectionSetsObject(std::shared_ptr<HostCore> core) : TableObject(std::move(core)) {}

  static void AddMembers(Members& table) {
    table.Get("Count", [](SelectionSetsObject& self, Args) {
      return Variant(static_cast<std::int32_t>(self.core_->selection_sets.size()));
    });
    table.Method("Item", [](SelectionSetsObject& self, Args a) {
      platform::RequireArgs(a, 1, 1);
      auto& sets = self.core_->selection_sets;
      // Names match ignoring ASCII case, so "sel" finds a set added as "SEL"; the first match
      // wins.
      if (IsNameArg(a[0])) {
        for (auto& s : sets)
          if (platform::UpperAscii(s->name) == platform::UpperAscii(a[0].text()))
            return Variant(self.Wrap(s));
        Invalid("no selection set named " + a[0].text());
      }
      return Variant(self.Wrap(sets[ArgIndex(a[0], sets.size())]));
    });
    table.Method("Add", [](SelectionSetsObject& self, Args a) {
      platform::RequireArgs(a, 1, 1);
      const std::string name = ArgText(a[0]);
      if (!ValidSymbolName(name)) Invalid("invalid selection set name");
      for (auto& s : self.core_->selection_sets)
        if (platform::UpperAscii(s->name) == platform::UpperAscii(name))
          Invalid("a selection set named " + name + " already exists");
      auto data = std::make_shared<SelectionData>();
      data->name = name;
      // Appended at the end, so the new set's index equals the Count before the call.
      self.core_->selection_sets.push_back(data);
      return Variant(self.Wrap(data));
    });
  }

 private:
  ObjectRef Wrap(std::shared_ptr<SelectionData> d) {
    return std::make_shared<SelectionSetObject>(core_, std::move(d));
  }
};

}  // namespace

ObjectRef MakeSelectionSetsObject(std::shared_ptr<HostCore> core) {
  return std::make_shared<SelectionSetsObject>(std::move(core));
}

}  // namespace zavin::cad
