// SaveDxf: writes the drawing back into the file it was read from (or into
// an empty drawing), as a list of edits to that file's bytes: changed and
// erased entities, entities and blocks added, table entries for new layers,
// blocks and applications, and the header variables a save updates.

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_set>

#include "cad/dxf/entity_writer.h"
#include "cad/dxf/file_image.h"
#include "cad/dxf/reader.h"
#include "cad/dxf/save_file.h"
#include "cad/dxf/skeleton.h"
#include "cad/dxf/dxf_file.h"
#include "platform/automation.h"

namespace zavin::cad {

namespace {

using namespace dxf;

// One splice of the image: bytes [begin, end) are replaced by text. begin == end inserts, and
// empty text erases.
struct Edit {
  std::size_t begin, end;
  std::string text;
};

// Reads the skeleton once, on first use, and keeps only the parsed image; the database it was read
// into is discarded.
const FileImage& EmptyDrawing() {
  static const std::shared_ptr<const FileImage> image = [] {
    Database db;
    ReadDrawing("new drawing", SkeletonText(), db);
    return db.source();
  }();
  return *image;
}

// Turns database-against-image differences into edits, then splices them into the image's bytes.
// Run appends to known_, edits_, lost_ and losses and consumes handles, so each Composer is run
// once.
class Composer {
 public:
  // New handles continue from the image's next_handle, so they follow those the file already used.
  Composer(const Database& db, const FileImage& image)
      : db_(db), image_(image), handles_(image.next_handle) {}

  // One line per entity kind that could not be written fully, filled by Apply.
  std::vector<std::string> losses;

  std::string Run() {
    // Every id the file held, in model space or any block; a database entity outside this set is
    // new.
    for (const EntityRecord& r : image_.entities) known_.insert(r.id);
    for (const BlockImage& b : image_.blocks)
      for (const EntityRecord& r : b.entities) known_.insert(r.id);
    // The model-space owner handle, looked up by upper-cased name; "0" when the file has no such
    // record.
    const std::string model = Handle("BLOCK_RECORD", "*MODEL_SPACE");
    // Model space is diffed first because its result decides whether Header rewrites the extents.
    // Blocks, Tables and Header only add edits, and Apply then splices them all at once.
    const bool model_changed = Space(image_.entities, db_.model_space(), kModelSpace, model,
                                     image_.entities_end, image_.has_entities);
    Blocks();
    Tables();
    Header(model_changed);
    return Apply();
  }

 private:
  // Returns "0" when the table, the name or its handle is missing, so the result can always be
  // written as an owner group.
  std::string Handle(const std::string& table, const std::string& upper_name) const {
    auto t = image_.tables.find(table);
    if (t == image_.tables.end()) return "0";
    auto h = t->second.handles.find(upper_name);
    return h == t->second.handles.end() || h->second.empty() ? std::string("0") : h->second;
  }

  // Uses the image's own line ending, so inserted text matches the surrounding file.
  GroupWriter Writer(std::string& out) const { return GroupWriter(out, image_.eol); }

  // A section the file did not have.
  std::string NewSection(std::string_view name, std::string_view body) const {
    std::string section;
    GroupWriter s = Writer(section);
    s.Put(0, "SECTION");
    s.Put(2, name);
    s.Raw(body);
    s.Put(0, "ENDSEC");
    return section;
  }

  // The records of one space against the database's entities of it. Returns
  // whether anything changed.
  bool Space(const std::vector<EntityRecord>& records, const EntityMap& entities, std::int64_t owner_id,
             const std::string& owner, std::size_t end, bool exists) {
    // Compares one space's records with the database entities of that space and appends edits.
    bool changed = false;
    EntityTarget target{image_, handles_, owner};
    for (const EntityRecord& r : records) {
      // Records with id 0 have no database counterpart and are left as they stand.
      if (r.id == 0) continue;
      auto it = entities.find(r.id);
      // An entity no longer in the database has its record's bytes erased.
      if (it == entities.end()) {
        edits_.push_back({r.bytes.begin, r.bytes.end, {}});
        changed = true;
      } else if (Fingerprint(it->second, image_) != r.fingerprint) {
        std::string out;
        GroupWriter w = Writer(out);
        WriteChanged(w, std::string_view(image_.bytes).substr(r.bytes.begin, r.bytes.end - r.bytes.begin),
                     it->second, target);
        edits_.push_back({r.bytes.begin, r.bytes.end, std::move(out)});
        changed = true;
      }
    }
    std::string added;
    GroupWriter w = Writer(added);
    // Entities whose ids the file never held are appended. One that WriteNew cannot write fully is
    // counted by kind, and the space still counts as changed.
    for (const auto& [id, e] : entities) {
      if (known_.count(id)) continue;
      if (!WriteNew(w, e, target)) Lost(e);
      changed = true;
    }
    if (added.empty()) return changed;
    // Blocks always pass exists as true. Only a model space without an ENTITIES section reaches
    // the second branch, which gets a new section at EOF.
    if (exists) {
      edits_.push_back({end, end, std::move(added)});
    } else if (owner_id == kModelSpace) {
      edits_.push_back({image_.eof, image_.eof, NewSection("ENTITIES", added)});
    }
    return changed;
  }

  void Lost(const Entity& e) {
    ++lost_[DxfName(e)];
  }

  // Read blocks are diffed or removed. Blocks the file lacks are written anew, and their table
  // records go into BLOCK_RECORD.
  void Blocks() {
    std::set<std::int64_t> read;
    for (const BlockImage& b : image_.blocks) {
      // Only blocks with a nonzero id are recorded as read. A database block whose id matches a
      // skipped one is therefore written again as new.
      if (b.id == 0) continue;
      read.insert(b.id);
      const Block* block = db_.BlockById(b.id);
      // A block gone from the database loses its BLOCK…ENDBLK bytes and its BLOCK_RECORD entry,
      // which is found by upper-cased name.
      if (!block) {
        edits_.push_back({b.bytes.begin, b.bytes.end, {}});
        auto t = image_.tables.find("BLOCK_RECORD");
        if (t != image_.tables.end())
          if (auto e = t->second.entries.find(platform::UpperAscii(b.name)); e != t->second.entries.end())
            edits_.push_back({e->second.begin, e->second.end, {}});
        continue;
      }
      // Kept blocks are diffed like model space, and new entities are inserted at their ENDBLK
      // offset.
      Space(b.entities, block->entities, b.id, b.owner, b.endblk, true);
    }
    std::string records, blocks;
    for (const Block& b : db_.blocks()) {
      if (read.count(b.id)) continue;
      // One new handle per new block serves as its BLOCK_RECORD handle and as the owner written
      // into its BLOCK, ENDBLK and entities.
      const std::string record = handles_.Next();
      // Modern files get a BLOCK_RECORD entry; older files only get the BLOCK itself.
      if (image_.Modern()) {
        GroupWriter r = Writer(records);
        r.Put(0, "BLOCK_RECORD");
        r.Put(5, record);
        r.Put(330, TableHandle("BLOCK_RECORD"));
        r.Put(100, "AcDbSymbolTableRecord");
        r.Put(100, "AcDbBlockTableRecord");
        r.Put(2, Encode(b.name, image_.encoding));
      }
      GroupWriter w = Writer(blocks);
      Begin(w, "BLOCK", record);
      if (image_.Modern()) w.Put(100, "AcDbBlockBegin");
      w.Put(2, Encode(b.name, image_.encoding));
      w.Int(70, 0);
      w.Real(10, b.origin.x);
      w.Real(20, b.origin.y);
      w.Real(30, b.origin.z);
      w.Put(3, Encode(b.name, image_.encoding));
      w.Put(1, "");
      EntityTarget target{image_, handles_, record};
      for (const auto& [id, e] : b.entities)
        if (!WriteNew(w, e, target)) Lost(e);
      Begin(w, "ENDBLK", record);
      if (image_.Modern()) w.Put(100, "AcDbBlockEnd");
    }
    if (!records.empty()) AddEntries("BLOCK_RECORD", std::move(records));
    if (blocks.empty()) return;
    if (image_.has_blocks) {
      edits_.push_back({image_.blocks_end, image_.blocks_end, std::move(blocks)});
    } else {
      // A file without BLOCKS gets the section just before ENTITIES, or at EOF when there is no
      // ENTITIES either.
      const std::size_t at = image_.has_entities ? EntitiesStart() : image_.eof;
      edits_.push_back({at, at, NewSection("BLOCKS", blocks)});
    }
  }

  // Where the ENTITIES section starts: before its "0 SECTION".
  std::size_t EntitiesStart() const {
    // Searches backwards from entities_end for the name, then for "SECTION", then for two
    // newlines. For "  0\nSECTION\n  2\nENTITIES" this yields the offset of "  0"; a file starting
    // with that line yields 0.
    const std::size_t at = image_.bytes.rfind("ENTITIES", image_.entities_end);
    const std::size_t section = image_.bytes.rfind("SECTION", at);
    const std::size_t line = image_.bytes.rfind('\n', section);
    const std::size_t code = image_.bytes.rfind('\n', line - 1);
    return code == std::string::npos ? 0 : code + 1;
  }

  // Starts a BLOCK or ENDBLK record on layer 0. Each call takes a fresh handle, but only when the
  // file is modern or already carries handles.
  void Begin(GroupWriter& w, std::string_view type, const std::string& record) {
    w.Put(0, type);
    if (image_.Modern() || image_.handles) w.Put(5, handles_.Next());
    if (image_.Modern()) {
      w.Put(330, record);
      w.Put(100, "AcDbEntity");
    }
    w.Put(8, "0");
  }

  // The table's own handle, written as the 330 owner of new entries; "0" when the table or its
  // handle is absent.
  std::string TableHandle(const std::string& table) const {
    auto t = image_.tables.find(table);
    return t == image_.tables.end() || t->second.handle.empty() ? std::string("0") : t->second.handle;
  }

  // Entries are inserted just before the table's ENDTAB. When the table is absent or has no ENDTAB
  // offset, they are dropped.
  void AddEntries(const std::string& table, std::string text) {
    auto t = image_.tables.find(table);
    if (t == image_.tables.end() || t->second.endtab == 0) return;
    edits_.push_back({t->second.endtab, t->second.endtab, std::move(text)});
  }

  // Names are compared ASCII-upper-cased, so "Walls" matches an existing "WALLS".
  bool InTable(const std::string& table, const std::string& name) const {
    auto t = image_.tables.find(table);
    return t != image_.tables.end() && t->second.names.count(platform::UpperAscii(name));
  }

  // The 330 owner is the handle of the table named like the entry type, e.g. LAYER for a LAYER
  // entry.
  void Entry(GroupWriter& w, const std::string& type, const std::string& table_class) {
    w.Put(0, type);
    if (image_.Modern() || image_.handles) w.Put(5, handles_.Next());
    if (image_.Modern()) {
      w.Put(330, TableHandle(type));
      w.Put(100, "AcDbSymbolTableRecord");
      w.Put(100, table_class);
    }
  }

  void Tables() {
    std::string layers;
    for (const Layer& l : db_.layers()) {
      // Layers the file already lists are left untouched. New ones are written with flags 0, their
      // color and linetype CONTINUOUS.
      if (InTable("LAYER", l.name)) continue;
      GroupWriter w = Writer(layers);
      Entry(w, "LAYER", "AcDbLayerTableRecord");
      w.Put(2, Encode(l.name, image_.encoding));
      w.Int(70, 0);
      w.Int(62, l.color);
      w.Put(6, "CONTINUOUS");
    }
    if (!layers.empty()) AddEntries("LAYER", std::move(layers));
    std::vector<std::string> apps;
    // Collects each distinct 1001 application name in xdata that APPID lacks, in first-seen order,
    // across model space and every block.
    auto collect = [&](const EntityMap& m) {
      for (const auto& [id, e] : m)
        for (const auto& it : e.xdata)
          if (it.code == 1001) {
            const std::string name = it.value.ToText();
            if (!InTable("APPID", name) && std::find(apps.begin(), apps.end(), name) == apps.end())
              apps.push_back(name);
          }
    };
    collect(db_.model_space());
    for (const auto& b : db_.blocks()) collect(b.entities);
    std::string entries;
    for (const std::string& name : apps) {
      GroupWriter w = Writer(entries);
      Entry(w, "APPID", "AcDbRegAppTableRecord");
      w.Put(2, Encode(name, image_.encoding));
      w.Int(70, 0);
    }
    if (!entries.empty()) AddEntries("APPID", std::move(entries));
  }

  // Replaces the variable `name` (without '$') or adds it at the header's end.
  void SetHeader(const std::string& name, const std::string& groups) {
    // Does nothing when the file has no HEADER section, so such files never gain header variables.
    if (!image_.has_header) return;
    std::string text;
    GroupWriter w = Writer(text);
    w.Put(9, "$" + name);
    w.Raw(groups);
    // An existing variable's whole span is replaced; a missing one is inserted at the header's
    // end.
    if (auto it = image_.header.find(name); it != image_.header.end())
      edits_.push_back({it->second.begin, it->second.end, std::move(text)});
    else
      edits_.push_back({image_.header_end, image_.header_end, std::move(text)});
  }

  std::string PointGroups(const Point3& p) const {
    std::string s;
    GroupWriter w = Writer(s);
    w.Real(10, p.x);
    w.Real(20, p.y);
    w.Real(30, p.z);
    return s;
  }

  void Header(bool model_changed) {
    // A default-constructed database supplies each variable's initial value for variables the file
    // never set.
    static const Database defaults;
    for (const char* name : kHeaderVars) {
      const std::string now = db_.GetVar(name).ToText();
      auto read = image_.header_read.find(name);
      // A variable is written only when its text differs from what the file held, or from the
      // default if the file did not hold it.
      if (read != image_.header_read.end() ? read->second == now : defaults.GetVar(name).ToText() == now)
        continue;
      std::string g;
      GroupWriter w = Writer(g);
      switch (*db_.VarTypeOf(name)) {
        case VarType::Int: w.Int(70, db_.GetVar(name).ToInt32()); break;
        // ANGBASE uses group 50 and other reals use group 40, as in the skeleton's header.
        case VarType::Real: w.Real(std::string_view(name) == "ANGBASE" ? 50 : 40, db_.GetVar(name).ToDouble()); break;
        default: w.Put(1, Encode(db_.GetVar(name).ToText(), image_.encoding)); break;
      }
      SetHeader(name, g);
    }
    if (model_changed) Extents();
    // HANDSEED is written when handles were consumed or the header lacks it, and only for files
    // that use handles.
    if (image_.Modern() || image_.handles || image_.header.count("HANDSEED")) {
      const std::uint64_t seed = handles_.next();
      if (seed != image_.next_handle || !image_.header.count("HANDSEED")) {
        std::string g;
        GroupWriter w = Writer(g);
        w.Put(5, Handles(seed).Next());
        SetHeader("HANDSEED", g);
      }
    }
  }

  // $EXTMIN and $EXTMAX take in what the model space holds now, together
  // with the extents the file gave (which cover what only the file draws).
  void Extents() {
    // No extents, for example an empty model space, or non-finite ones leave $EXTMIN and $EXTMAX
    // as the file had them.
    const auto ext = db_.Extents();
    if (!ext) return;
    Point3 lo = ext->first, hi = ext->second;
    auto finite = [](const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
    if (!finite(lo) || !finite(hi)) return;
    // Reads a stored header point's 10/20/30 groups, and reports true only if an x group was
    // found.
    auto read = [&](const char* name, Point3& p) {
      auto it = image_.header.find(name);
      if (it == image_.header.end()) return false;
      GroupReader r("header", std::string_view(image_.bytes).substr(it->second.begin, it->second.end - it->second.begin));
      Group g;
      bool any = false;
      while (r.Next(g)) {
        if (g.code == 10) p.x = *ParseReal(g.value), any = true;
        if (g.code == 20) p.y = *ParseReal(g.value);
        if (g.code == 30) p.z = *ParseReal(g.value);
      }
      return any;
    };
    Point3 old_lo, old_hi;
    // The old extents are merged only if both exist, are ordered and have |x| below 1e19. The
    // skeleton's 1e+20 / -1e+20 pair fails the ordering test, so only current extents are written.
    if (read("EXTMIN", old_lo) && read("EXTMAX", old_hi) && old_lo.x <= old_hi.x && old_lo.y <= old_hi.y &&
        std::fabs(old_lo.x) < 1e19 && std::fabs(old_hi.x) < 1e19) {
      lo = {std::min(lo.x, old_lo.x), std::min(lo.y, old_lo.y), std::min(lo.z, old_lo.z)};
      hi = {std::max(hi.x, old_hi.x), std::max(hi.y, old_hi.y), std::max(hi.z, old_hi.z)};
    }
    SetHeader("EXTMIN", PointGroups(lo));
    SetHeader("EXTMAX", PointGroups(hi));
  }

  std::string Apply() {
    // Sorted by start, stably, so edits at the same offset keep the order they were added in.
    std::stable_sort(edits_.begin(), edits_.end(), [](const Edit& a, const Edit& b) { return a.begin < b.begin; });
    for (const auto& [kind, n] : lost_)
      losses.push_back(kind + " " + std::to_string(n) +
                       ": not read from this drawing's file, so only its outline is known");
    std::string out;
    out.reserve(image_.bytes.size() + 4096);
    std::size_t pos = 0;
    // Copies the unchanged bytes between edits. With one edit {10, 20, "X"} on a 30-byte image,
    // the output is bytes 0–9, then "X", then bytes 20–29.
    for (const Edit& e : edits_) {
      if (e.begin < pos) continue;  // inside a span already replaced
      out.append(image_.bytes, pos, e.begin - pos);
      out += e.text;
      pos = e.end;
    }
    out.append(image_.bytes, pos, std::string::npos);
    return out;
  }

  const Database& db_;
  const FileImage& image_;
  Handles handles_;
  std::unordered_set<std::int64_t> known_;
  std::vector<Edit> edits_;
  std::map<std::string, int> lost_;
};

// When both paths exist they are compared by filesystem identity, so links and other spellings
// match; otherwise by weakly canonical path.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  if (std::filesystem::exists(a, ec) && std::filesystem::exists(b, ec))
    return std::filesystem::equivalent(a, b, ec);
  return std::filesystem::weakly_canonical(a, ec) == std::filesystem::weakly_canonical(b, ec);
}

// Every number the file would carry, so that a NaN or infinity in the
// drawing fails the save instead of writing a file no reader takes back.
void CheckFinite(const Database& db, const std::filesystem::path& file) {
  // Checks every coordinate, size and angle of each entity kind, and the xdata points (1010–1013)
  // and reals (1040–1042).
  auto check = [&](const Entity& e) {
    bool ok = true;
    auto num = [&ok](double v) { ok = ok && std::isfinite(v); };
    auto pt = [&num](const Point3& p) { num(p.x); num(p.y); num(p.z); };
    std::visit(
        [&](const auto& d) {
          using T = std::decay_t<decltype(d)>;
          if constexpr (std::is_same_v<T, LineData>) { pt(d.start); pt(d.end); }
          if constexpr (std::is_same_v<T, CircleData>) { pt(d.center); num(d.radius); }
          if constexpr (std::is_same_v<T, PointData>) pt(d.position);
          if constexpr (std::is_same_v<T, ArcData>) {
            pt(d.center); num(d.radius); num(d.start_angle); num(d.end_angle);
          }
          if constexpr (std::is_same_v<T, PolylineData>) {
            num(d.elevation);
            for (const auto& [x, y] : d.vertices) { num(x); num(y); }
            for (double b : d.bulges) num(b);
          }
          if constexpr (std::is_same_v<T, TextData>) {
            pt(d.insertion); pt(d.alignment_point); num(d.height); num(d.rotation);
          }
          if constexpr (std::is_same_v<T, BlockRefData>) { pt(d.insertion); num(d.scale); num(d.rotation); }
          if constexpr (std::is_same_v<T, LeaderData>) {
            for (const auto& v : d.vertices) pt(v);
            num(d.arrow_size);
          }
        },
        e.data);
    for (const auto& it : e.xdata) {
      if ((it.code >= 1010 && it.code <= 1013) && it.value.is_array())
        for (const auto& c : it.value.array().items) num(c.ToDouble());
      if (it.code >= 1040 && it.code <= 1042) num(it.value.ToDouble());
    }
    if (!ok)
      throw DxfError(file, 0, std::string(DxfName(e)) + " " + std::to_string(e.id) +
                                  " holds a number that is not finite; nothing was written");
  };
  for (const auto& [id, e] : db.model_space()) check(e);
  for (const auto& b : db.blocks())
    for (const auto& [id, e] : b.entities) check(e);
  // Real header variables are checked too, since Header writes them through group 40 or 50.
  for (const char* name : kHeaderVars)
    if (db.VarTypeOf(name) == VarType::Real && !std::isfinite(db.GetVar(name).ToDouble()))
      throw DxfError(file, 0, std::string("$") + name + " is not finite; nothing was written");
}

// A database not read from a file is saved into the empty drawing.
const FileImage& ImageOf(const Database& db) { return db.source() ? *db.source() : EmptyDrawing(); }

}  // namespace

// Composes without writing, to report what a save would lose.
std::vector<std::string> SaveLosses(const Database& db) {
  Composer c(db, ImageOf(db));
  c.Run();
  return c.losses;
}

void SaveDxf(const Database& db, const std::filesystem::path& file, const DxfSaveOptions& options) {
  if (!options.opened.empty() && !options.overwrite_opened && SameFile(file, options.opened))
    throw DxfError(file, 0, "refusing to overwrite the drawing that was opened; save under another name");
  // Order: the opened-file check, the finiteness check, composition, then the loss check. Nothing
  // touches the disk before ReplaceFile.
  CheckFinite(db, file);
  Composer c(db, ImageOf(db));
  const std::string text = c.Run();
  // Losses abort the save unless allow_loss is set, and the message lists each kind with its
  // count.
  if (!c.losses.empty() && !options.allow_loss) {
    std::string what = "the file would lose what it cannot hold; nothing was written:";
    for (const std::string& l : c.losses) what += "\n  " + l;
    throw DxfError(file, 0, what);
  }
  ReplaceFile(file, text, options.backup);
}

}  // namespace zavin::cad
