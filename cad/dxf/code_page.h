#pragma once

// Text encodings of drawing files. From AC1021 on every text is UTF-8;
// earlier releases store texts in the code page $DWGCODEPAGE names, with
// characters outside it written as \U+XXXX.

#include <string>
#include <string_view>

namespace zavin::cad::dxf {

struct Encoding {
  unsigned code_page = 0;  // Windows code page (932), 0 for UTF-8
  bool utf8() const { return code_page == 0; }
};

// How the texts of a file are to be read and written. `release` and
// `code_page` are $ACADVER and $DWGCODEPAGE as given (either may be empty).
// Bytes that already form valid UTF-8 with characters beyond ASCII are taken
// as UTF-8: many writers put UTF-8 under any code page. A file of an older
// release (or without a header) that names no code page and is not UTF-8 is
// read as Shift_JIS (932).
Encoding EncodingOf(std::string_view release, std::string_view code_page, std::string_view bytes);

// A text of the file in UTF-8, \U+XXXX escapes resolved. Bytes the code page
// does not define are kept as U+FFFD.
std::string Decode(std::string_view raw, const Encoding& enc);
// A UTF-8 text in the file's encoding; characters the code page lacks become
// \U+XXXX.
std::string Encode(std::string_view utf8, const Encoding& enc);

}  // namespace zavin::cad::dxf
