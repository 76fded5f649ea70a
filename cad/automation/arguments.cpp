/*
 * Holds the argument helpers shared by host object members. It converts Variant arguments into
 * numbers, texts, points and checked indexes, and raises HostError with an hr code when an
 * argument has the wrong kind or range. It also provides an ASCII case-insensitive name
 * comparison, a symbol-name check, and a shortcut that reads a selection filter's two arguments.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "cad/automation/host_object.h"

namespace zavin::cad {

namespace {
// Only ASCII a to z are folded. Other bytes are returned as unsigned values, so bytes of multibyte
// characters sort above all ASCII.
int Upper(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : static_cast<unsigned char>(c); }
}  // namespace

// Returns -1, 0 or 1. When one name is a prefix of the other, the shorter one comes first: "ab"
// against "ABC" gives -1, and "abc" against "ABC" gives 0.
int CompareNames(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int x = Upper(a[i]);
    const int y = Upper(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

void Fail(const std::string& text) { throw HostError(hr::kHostException, text); }
void Invalid(const std::string& text) { throw HostError(hr::kInvalidArg, text); }

// A missing trailing argument reads as the static Empty variant instead of indexing past the end.
const Variant& ArgAt(Args args, std::size_t i) {
  static const Variant empty;
  return i < args.size() ? args[i] : empty;
}

// Text is refused even when it would convert to a number, and so are Empty, arrays and objects. A
// value that converts to infinity or NaN is an invalid argument rather than a type mismatch.
double ArgReal(const Variant& v) {
  if (v.kind() == VarKind::Text || v.empty() || v.is_array() || v.kind() == VarKind::Object)
    throw HostError(hr::kTypeMismatch, "a number is required");
  const double d = v.ToDouble();
  if (!std::isfinite(d)) Invalid("number out of range");
  return d;
}

std::string ArgText(const Variant& v) {
  if (v.is_array() || v.kind() == VarKind::Object)
    throw HostError(hr::kTypeMismatch, "a text is required");
  return v.ToText();
}

// A non-array is reported as an invalid argument, not a type mismatch. With two coordinates, z
// keeps Point3's default.
Point3 ArgPoint(const Variant& v) {
  if (!v.is_array()) throw HostError(hr::kInvalidArg, "a point array is required");
  const auto& items = v.array().items;
  if (items.size() < 2 || items.size() > 3) Invalid("a point needs two or three coordinates");
  Point3 p;
  p.x = ArgReal(items[0]);
  p.y = ArgReal(items[1]);
  if (items.size() == 3) p.z = ArgReal(items[2]);
  return p;
}

Variant PointValue(const Point3& p) { return platform::MakePointArray(p.x, p.y, p.z); }

// The index must satisfy 0 <= i < count, so a count of 0 rejects every index.
std::int64_t ArgIndex(const Variant& v, std::size_t count) {
  const std::int64_t i = v.ToInt64();
  if (i < 0 || static_cast<std::size_t>(i) >= count) Invalid("index out of range");
  return i;
}

// A valid name has 1 to 255 bytes, none of the listed characters, and at least one non-space: "  "
// is refused, " a" is accepted.
bool ValidSymbolName(const std::string& name) {
  if (name.empty() || name.size() > 255) return false;
  if (name.find_first_of("<>/\\\":;?*|,=`") != std::string::npos) return false;
  return name.find_first_not_of(' ') != std::string::npos;
}

bool IsNameArg(const Variant& v) { return v.kind() == VarKind::Text; }

std::vector<FilterTerm> FilterArgs(Args args, std::size_t at) {
  return ParseFilter(ArgAt(args, at), ArgAt(args, at + 1));
}

void ThrowCancelled() { throw HostError(hr::kCancelled, "cancelled by user"); }

}  // namespace zavin::cad
