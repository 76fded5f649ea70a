/*
 * Writes a file's new bytes as a whole or not at all. WriteAll fills and fsyncs a NAME.part file
 * beside the target. ReplaceFile may keep the old file as the .bak path from BackupOf, then
 * renames the part file over the target, and removes the part file on any failure.
 */
#include "cad/dxf/save_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "cad/dxf/dxf_file.h"

namespace zavin::cad::dxf {

namespace fs = std::filesystem;

namespace {

void WriteAll(const fs::path& file, const fs::path& temp, std::string_view bytes) {
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw DxfError(file, 0, std::string("cannot create the file: ") + std::strerror(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    // A write interrupted by a signal is retried from the same offset.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // errno is saved first because close may overwrite it.
      const int err = errno;
      ::close(fd);
      throw DxfError(file, 0, std::string("cannot write the file: ") + std::strerror(err));
    }
    // Partial writes resume where they stopped: after 4096 of 10000 bytes, the next write starts
    // at offset 4096 and asks for 5904.
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0)
    throw DxfError(file, 0, std::string("cannot write the file: ") + std::strerror(errno));
}

}  // namespace

fs::path BackupOf(const fs::path& file) {
  fs::path bak = file;
  bak.replace_extension(".bak");
  return bak;
}

void ReplaceFile(const fs::path& file, std::string_view bytes, bool backup) {
  fs::path temp = file;
  temp += ".part";
  std::error_code ec;
  try {
    WriteAll(file, temp, bytes);
    if (backup && fs::exists(file, ec)) {
      const fs::path bak = BackupOf(file);
      fs::remove(bak, ec);
      // A hard link keeps the old file under the .bak name without copying it; if linking fails, a
      // full copy is tried with the same error_code.
      fs::create_hard_link(file, bak, ec);
      if (ec) fs::copy_file(file, bak, fs::copy_options::overwrite_existing, ec);
      if (ec) throw DxfError(file, 0, "cannot keep the previous file as " + bak.filename().string() + ": " + ec.message());
    }
    // On POSIX, rename replaces an existing target in one step, so the target holds either the old
    // or the new bytes.
    fs::rename(temp, file, ec);
    if (ec) throw DxfError(file, 0, "cannot write the file: " + ec.message());
  } catch (...) {
    // Whatever failed, the part file is removed and the same exception is rethrown; the target is
    // only altered by the rename.
    fs::remove(temp, ec);
    throw;
  }
}

}  // namespace zavin::cad::dxf
