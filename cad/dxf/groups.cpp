/*
 * Reads and writes the DXF group stream. TypeOf sorts codes by range into real, integer and text
 * values, and GroupReader::Next checks each value against that type with ParseInt or ParseReal,
 * which trim blanks and take one leading '+'. The reader walks the bytes one line at a time,
 * skipping a UTF-8 byte order mark and one trailing CR per line, and keeps each group's byte
 * offsets; a pushed-back group is handed out before reading on.
 */
#include "cad/dxf/groups.h"

#include <charconv>
#include <cmath>

#include "cad/dxf/dxf_file.h"

namespace zavin::cad::dxf {

// Codes outside every listed range are text, so 0, 5, 100, 330 and 999 give Text; 1010-1059 are
// real and 1060-1071 integer.
ValueType TypeOf(int code) {
  if ((code >= 10 && code <= 59) || (code >= 110 && code <= 149) || (code >= 210 && code <= 239) ||
      (code >= 460 && code <= 469) || (code >= 1010 && code <= 1059))
    return ValueType::Real;
  if ((code >= 60 && code <= 99) || (code >= 160 && code <= 179) || (code >= 270 && code <= 289) ||
      (code >= 370 && code <= 389) || (code >= 400 && code <= 409) || (code >= 420 && code <= 429) ||
      (code >= 440 && code <= 459) || (code >= 1060 && code <= 1071))
    return ValueType::Int;
  return ValueType::Text;
}

std::string_view Trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// The whole trimmed text must be consumed: " 12 " gives 12, while "12a", "" and "+" give nothing.
std::optional<long long> ParseInt(std::string_view s) {
  const std::string_view t = Trim(s);
  long long v = 0;
  const char* first = t.data();
  if (!t.empty() && t[0] == '+') ++first;
  auto [p, ec] = std::from_chars(first, t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size() || first == t.data() + t.size()) return {};
  return v;
}

// from_chars accepts "inf" and "nan", so isfinite rejects them here; a value too large for a
// double fails as out of range.
std::optional<double> ParseReal(std::string_view s) {
  const std::string_view t = Trim(s);
  double v = 0;
  const char* first = t.data();
  if (!t.empty() && t[0] == '+') ++first;
  auto [p, ec] = std::from_chars(first, t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size() || first == t.data() + t.size() ||
      !std::isfinite(v))
    return {};
  return v;
}

// to_chars gives the shortest round-trip form, so 2.0 prints "2" and gets ".0"; "1e+20" already
// holds an 'e' and "inf" or "nan" an 'n', so they stay as they are.
std::string RealText(double v) {
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  std::string s(buf, p);
  if (s.find_first_of(".en") == std::string::npos) s += ".0";
  return s;
}

GroupReader::GroupReader(const std::filesystem::path& file, std::string_view bytes)
    : file_(file), bytes_(bytes) {
  if (bytes_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
}

void GroupReader::Fail(int line, const std::string& what) const { throw DxfError(file_, line, what); }

bool GroupReader::GetLine(std::string_view& s) {
  if (pos_ >= bytes_.size()) return false;
  const std::size_t nl = bytes_.find('\n', pos_);
  const std::size_t end = nl == std::string_view::npos ? bytes_.size() : nl;
  s = bytes_.substr(pos_, end - pos_);
  pos_ = nl == std::string_view::npos ? end : end + 1;
  ++line_;
  if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
  return true;
}

bool GroupReader::Next(Group& g) {
  if (pushed_) {
    g = *pushed_;
    pushed_.reset();
    return true;
  }
  g.begin = pos_;
  std::string_view code_line;
  if (!GetLine(code_line)) return false;
  g.line = line_;
  // A blank code line that is the last line of the bytes ends the stream instead of failing as a
  // missing code.
  if (Trim(code_line).empty() && pos_ >= bytes_.size()) return false;
  const auto code = ParseInt(code_line);
  if (!code || *code < 0 || *code > 1071)
    Fail(g.line, "group code expected, found \"" + std::string(code_line) + "\"");
  g.code = static_cast<int>(*code);
  if (!GetLine(g.value))
    Fail(g.line, "truncated: group " + std::to_string(g.code) + " has no value");
  if (g.value.size() > 65535) Fail(line_, "value longer than 65535 characters");
  switch (TypeOf(g.code)) {
    case ValueType::Real:
      if (!ParseReal(g.value))
        Fail(line_, "number expected for group " + std::to_string(g.code) + ", found \"" +
                        std::string(g.value) + "\"");
      break;
    case ValueType::Int:
      if (!ParseInt(g.value))
        Fail(line_, "integer expected for group " + std::to_string(g.code) + ", found \"" +
                        std::string(g.value) + "\"");
      break;
    case ValueType::Text: break;
  }
  g.end = pos_;
  return true;
}

// Codes below 10 get two spaces and codes below 100 one, so 0 becomes "  0", 10 " 10" and 330
// "330"; codes of four digits are written unpadded.
void GroupWriter::Put(int code, std::string_view value) {
  if (code < 10) out_ += "  ";
  else if (code < 100) out_ += ' ';
  out_ += std::to_string(code);
  out_ += eol_;
  out_ += value;
  out_ += eol_;
}

}  // namespace zavin::cad::dxf
