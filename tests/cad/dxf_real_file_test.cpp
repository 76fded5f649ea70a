// Faults real drawings showed: each fixture is opened, given a line, saved
// and opened again; what the host does not model must come back unchanged.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "cad/db/database.h"
#include "cad/dxf/dxf_file.h"

namespace zavin::cad {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as raw bytes. Binary mode keeps CR bytes and non-ASCII bytes as they are,
// so the substring checks see exactly what was written.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Wraps a body in group-code/value line pairs: 0 SECTION, 2 and the name, the body, then 0 ENDSEC.
// For example, Section("ENTITIES", "") gives "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n", with no
// padding before the codes.
std::string Section(const std::string& name, const std::string& body) {
  return "0\nSECTION\n2\n" + name + "\n" + body + "0\nENDSEC\n";
}
std::string Header(const std::string& vars) { return Section("HEADER", vars); }
// Appends the closing 0/EOF pair after the sections the caller has already joined.
std::string File(const std::string& sections) { return sections + "0\nEOF\n"; }

// Header variable pair: group 9 names $ACADVER and group 1 carries its value. Header() prepends it
// where a release must be stated.
const std::string kRelease2000 = "9\n$ACADVER\n1\nAC1015\n";
const std::string kSjisLot = "\x92\x6e\x94\xd4";  // 地番 in Shift_JIS
// Definition of block B holding one LINE from (0,0,0) to (1,0,0). The mirrored and tilted fixtures
// insert it.
const std::string kBlockB = "0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n0\nENDBLK\n8\n0\n";

// One fixture of the mending test: the file bytes, a substring the saved file must still contain,
// and an optional extra check.
struct Fault {
  const char* name;
  std::string file;
  std::string kept;  // bytes the saved file must hold as they were
  // Gets the database loaded from the fixture (with the added text) and the saved file as text.
  // When this is null, only the checks shared by every fixture run.
  std::function<void(const Database& opened, const std::string& saved)> check;
};

class DxfRealFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps runs that share the temp directory apart. Each test reuses the same
    // in.dxf/out.dxf names inside its own folder.
    dir_ = fs::temp_directory_path() / ("zavin_real_" + std::to_string(std::random_device()()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Precondition: model space is not empty. The result is whatever entity the container's iteration
// yields first.
const Entity& First(const Database& db) { return db.model_space().begin()->second; }

// Builds nine levels L0..L8. L0 holds one line, each Ln holds ten inserts of Ln-1, and model space
// inserts L8 once, so expanding everything would give 10^8 copies of the line.
std::string NestedInserts() {
  std::string blocks = "0\nBLOCK\n8\n0\n2\nL0\n70\n0\n10\n0\n20\n0\n30\n0\n"
                       "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n0\nENDBLK\n8\n0\n";
  for (int level = 1; level <= 8; ++level) {
    blocks += "0\nBLOCK\n8\n0\n2\nL" + std::to_string(level) + "\n70\n0\n10\n0\n20\n0\n30\n0\n";
    for (int i = 0; i < 10; ++i)
      blocks += "0\nINSERT\n8\n0\n2\nL" + std::to_string(level - 1) + "\n10\n" + std::to_string(i * 2) +
                "\n20\n0\n30\n0\n";
    blocks += "0\nENDBLK\n8\n0\n";
  }
  return File(Section("BLOCKS", blocks) + Section("ENTITIES", "0\nINSERT\n8\n0\n2\nL8\n10\n0\n20\n0\n30\n0\n"));
}

// Builds 20000 layer entries L0..L19999, all with linetype CONTINUOUS. Colour is 1 + i % 200, so i
// = 199 gives 200 and i = 200 gives 1 again.
std::string ManyLayers() {
  std::string table = "0\nTABLE\n2\nLAYER\n70\n20000\n";
  for (int i = 0; i < 20000; ++i) table += "0\nLAYER\n2\nL" + std::to_string(i) + "\n70\n0\n62\n" + std::to_string(1 + i % 200) + "\n6\nCONTINUOUS\n";
  table += "0\nENDTAB\n";
  return File(Section("TABLES", table) + Section("ENTITIES", ""));
}

TEST_F(DxfRealFileTest, FaultsOfRealFilesAreMended) {
  // Dictionary C owns xrecord D, whose 1000/1071/1040 groups use extended-data codes. The whole
  // record is the kept substring, so it must come back byte for byte.
  const std::string xrecord =
      "0\nDICTIONARY\n5\nC\n330\n0\n100\nAcDbDictionary\n3\nDATA\n350\nD\n"
      "0\nXRECORD\n5\nD\n330\nC\n100\nAcDbXrecord\n1000\nblock data\n1071\n70000\n1040\n2.5\n";
  // An x scale of -1 mirrors the insert. The check expects such an insert to load as
  // EntityKind::Other.
  const std::string mirrored = "0\nINSERT\n8\n0\n2\nB\n10\n5\n20\n0\n30\n0\n41\n-1\n42\n1\n43\n1\n";
  // Three entities whose extrusion is not (0,0,1): the text and insert use (0,0,-1), and the
  // polyline uses (0,0.6,0.8).
  const std::string flipped = "0\nTEXT\n8\n0\n10\n5\n20\n5\n30\n0\n40\n2\n1\nflip\n210\n0\n220\n0\n230\n-1\n"
                              "0\nINSERT\n8\n0\n2\nB\n10\n5\n20\n0\n30\n0\n210\n0\n220\n0\n230\n-1\n"
                              "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n0\n10\n0\n20\n10\n10\n5\n20\n10\n210\n0\n220\n0.6\n230\n0.8\n";
  const std::string anonymous = "0\nBLOCK\n8\n0\n2\n*U1\n70\n1\n10\n0\n20\n0\n30\n0\n"
                                "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n0\nENDBLK\n8\n0\n";
  // An insert with an empty block name, a one-vertex leader, and a line whose layer value ends in
  // CR. All three must be saved exactly as read.
  const std::string kept_odd = "0\nINSERT\n8\n0\n2\n\n10\n1\n20\n1\n30\n0\n"
                               "0\nLEADER\n8\n0\n71\n1\n76\n1\n10\n0\n20\n0\n30\n0\n"
                               "0\nLINE\n8\nEDGE\r\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n";
  const Fault faults[] = {
      {"objects with extended-data groups", File(Section("ENTITIES", "") + Section("OBJECTS", xrecord)), xrecord,
       nullptr},
      {"mirrored insert", File(Section("BLOCKS", kBlockB) + Section("ENTITIES", mirrored)), mirrored,
       [](const Database& db, const std::string&) {
         EXPECT_EQ(First(db).kind(), EntityKind::Other) << "no uniform scale places it";
       }},
      {"mirrored and tilted planes", File(Section("BLOCKS", kBlockB) + Section("ENTITIES", flipped)), flipped,
       [](const Database& db, const std::string&) {
         auto it = db.model_space().begin();
         // The first two entities, the flipped text and insert, must both be Other. DxfName names
         // the one that is not.
         for (int i = 0; i < 2; ++i, ++it) EXPECT_EQ(it->second.kind(), EntityKind::Other) << DxfName(it->second);
         ASSERT_EQ(it->second.kind(), EntityKind::Other);
         // The third entity, the tilted polyline, is checked through the first vertex of its first
         // path.
         const auto& tilted = it->second.as<OtherData>()->paths.at(0);
         // Normal N = (0,0.6,0.8) gives Ax = (-1,0,0) and Ay = N×Ax = (0,-0.8,0.6). The OCS vertex
         // (0,10) therefore maps to 10·Ay = (0,-8,6).
         EXPECT_NEAR(tilted[0].y, -8, 1e-9) << "drawn in its plane (arbitrary axis), not at world (0, 10)";
         EXPECT_NEAR(tilted[0].z, 6, 1e-9);
       }},
      {"anonymous block", File(Section("BLOCKS", anonymous) + Section("ENTITIES", "0\nINSERT\n8\n0\n2\n*U1\n10\n0\n20\n0\n30\n0\n")),
       anonymous,
       [](const Database& db, const std::string&) { EXPECT_NE(db.FindBlock("*U1"), nullptr); }},
      {"dos932", File(Header(kRelease2000 + "9\n$DWGCODEPAGE\n3\ndos932\n") +
                      Section("ENTITIES", "0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2\n1\n" + kSjisLot + "\n")),
       kSjisLot,
       [](const Database& db, const std::string&) { EXPECT_EQ(First(db).as<TextData>()->text, "地番"); }},
      {"no header, Shift_JIS", File(Section("ENTITIES", "0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n2\n1\n" + kSjisLot + "\n")),
       kSjisLot,
       [](const Database& db, const std::string& saved) {
         // The loaded text must decode to the expected Unicode text. The saved file must not
         // contain its UTF-8 bytes, only the Shift_JIS form.
         EXPECT_EQ(First(db).as<TextData>()->text, "地番");
         EXPECT_EQ(saved.find("地番"), std::string::npos) << "no UTF-8 in a Shift_JIS file";
         EXPECT_NE(saved.find("\x8e\x4f\x8e\xce"), std::string::npos) << "the added text (三斜) in Shift_JIS";
       }},
      {"nested inserts", NestedInserts(), "2\nL8\n", nullptr},
      {"20,000 layers", ManyLayers(), "2\nL19999\n70\n0\n62\n",
       [](const Database& db, const std::string&) { EXPECT_EQ(db.layers().size(), 20001u); }},
      {"huge circle", File(Section("ENTITIES", "0\nCIRCLE\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1e308\n")), "40\n1e308\n",
       nullptr},
      {"entities another writer keeps", File(Section("ENTITIES", kept_odd)), kept_odd, nullptr},
  };
  // For each fixture: write it, load it, add a text, save, check the kept bytes, then reload the
  // saved file.
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.name);
    const fs::path in = dir_ / "in.dxf", out = dir_ / "out.dxf";
    std::ofstream(in, std::ios::binary) << f.file;
    Database db;
    ASSERT_NO_THROW(LoadDxf(in, db));
    // The added text has height 1e308, near the largest double. The save must write a finite
    // number, which the "inf" and "nan" searches below verify.
    db.Add(TextData{"三斜", {1, 2, 0}, {}, kAlignLeft, 1e308, 0}, "0");  // a height typed by mistake
    ASSERT_NO_THROW(SaveDxf(db, out));
    const std::string saved = Read(out);
    EXPECT_NE(saved.find(f.kept), std::string::npos);
    EXPECT_EQ(saved.find("inf"), std::string::npos);
    EXPECT_EQ(saved.find("nan"), std::string::npos);
    Database back;
    ASSERT_NO_THROW(LoadDxf(out, back)) << "the host reopens what it saved";
    // The reloaded file must have as many model-space entities as the database that was saved, the
    // added text included.
    EXPECT_EQ(back.model_space().size(), db.model_space().size());
    if (f.check) f.check(db, saved);
  }
}

// `dxf` with the blanks that right-align written group codes removed.
std::string Unpadded(const std::string& dxf) {
  std::string out;
  bool line_start = true;
  for (char ch : dxf) {
    // Drops blanks only at the start of a line. "  10" becomes "10", while blanks inside values
    // such as "block data" stay.
    if (line_start && ch == ' ') continue;
    line_start = ch == '\n';
    out += ch;
  }
  return out;
}

// A moved entity is written with its new position in place of the old one;
// every group the host does not interpret stays where it was: handle, owner,
// colour, lineweight, thickness, extrusion, a point's angle, and another
// application's extended data.
TEST_F(DxfRealFileTest, AMovedEntityKeepsEveryGroupTheHostDoesNotInterpret) {
  struct Case {
    const char* name;
    std::string head, before, after, tail;  // the record: its positions before and after the move
  };
  // Groups shared by every case: owner 1F, subclass, layer 0, colour 3 and lineweight 25. None of
  // them is touched by the move.
  const std::string entity = "330\n1F\n100\nAcDbEntity\n8\n0\n62\n3\n370\n25\n";
  const std::string other_app = "1001\nOTHER_APP\n1000\nmark\n1040\n0.25\n";
  // The move adds 10 to x. The expected text also requires the writer to print 11.0 in exactly
  // this form.
  const std::string at = "10\n1.0\n20\n2.0\n30\n0.0\n", to = "10\n11.0\n20\n2.0\n30\n0.0\n";
  const Case cases[] = {
      {"point", "0\nPOINT\n5\n2A\n" + entity + "100\nAcDbPoint\n", at, to,
       "39\n0.5\n210\n0.0\n220\n0.0\n230\n-1.0\n50\n30.0\n" + other_app},
      {"line", "0\nLINE\n5\n2B\n" + entity + "100\nAcDbLine\n", at + "11\n4.0\n21\n2.0\n31\n0.0\n",
       to + "11\n14.0\n21\n2.0\n31\n0.0\n", "39\n0.5\n" + other_app},
      {"circle", "0\nCIRCLE\n5\n2C\n" + entity + "100\nAcDbCircle\n", at, to,
       "40\n3.0\n39\n0.5\n" + other_app},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path in = dir_ / "in.dxf", out = dir_ / "out.dxf";
    std::ofstream(in, std::ios::binary)
        << File(Header(kRelease2000) + Section("ENTITIES", c.head + c.before + c.tail));
    Database db;
    LoadDxf(in, db);
    ASSERT_EQ(db.model_space().size(), 1u);
    Entity& e = db.model_space().begin()->second;
    // Only interpreted kinds are tested here. An Other entity would mean the loader did not model
    // the entity at all.
    ASSERT_NE(e.kind(), EntityKind::Other);
    Translate(e, 10, 0, 0);
    SaveDxf(db, out);
    const std::string saved = Unpadded(Read(out));
    // head, after and tail must appear as one run. This proves the new position replaced the old
    // one in place and nothing was inserted between them.
    EXPECT_NE(saved.find(c.head + c.after + c.tail), std::string::npos) << saved;
    Database back;
    LoadDxf(out, back);
    ASSERT_EQ(back.model_space().size(), 1u);
    const Entity& moved = back.model_space().begin()->second;
    EXPECT_EQ(moved.kind(), e.kind());
    // The three items are the 1001 application name, the 1000 string and the 1040 real, with the
    // application name first.
    ASSERT_EQ(moved.xdata.size(), 3u);
    EXPECT_EQ(moved.xdata[0].value.ToText(), "OTHER_APP");
  }
}

TEST_F(DxfRealFileTest, SavingOverAFileKeepsItAsBackup) {
  const fs::path file = dir_ / "plan.dxf";
  std::ofstream(file, std::ios::binary) << File(Section("ENTITIES", "0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"));
  const std::string before = Read(file);
  Database db;
  LoadDxf(file, db);
  db.AddLine({0, 0, 0}, {2, 2, 0});
  // With these options, the old bytes must end up in plan.bak, the file must hold the new drawing,
  // and no plan.dxf.part may remain.
  SaveDxf(db, file, {file, true});
  EXPECT_EQ(Read(dir_ / "plan.bak"), before);
  EXPECT_NE(Read(file), before);
  EXPECT_FALSE(fs::exists(dir_ / "plan.dxf.part"));
}

TEST_F(DxfRealFileTest, WhatTheFileCannotHoldNeedsConsent) {
  const fs::path other = dir_ / "other.dxf";
  std::ofstream(other, std::ios::binary)
      << File(Section("ENTITIES", "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n2\nSOLID\n70\n1\n71\n0\n91\n0\n"));
  Database source;
  LoadDxf(other, source);
  Database db;
  // Only the entity data is copied, so the saver has no file record to write back. SaveLosses
  // reports one loss mentioning "HATCH 1".
  db.Add(source.model_space().begin()->second.data, "0");  // copied: no file record to write
  ASSERT_EQ(SaveLosses(db).size(), 1u);
  EXPECT_NE(SaveLosses(db)[0].find("HATCH 1"), std::string::npos);
  // Without consent, the save throws DxfError and creates no file. The options with their third
  // field true allow the save.
  EXPECT_THROW(SaveDxf(db, dir_ / "a.dxf"), DxfError);
  EXPECT_FALSE(fs::exists(dir_ / "a.dxf"));
  SaveDxf(db, dir_ / "a.dxf", {{}, false, true});
  EXPECT_TRUE(fs::exists(dir_ / "a.dxf"));
}

}  // namespace
}  // namespace zavin::cad
