#pragma once

// The groups of one database entity: written whole for a new entity, or
// merged into the record it was read from when it changed, so that every
// group the database does not interpret stays as it was.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cad/db/database.h"
#include "cad/dxf/file_image.h"
#include "cad/dxf/groups.h"

namespace zavin::cad::dxf {

// Hands out handles above every handle of the file.
class Handles {
 public:
  explicit Handles(std::uint64_t next) : next_(next) {}
  std::string Next();
  std::uint64_t next() const { return next_; }

 private:
  std::uint64_t next_;
};

struct EntityTarget {
  const FileImage& image;
  Handles& handles;
  std::string owner;  // handle of the owning block record
};

// Hash of the groups the database interprets for `e`, to tell whether an
// entity changed since it was read.
std::uint64_t Fingerprint(const Entity& e, const FileImage& image);

// Writes a new entity in full (a leader in a release without leaders as a
// polyline). False for an entity only a file can hold (OtherData).
bool WriteNew(GroupWriter& w, const Entity& e, const EntityTarget& t);

// Writes the record `raw` (the bytes it was read from) with the groups of
// the changed entity `e` in place of those it held.
void WriteChanged(GroupWriter& w, std::string_view raw, const Entity& e, const EntityTarget& t);

}  // namespace zavin::cad::dxf
