// LoadDxf: reads a drawing file into a FileImage (the file's bytes and where
// each part lies) and a database of the entities in it.

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "cad/dxf/entity_builder.h"
#include "cad/dxf/entity_writer.h"
#include "cad/dxf/file_image.h"
#include "cad/dxf/groups.h"
#include "cad/dxf/reader.h"
#include "cad/dxf/dxf_file.h"
#include "platform/automation.h"

namespace zavin::cad {

namespace {

using namespace dxf;
using platform::Variant;

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DxfError(file, 0, "cannot open the file");
  std::ostringstream all;
  all << in.rdbuf();
  if (in.bad()) throw DxfError(file, 0, "cannot read the file");
  return std::move(all).str();
}

// Expects an upper-case name; matches model and paper space blocks with either a '*' or '$'
// prefix.
bool LayoutBlock(std::string_view upper) {
  return upper == "*MODEL_SPACE" || upper.starts_with("*PAPER_SPACE") || upper == "$MODEL_SPACE" ||
         upper.starts_with("$PAPER_SPACE");
}

// A non-hex character, or a value needing more than 16 hex digits, yields 0, which never raises
// the largest handle. "FFFFFFFFFFFFFFFF" still fits because the check runs before each shift.
std::uint64_t HexValue(std::string_view s) {
  s = Trim(s);
  std::uint64_t v = 0;
  for (char c : s) {
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    if (d < 0 || v > (UINT64_MAX >> 4)) return 0;
    v = v << 4 | static_cast<unsigned>(d);
  }
  return v;
}

// Walks the file's sections once in order, recording offsets into the FileImage and building
// entities into the staged database. The encoding, the largest handle seen and whether the
// ENTITIES section is being read are shared across sections.
class Loader {
 public:
  Loader(const std::filesystem::path& file, FileImage& image, Database& db)
      : file_(file), image_(image), db_(db), reader_(file, image.bytes) {}

  // Counts entities the database keeps only as outlines, keyed by their DXF name.
  std::map<std::string, int> unmodelled;  // kinds kept as read, by DXF name
  std::vector<std::string> app_ids;

  // At the top level only SECTION and EOF groups are accepted. The encoding is fixed once, at the
  // first section other than HEADER, so a HEADER read before it has already supplied $ACADVER and
  // $DWGCODEPAGE; unknown sections are skipped whole.
  void Run() {
    Group g;
    bool eof = false;
    while (Next(g)) {
      if (g.code != 0) reader_.Fail(g.line, "\"" + std::string(Trim(g.value)) + "\" outside any section");
      const std::string_view v = Trim(g.value);
      if (v == "EOF") {
        image_.eof = g.begin;
        eof = true;
        break;
      }
      if (v == "ENDSEC") reader_.Fail(g.line, "ENDSEC without SECTION");
      if (v != "SECTION") reader_.Fail(g.line, "\"" + std::string(v) + "\" outside any section");
      Group name;
      if (!Next(name)) Truncated("?");
      const std::string section(Trim(name.value));
      if (section != "HEADER" && !encoding_known_) {
        image_.encoding = EncodingOf(image_.release, code_page_, image_.bytes);
        encoding_known_ = true;
      }
      if (section == "HEADER") Header();
      else if (section == "TABLES") Tables();
      else if (section == "BLOCKS") Blocks();
      else if (section == "ENTITIES") Entities();
      else Skip(section);
    }
    if (!eof) reader_.Fail(reader_.line(), "truncated: the file ends without EOF");
    // The next handle is the larger of $HANDSEED (or 1) and the largest 5 or 105 handle plus one,
    // so new handles never collide with existing ones.
    image_.next_handle = std::max(image_.next_handle, max_handle_ + 1);
  }

 private:
  // Every group passes here, so the largest handle of the file is known.
  bool Next(Group& g) {
    if (!reader_.Next(g)) return false;
    if (g.code == 5 || g.code == 105) {
      max_handle_ = std::max(max_handle_, HexValue(g.value));
      if (g.code == 5 && section_entities_) image_.handles = true;
    }
    return true;
  }
  [[noreturn]] void Truncated(const std::string& section) {
    reader_.Fail(reader_.line(), "truncated: section " + section + " has no ENDSEC and no EOF");
  }
  // Reads the next group of a section, failing on EOF, another SECTION or the end of the bytes.
  Group Inside(const std::string& section) {
    Group g;
    if (!Next(g)) Truncated(section);
    if (g.code == 0) {
      const std::string_view v = Trim(g.value);
      if (v == "EOF") reader_.Fail(g.line, "EOF inside section " + section);
      if (v == "SECTION") reader_.Fail(g.line, "section " + section + " is not closed by ENDSEC");
    }
    return g;
  }
  // The groups up to the next group 0, which is left for the next read.
  void Record(const std::string& section, std::vector<Group>& out) {
    for (;;) {
      Group g = Inside(section);
      if (g.code == 0) {
        reader_.PushBack(g);
        return;
      }
      out.push_back(g);
    }
  }

  void Skip(const std::string& section) {
    for (;;) {
      const Group g = Inside(section);
      if (g.code == 0 && Trim(g.value) == "ENDSEC") return;
    }
  }

  // A variable spans from its 9 group to the next 9 or 0 group; its span is stored under the name
  // without '$'. Groups before the first 9 have no name and are dropped.
  void Header() {
    image_.has_header = true;
    std::string name;
    std::size_t start = 0;
    std::vector<Group> groups;
    auto finish = [&](std::size_t end) {
      if (!name.empty()) {
        image_.header.emplace(name, Span{start, end});
        HeaderVar(name, groups);
      }
      groups.clear();
    };
    for (;;) {
      const Group g = Inside("HEADER");
      if (g.code == 0 || g.code == 9) finish(g.begin);
      if (g.code == 0) {
        if (Trim(g.value) == "ENDSEC") {
          image_.header_end = g.begin;
          return;
        }
        name.clear();
      } else if (g.code == 9) {
        name = std::string(Trim(g.value));
        if (name.starts_with("$")) name.erase(0, 1);
        start = g.begin;
      } else {
        groups.push_back(g);
      }
    }
  }

  // Only the first value group is used. $ACADVER, $DWGCODEPAGE and $HANDSEED are taken before the
  // kHeaderVars filter, so they count even when the database does not model them.
  void HeaderVar(const std::string& name, const std::vector<Group>& groups) {
    if (groups.empty()) return;
    const Group& g = groups.front();
    if (name == "ACADVER") image_.release = std::string(Trim(g.value));
    if (name == "DWGCODEPAGE") code_page_ = std::string(Trim(g.value));
    if (name == "HANDSEED") image_.next_handle = std::max<std::uint64_t>(HexValue(g.value), 1);
    if (std::find(std::begin(kHeaderVars), std::end(kHeaderVars), name) == std::end(kHeaderVars)) return;
    const auto type = db_.VarTypeOf(name);
    if (!type) return;
    Variant v;
    switch (TypeOf(g.code)) {
      case ValueType::Int: {
        // Integer values outside int32 fail rather than wrap.
        const long long n = *ParseInt(g.value);
        if (n < INT32_MIN || n > INT32_MAX)
          reader_.Fail(g.line, "header variable $" + name + " is out of range");
        v = Variant(static_cast<std::int32_t>(n));
        break;
      }
      case ValueType::Real: v = Variant(*ParseReal(g.value)); break;
      case ValueType::Text: v = Variant(std::string(Trim(g.value))); break;
    }
    try {
      if (type == VarType::Int) v = Variant(v.ToInt32());
      if (type == VarType::Real) v = Variant(v.ToDouble());
      if (type == VarType::Text) v = Variant(v.ToText());
    } catch (const std::exception&) {
      reader_.Fail(g.line, "header variable $" + name + " has an unusable value");
    }
    db_.SetVar(name, v);
    // Stores the value in text form as the database holds it after conversion, not as written in
    // the file.
    image_.header_read[name] = db_.GetVar(name).ToText();
  }

  // A TABLE's head gives its name (the first 2) and handle (5), and ENDTAB marks where new entries
  // go. Every other group 0 starts an entry, whose first 2 is its name, first 5 or 105 its handle,
  // and last 62 its colour.
  void Tables() {
    std::string table;
    for (;;) {
      const Group g = Inside("TABLES");
      if (g.code != 0) continue;
      const std::string_view v = Trim(g.value);
      if (v == "ENDSEC") return;
      if (v == "TABLE") {
        std::vector<Group> head;
        Record("TABLES", head);
        table.clear();
        std::string handle;
        for (const Group& h : head) {
          if (h.code == 2 && table.empty()) table = std::string(Trim(h.value));
          if (h.code == 5) handle = std::string(Trim(h.value));
        }
        image_.tables[table].handle = handle;
      } else if (v == "ENDTAB") {
        image_.tables[table].endtab = g.begin;
      } else {
        std::vector<Group> entry;
        Record("TABLES", entry);
        std::string name, handle;
        long long color = 0;  // negative: the layer is off
        for (const Group& h : entry) {
          if (h.code == 2 && name.empty()) name = std::string(Trim(h.value));
          if ((h.code == 5 || h.code == 105) && handle.empty()) handle = std::string(Trim(h.value));
          if (h.code == 62) color = ParseInt(h.value).value_or(0);
        }
        // An entry with no groups after its 0 ends at that group.
        const std::size_t end = entry.empty() ? g.end : entry.back().end;
        TableImage& t = image_.tables[table];
        const std::string upper = platform::UpperAscii(Decode(name, image_.encoding));
        t.names.insert(upper);
        t.handles[upper] = handle;
        if (table == "BLOCK_RECORD") t.entries[upper] = {g.begin, end};
        if (table == "LAYER" && !name.empty()) {
          Layer& layer = db_.AddLayer(Decode(name, image_.encoding));
          // A colour of 0 or beyond ±255 leaves the layer's colour as it was; -7 gives 7.
          if (color != 0 && std::llabs(color) <= 255) layer.color = static_cast<int>(std::llabs(color));
        }
        if (table == "APPID") app_ids.push_back(Decode(name, image_.encoding));
      }
    }
  }

  // One entity record from its group 0 `g`: with the VERTEX or ATTRIB records
  // and SEQEND that follow a POLYLINE or an INSERT.
  RecordGroups ReadRecord(const Group& g, const std::string& section) {
    RecordGroups r;
    r.head.push_back(g);
    Record(section, r.head);
    const std::string_view type = r.type();
    if (type != "POLYLINE" && type != "INSERT") return r;
    for (;;) {
      Group next = Inside(section);
      const std::string_view t = Trim(next.value);
      if (next.code == 0 && (t == "VERTEX" || t == "ATTRIB" || t == "SEQEND")) {
        r.children.push_back({next});
        Record(section, r.children.back());
        if (t == "SEQEND") return r;
      } else {
        reader_.PushBack(next);
        return r;
      }
    }
  }

  static std::size_t EndOf(const RecordGroups& r) {
    const auto& last = r.children.empty() ? r.head : r.children.back();
    return last.back().end;
  }

  // DIMASZ and DIMSCALE are read from the staged database at each entity, so header values read
  // earlier apply.
  BuildContext Context() const {
    return {reader_, image_.encoding, db_.GetVar("DIMASZ").ToDouble(), db_.GetVar("DIMSCALE").ToDouble()};
  }

  // Builds the entity of `r` into `owner` (or keeps it in the file only when
  // `owner` is none) and returns its record.
  EntityRecord Entity(const RecordGroups& r, std::optional<std::int64_t> owner) {
    EntityRecord rec{{r.head.front().begin, EndOf(r)}, 0, 0};
    if (!owner) return rec;
    Built b = BuildEntity(r, Context());
    if (b.paper && *owner == kModelSpace) return rec;
    // AddLayer is called only when the layer differs from the previous entity's, so runs of
    // entities on one layer make one call.
    if (b.layer != last_layer_) {
      db_.AddLayer(b.layer);
      last_layer_ = b.layer;
    }
    cad::Entity& e = db_.Add(std::move(b.data), std::move(b.layer), *owner);
    e.xdata = std::move(b.xdata);
    rec.id = e.id;
    // The fingerprint is taken right after adding, from the entity as read.
    rec.fingerprint = Fingerprint(e, image_);
    if (e.kind() == EntityKind::Other) ++unmodelled[DxfName(e)];
    return rec;
  }

  // A block's head gives its name (the first 2, decoded), its owner (330) and its origin
  // (10/20/30). If TABLES has already been read, the owner becomes the handle of the BLOCK_RECORD
  // entry with the same upper-case name. Layout blocks and unnamed blocks get no database block,
  // so their entities stay file-only.
  void Blocks() {
    image_.has_blocks = true;
    for (;;) {
      const Group g = Inside("BLOCKS");
      if (g.code != 0) continue;
      const std::string_view v = Trim(g.value);
      if (v == "ENDSEC") {
        image_.blocks_end = g.begin;
        return;
      }
      if (v != "BLOCK") continue;
      std::vector<Group> head;
      Record("BLOCKS", head);
      BlockImage block;
      block.bytes.begin = g.begin;
      Point3 origin;
      for (const Group& h : head) {
        if (h.code == 2 && block.name.empty()) block.name = Decode(Trim(h.value), image_.encoding);
        if (h.code == 330) block.owner = std::string(Trim(h.value));
        if (h.code == 10) origin.x = *ParseReal(h.value);
        if (h.code == 20) origin.y = *ParseReal(h.value);
        if (h.code == 30) origin.z = *ParseReal(h.value);
      }
      const std::string upper = platform::UpperAscii(block.name);
      if (auto t = image_.tables.find("BLOCK_RECORD"); t != image_.tables.end())
        if (auto h = t->second.handles.find(upper); h != t->second.handles.end() && !h->second.empty())
          block.owner = h->second;
      std::optional<std::int64_t> owner;
      if (!block.name.empty() && !LayoutBlock(upper)) {
        // A second definition of the same name fails instead of replacing the first.
        if (db_.FindBlock(block.name))
          reader_.Fail(g.line, "block \"" + block.name + "\" defined twice");
        block.id = db_.AddBlock(block.name, origin).id;
        owner = block.id;
      }
      for (;;) {
        Group e = Inside("BLOCKS");
        if (e.code != 0) continue;
        const std::string_view t = Trim(e.value);
        if (t == "ENDBLK") {
          block.endblk = e.begin;
          std::vector<Group> rest;
          Record("BLOCKS", rest);
          // The block's bytes include the groups of its ENDBLK record; endblk points at ENDBLK's
          // group 0.
          block.bytes.end = rest.empty() ? e.end : rest.back().end;
          break;
        }
        if (t == "ENDSEC" || t == "BLOCK") reader_.Fail(e.line, "block \"" + block.name + "\" has no ENDBLK");
        block.entities.push_back(Entity(ReadRecord(e, "BLOCKS"), owner));
      }
      image_.blocks.push_back(std::move(block));
    }
  }

  void Entities() {
    image_.has_entities = true;
    // The flag lets Next tell entity handles from table and block handles.
    section_entities_ = true;
    for (;;) {
      const Group g = Inside("ENTITIES");
      if (g.code != 0) continue;
      if (Trim(g.value) == "ENDSEC") {
        image_.entities_end = g.begin;
        section_entities_ = false;
        return;
      }
      image_.entities.push_back(Entity(ReadRecord(g, "ENTITIES"), kModelSpace));
    }
  }

  const std::filesystem::path& file_;
  FileImage& image_;
  Database& db_;
  GroupReader reader_;
  std::string code_page_;
  bool encoding_known_ = false;
  bool section_entities_ = false;
  std::uint64_t max_handle_ = 0;
  std::string last_layer_;
};

}  // namespace

DxfError::DxfError(std::filesystem::path file, int line, const std::string& what)
    : std::runtime_error((line > 0 ? file.string() + ":" + std::to_string(line) : file.string()) + ": " + what),
      file_(std::move(file)),
      line_(line) {}

namespace dxf {

DxfLoadReport ReadDrawing(const std::filesystem::path& file, std::string bytes, Database& db) {
  auto image = std::make_shared<FileImage>();
  image->bytes = std::move(bytes);
  if (image->bytes.find("\r\n") != std::string::npos) image->eol = "\r\n";
  Database staged;
  Loader loader(file, *image, staged);
  try {
    loader.Run();
  } catch (const DxfError&) {
    throw;
  } catch (const std::exception& e) {
    throw DxfError(file, 0, e.what());
  }
  staged.set_source(std::move(image));
  db = std::move(staged);
  DxfLoadReport report;
  report.unmodelled = std::move(loader.unmodelled);
  report.app_ids = std::move(loader.app_ids);
  return report;
}

}  // namespace dxf

DxfLoadReport LoadDxf(const std::filesystem::path& file, Database& db) {
  return dxf::ReadDrawing(file, ReadAll(file), db);
}

}  // namespace zavin::cad
