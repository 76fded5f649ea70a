#pragma once

// Drawing files: DXF open and save for the embedded host's database.
//
// A drawing is saved in the release and code page it was read in (AC1009 to
// AC1032; UTF-8 from AC1021 on), a new drawing as AC1021. Everything the
// database does not model (tables, objects, classes, header variables,
// paper space, other applications' data, entity properties, unmodelled
// entities) is written back as it was read; an entity that did not change is
// copied byte for byte, one that changed keeps every group the database does
// not interpret and its handle; new entities get fresh handles and
// $HANDSEED stays above them all. Arc angles are degrees in the file and
// radians in the database; a leader's arrow size travels as its own
// dimension-style override (DIMASZ, with DIMSCALE 1) in "ACAD" xdata.

#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "cad/db/database.h"

namespace zavin::cad {

// A file that cannot be read or written. `line` is the 1-based line of the
// fault, 0 when the fault concerns the whole file.
class DxfError : public std::runtime_error {
 public:
  DxfError(std::filesystem::path file, int line, const std::string& what);
  const std::filesystem::path& file() const { return file_; }
  int line() const { return line_; }

 private:
  std::filesystem::path file_;
  int line_;
};

// Header variables carried between the file and the database.
inline constexpr const char* kHeaderVars[] = {"AUNITS", "ANGBASE", "ANGDIR",
                                              "DIMASZ", "DIMLDRBLK", "DIMSCALE"};

struct DxfLoadReport {
  // Entity kinds the database keeps as read and draws, but cannot edit, by
  // DXF name, with counts.
  std::map<std::string, int> unmodelled;
  // Names in the APPID table.
  std::vector<std::string> app_ids;
};

// Replaces the contents of `db` with the drawing in `file`. The whole file is
// checked and read into a fresh database first, so a malformed or truncated
// file raises DxfError and leaves `db` untouched.
DxfLoadReport LoadDxf(const std::filesystem::path& file, Database& db);

struct DxfSaveOptions {
  // The file the drawing was opened from; saving onto it is refused unless
  // `overwrite_opened` is set.
  std::filesystem::path opened;
  bool overwrite_opened = false;
  // Save even when SaveLosses names something the file would lose.
  bool allow_loss = false;
  // Keep an existing file as NAME.bak (off for a caller's own temporary file).
  bool backup = true;
};

// What a save of `db` would leave out, one line per kind ("HATCH 2: copied
// from another drawing, kept only as an outline"); empty when the save is
// exact.
std::vector<std::string> SaveLosses(const Database& db);

// Writes the drawing. A drawing holding a NaN or infinite number, or one
// SaveLosses finds fault with (unless `allow_loss`), raises DxfError and
// writes nothing. The file is written beside the target and renamed into
// place; an existing file is kept as NAME.bak (see `backup`). A failed save leaves the
// existing file as it was.
void SaveDxf(const Database& db, const std::filesystem::path& file,
             const DxfSaveOptions& options = {});

}  // namespace zavin::cad
