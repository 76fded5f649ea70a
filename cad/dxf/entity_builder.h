#pragma once

// Turns the groups of one entity record into database form: the modelled
// kinds into their data, everything else into an outline to draw.

#include <string>
#include <vector>

#include "cad/db/database.h"
#include "cad/dxf/code_page.h"
#include "cad/dxf/groups.h"

namespace zavin::cad::dxf {

// An entity as the file gives it: its own groups (group 0 first) and, for a
// POLYLINE or an INSERT with attributes, the VERTEX or ATTRIB records that
// follow it, SEQEND last.
struct RecordGroups {
  std::vector<Group> head;
  std::vector<std::vector<Group>> children;
  std::string_view type() const { return head.empty() ? std::string_view() : Trim(head[0].value); }
};

struct BuildContext {
  const GroupReader& reader;  // names the file and line of a fault
  Encoding encoding;
  double dimasz = 2.5;  // header values for leaders without an override
  double dimscale = 1;
};

struct Built {
  EntityData data;
  std::string layer = "0";
  std::vector<XdataItem> xdata;
  bool paper = false;
};

// Raises DxfError for a damaged record the database would model (a vertex
// count that disagrees with the vertices, extended data out of order).
Built BuildEntity(const RecordGroups& r, const BuildContext& ctx);

// Whether a record is one the database models, and how: kinds it does not
// model, and modelled kinds it cannot place (a mirrored or tilted plane,
// unequal scales, an empty block name), become OtherData.
bool Modelled(const RecordGroups& r);

}  // namespace zavin::cad::dxf
