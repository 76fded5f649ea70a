#pragma once

// The group stream of a DXF file: pairs of a group code line and a value
// line. The reader checks every pair as it hands it out (integer codes,
// numbers where numbers belong) and keeps the byte offsets, so callers can
// copy the file's own bytes back out unchanged.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zavin::cad::dxf {

struct Group {
  int code = 0;
  std::string_view value;  // without the line end; raw bytes of the file
  int line = 0;            // 1-based line of the code
  std::size_t begin = 0;   // offset of the code line
  std::size_t end = 0;     // offset after the value line
};

enum class ValueType { Text, Real, Int };
ValueType TypeOf(int code);

std::string_view Trim(std::string_view s);
std::optional<long long> ParseInt(std::string_view s);
// Finite numbers only.
std::optional<double> ParseReal(std::string_view s);
// Shortest text that reads back as the same double ("1.0", not "1").
std::string RealText(double v);

class GroupReader {
 public:
  GroupReader(const std::filesystem::path& file, std::string_view bytes);

  // The next group; false at the end of the bytes. A malformed pair raises
  // DxfError naming the file and line.
  bool Next(Group& g);
  // Hands out `g` again on the next call.
  void PushBack(const Group& g) { pushed_ = g; }
  std::size_t offset() const { return pos_; }
  int line() const { return line_; }
  [[noreturn]] void Fail(int line, const std::string& what) const;

 private:
  bool GetLine(std::string_view& s);

  const std::filesystem::path& file_;
  std::string_view bytes_;
  std::size_t pos_ = 0;
  int line_ = 0;
  std::optional<Group> pushed_;
};

// Appends groups in the file's form: the code right-aligned in three
// columns, then the value, each line ended with `eol`.
class GroupWriter {
 public:
  explicit GroupWriter(std::string& out, std::string_view eol = "\n") : out_(out), eol_(eol) {}
  void Put(int code, std::string_view value);
  void Real(int code, double v) { Put(code, RealText(v)); }
  void Int(int code, long long v) { Put(code, std::to_string(v)); }
  void Raw(std::string_view bytes) { out_.append(bytes); }
  std::string& out() { return out_; }

 private:
  std::string& out_;
  std::string_view eol_;
};

}  // namespace zavin::cad::dxf
