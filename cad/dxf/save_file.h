#pragma once

#include <filesystem>
#include <string_view>

namespace zavin::cad::dxf {

// Puts `bytes` at `file` as a whole or not at all: they are written and
// flushed beside it, an existing file is kept as NAME.bak when `backup`
// (replacing an older one), and the new file is renamed into place. Any failure raises DxfError
// saying why and leaves the existing file as it was.
void ReplaceFile(const std::filesystem::path& file, std::string_view bytes, bool backup = true);

// NAME.bak beside `file`.
std::filesystem::path BackupOf(const std::filesystem::path& file);

}  // namespace zavin::cad::dxf
