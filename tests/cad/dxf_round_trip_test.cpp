// Drawings made by another writer, in every release, come back whole: open,
// add a triangle, save, and ezdxf finds every original entity, table entry,
// object and header variable unchanged beside the new entities.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>

#include "cad/db/database.h"
#include "cad/dxf/dxf_file.h"

namespace zavin::cad {
namespace {

namespace fs = std::filesystem;

// The corpus folder comes from the compile definition ZAVIN_DXF_CORPUS_DIR.
const fs::path kCorpus = ZAVIN_DXF_CORPUS_DIR;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Probes for ezdxf by importing it with the system Python. An exit status of 0 means the import
// worked.
bool HaveEzdxf() { return std::system("/usr/bin/python3 -c 'import ezdxf' > /dev/null 2>&1") == 0; }

class DxfRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zavin_round_trip_" + std::to_string(std::random_device()()));
    fs::create_directories(dir_);
  }
  // Setting ZAVIN_KEEP keeps the folder so its files can be inspected after a run.
  void TearDown() override {
    if (!std::getenv("ZAVIN_KEEP")) fs::remove_all(dir_);
  }
  int Python(const std::string& args) const {
    // Each call overwrites out.txt with both output streams. The arguments go to the shell
    // unquoted.
    const std::string cmd = "/usr/bin/python3 " + args + " > " + (dir_ / "out.txt").string() + " 2>&1";
    return std::system(cmd.c_str());
  }
  fs::path dir_;
};

// What the triangle command leaves: three sides, the number in its circle.
void AddTriangle(Database& db) {
  db.AddLayer("H_HEN");
  db.Add(LineData{{0, 0, 0}, {30, 0, 0}}, "H_HEN");
  db.Add(LineData{{30, 0, 0}, {10, 20, 0}}, "H_HEN");
  db.Add(LineData{{10, 20, 0}, {0, 0, 0}}, "H_HEN");
  db.Add(CircleData{{13, 7, 0}, 2}, "H_HEN");
  db.Add(TextData{"三斜 1", {}, {13, 7, 0}, kAlignMiddleCenter, 2.5, 0}, "H_HEN");
}

TEST_F(DxfRoundTripTest, EveryCorpusDrawingComesBackWithOnlyTheTriangleAdded) {
  ASSERT_TRUE(HaveEzdxf()) << "/usr/bin/python3 with ezdxf (scripts/setup.sh installs python3-ezdxf)";
  const fs::path in = dir_ / "in", out = dir_ / "out";
  fs::create_directories(out);
  // make_corpus.py writes the drawings into `in`. Its output is shown if it fails.
  ASSERT_EQ(Python((kCorpus / "make_corpus.py").string() + " " + in.string()), 0) << Read(dir_ / "out.txt");
  std::string pairs;
  for (const auto& f : fs::directory_iterator(in)) {
    SCOPED_TRACE(f.path().filename().string());
    Database db;
    LoadDxf(f.path(), db);
    AddTriangle(db);
    EXPECT_TRUE(SaveLosses(db).empty());
    SaveDxf(db, out / f.path().filename());
    // Collects pairs of original and saved paths, which compare.py receives as arguments.
    pairs += " " + f.path().string() + " " + (out / f.path().filename()).string();
  }
  ASSERT_EQ(Python((kCorpus / "compare.py").string() + pairs), 0) << Read(dir_ / "out.txt");
  std::istringstream report(Read(dir_ / "out.txt"));
  int files = 0;
  // compare.py prints one line per file, so the count of lines must match the nine corpus
  // drawings.
  for (std::string line; std::getline(report, line); ++files) {
    SCOPED_TRACE(line);
    EXPECT_NE(line.find("differs=[]"), std::string::npos);
    EXPECT_NE(line.find("added=CIRCLE:1 LAYER:1 LINE:3 TEXT:1"), std::string::npos);
  }
  EXPECT_EQ(files, 9);
  std::cout << Read(dir_ / "out.txt");
}

}  // namespace
}  // namespace zavin::cad
