#pragma once

// Outlines of the entities the database does not model, for drawing and
// picking: hatches by their boundaries, texts as text, curves as polygons,
// splines by their fit or control points, dimensions by their definition
// points and text.

#include "cad/db/database.h"
#include "cad/dxf/code_page.h"
#include "cad/dxf/entity_builder.h"

namespace zavin::cad::dxf {

OtherData Preview(const RecordGroups& r, const Encoding& encoding);

}  // namespace zavin::cad::dxf
