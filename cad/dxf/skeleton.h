#pragma once

#include <string>

#include "cad/dxf/groups.h"

namespace zavin::cad::dxf {

// The file a new drawing is saved into: an empty AC1021 drawing.
std::string SkeletonText();

}  // namespace zavin::cad::dxf
