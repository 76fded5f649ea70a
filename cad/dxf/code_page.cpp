/*
 * Chooses the text encoding of a drawing file and converts texts between that encoding and UTF-8.
 * EncodingOf decides once per file from the release, the named code page and the raw bytes; Decode
 * and Encode then apply the resulting Encoding to each text. Pure-ASCII texts skip the code-page
 * conversion in both directions, but Decode still resolves their \U+XXXX escapes.
 */
#include "cad/dxf/code_page.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <cstdio>

#include "platform/text_encoding.h"

namespace zavin::cad::dxf {

namespace {

// Each \U+ followed by exactly four hex digits becomes that code point in UTF-8; any other
// backslash sequence is copied as it is, and a text without "\U+" is returned untouched at once.
std::string UnescapeUnicode(std::string_view s) {
  if (s.find("\\U+") == std::string_view::npos) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    std::uint32_t c = 0;
    if (s.compare(i, 3, "\\U+") == 0 && i + 7 <= s.size()) {
      auto [p, ec] = std::from_chars(s.data() + i + 3, s.data() + i + 7, c, 16);
      if (ec == std::errc() && p == s.data() + i + 7) {
        platform::AppendUtf8(c, out);
        i += 6;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

bool Ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Length of the UTF-8 sequence that starts with `lead`.
std::size_t SequenceLength(unsigned char lead) {
  // An invalid lead byte counts as length 1, so Encode moves on by one byte.
  return lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
}

char32_t CodePoint(std::string_view s) {
  const auto b = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(s[k])); };
  switch (s.size()) {
    case 1: return b(0);
    case 2: return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    case 3: return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    default: return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
  }
}

}  // namespace

// Release names compare as strings, so "AC1015" < "AC1021". Digits after "ANSI_" or "DOS" give the
// page: "ansi_932" upper-cases and yields 932; an absent or unparsable number leaves 0 and falls
// to the defaults below.
Encoding EncodingOf(std::string_view release, std::string_view code_page, std::string_view bytes) {
  if (!release.empty() && release >= "AC1021") return {};
  const bool ascii = Ascii(bytes);
  if (!ascii && platform::IsValidUtf8(bytes)) return {};
  std::string page;
  for (char c : code_page) page += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  unsigned number = 0;
  const std::string_view digits = page.starts_with("ANSI_") ? std::string_view(page).substr(5)
                                  : page.starts_with("DOS")  ? std::string_view(page).substr(3)
                                                             : std::string_view();
  std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (number != 0) return {number};
  // An empty page name matters only for non-ASCII bytes; otherwise 1252 is returned, which reads
  // ASCII the same.
  if (page.empty() && !ascii) return {platform::kSystemCodePage};
  return {1252};
}

std::string Decode(std::string_view raw, const Encoding& enc) {
  if (enc.utf8() || Ascii(raw)) return UnescapeUnicode(raw);
  return UnescapeUnicode(platform::CodePageToUtf8Replacing(raw, enc.code_page));
}

std::string Encode(std::string_view utf8, const Encoding& enc) {
  if (enc.utf8() || Ascii(utf8)) return std::string(utf8);
  std::string out;
  if (platform::Utf8ToCodePage(utf8, enc.code_page, out)) return out;
  // Converting the whole text failed, so it is redone one UTF-8 sequence at a time and only the
  // characters the page lacks are escaped; n is clamped so a cut-off sequence at the end reads no
  // further than the text.
  out.clear();
  std::string one;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = std::min(SequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    const std::string_view c = utf8.substr(i, n);
    if (platform::Utf8ToCodePage(c, enc.code_page, one)) {
      out += one;
    } else {
      char b[16];
      // Example: é missing from the page is written as \U+00E9.
      std::snprintf(b, sizeof b, "\\U+%04X", static_cast<unsigned>(CodePoint(c)));
      out += b;
    }
    i += n;
  }
  return out;
}

}  // namespace zavin::cad::dxf
