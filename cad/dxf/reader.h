#pragma once

#include <filesystem>
#include <string>

#include "cad/db/database.h"
#include "cad/dxf/dxf_file.h"

namespace zavin::cad::dxf {

// Reads the drawing in `bytes` (named `file` in errors) into a fresh
// database, which keeps the file's image as its source.
DxfLoadReport ReadDrawing(const std::filesystem::path& file, std::string bytes, Database& db);

}  // namespace zavin::cad::dxf
