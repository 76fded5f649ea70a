/*
 * Builds the text of an empty drawing from a compact table of group pairs. Each '|'-terminated
 * piece is split at its first space into an integer code and a value. GroupWriter then writes
 * these in the table's order: HEADER, TABLES, BLOCKS, an empty ENTITIES section, OBJECTS and EOF.
 * Nothing is cached here; every call rebuilds the string from the constant.
 */
#include "cad/dxf/skeleton.h"

#include <string_view>

namespace zavin::cad::dxf {

namespace {

// The empty drawing a new drawing is saved into, release AC1021: the tables,
// layout blocks and objects every reader expects. One "code value" pair per
// '|'.
constexpr std::string_view kSkeleton =
    "0 SECTION|2 HEADER|9 $ACADVER|1 AC1021|9 $DWGCODEPAGE|3 ANSI_1252|9 $HANDSEED|5 35|"
    "9 $EXTMIN|10 1e+20|20 1e+20|30 1e+20|9 $EXTMAX|10 -1e+20|20 -1e+20|30 -1e+20|"
    "9 $AUNITS|70 0|9 $ANGBASE|50 0.0|9 $ANGDIR|70 0|9 $DIMASZ|40 2.5|9 $DIMLDRBLK|1 |9 $DIMSCALE|40 1.0|"
    "0 ENDSEC|"
    "0 SECTION|2 TABLES|"
    "0 TABLE|2 VPORT|5 8|100 AcDbSymbolTable|70 1|"
    "0 VPORT|5 30|100 AcDbSymbolTableRecord|100 AcDbViewportTableRecord|2 *Active|70 0|10 0.0|20 0.0|11 1.0|21 1.0|12 286.3055555555555|22 148.5|13 0.0|23 0.0|14 10.0|24 10.0|15 10.0|25 10.0|16 0.0|26 0.0|36 1.0|17 0.0|27 0.0|37 0.0|40 297.0|41 1.92798353909465|42 50.0|43 0.0|44 0.0|50 0.0|51 0.0|71 0|72 100|73 1|74 3|75 1|76 1|77 0|78 0|281 0|65 1|110 0.0|120 0.0|130 0.0|111 1.0|121 0.0|131 0.0|112 0.0|122 1.0|132 0.0|79 0|146 0.0|"
    "0 ENDTAB|"
    "0 TABLE|2 LTYPE|5 5|100 AcDbSymbolTable|70 3|"
    "0 LTYPE|5 14|100 AcDbSymbolTableRecord|100 AcDbLinetypeTableRecord|2 BYBLOCK|70 0|3 |72 65|73 0|40 0.0|"
    "0 LTYPE|5 15|100 AcDbSymbolTableRecord|100 AcDbLinetypeTableRecord|2 BYLAYER|70 0|3 |72 65|73 0|40 0.0|"
    "0 LTYPE|5 16|100 AcDbSymbolTableRecord|100 AcDbLinetypeTableRecord|2 CONTINUOUS|70 0|3 Solid line|72 65|73 0|40 0.0|"
    "0 ENDTAB|"
    "0 TABLE|2 LAYER|5 2|100 AcDbSymbolTable|70 1|"
    "0 LAYER|5 10|100 AcDbSymbolTableRecord|100 AcDbLayerTableRecord|2 0|70 0|62 7|6 CONTINUOUS|370 0|390 F|"
    "0 ENDTAB|"
    "0 TABLE|2 STYLE|5 3|100 AcDbSymbolTable|70 1|"
    "0 STYLE|5 31|100 AcDbSymbolTableRecord|100 AcDbTextStyleTableRecord|2 Standard|70 0|40 0.0|41 1.0|50 0.0|71 0|42 2.5|3 |4 |1001 ACAD|1000 txt|1071 0|"
    "0 ENDTAB|"
    "0 TABLE|2 VIEW|5 6|100 AcDbSymbolTable|70 0|"
    "0 ENDTAB|"
    "0 TABLE|2 UCS|5 7|100 AcDbSymbolTable|70 0|"
    "0 ENDTAB|"
    "0 TABLE|2 APPID|5 9|100 AcDbSymbolTable|70 1|"
    "0 APPID|5 12|100 AcDbSymbolTableRecord|100 AcDbRegAppTableRecord|2 ACAD|70 0|"
    "0 ENDTAB|"
    "0 TABLE|2 DIMSTYLE|5 A|100 AcDbSymbolTable|70 1|100 AcDbDimStyleTable|71 0|"
    "0 DIMSTYLE|105 27|100 AcDbSymbolTableRecord|100 AcDbDimStyleTableRecord|2 Standard|41 2.5|42 0.625|43 3.75|44 1.0|70 0|73 0|74 0|77 1|78 8|140 2.5|141 2.5|143 0.03937007874016|147 0.625|171 3|172 1|271 2|272 2|274 3|278 44|283 0|284 8|340 31|"
    "0 ENDTAB|"
    "0 TABLE|2 BLOCK_RECORD|5 1|100 AcDbSymbolTable|70 1|"
    "0 BLOCK_RECORD|5 1F|100 AcDbSymbolTableRecord|100 AcDbBlockTableRecord|2 *Model_Space|340 22|"
    "0 BLOCK_RECORD|5 1B|100 AcDbSymbolTableRecord|100 AcDbBlockTableRecord|2 *Paper_Space|340 1E|"
    "0 BLOCK_RECORD|5 23|100 AcDbSymbolTableRecord|100 AcDbBlockTableRecord|2 *Paper_Space0|340 26|"
    "0 ENDTAB|"
    "0 ENDSEC|"
    "0 SECTION|2 BLOCKS|"
    "0 BLOCK|5 20|100 AcDbEntity|8 0|100 AcDbBlockBegin|2 *Model_Space|70 0|10 0.0|20 0.0|30 0.0|3 *Model_Space|1 |"
    "0 ENDBLK|5 21|100 AcDbEntity|8 0|100 AcDbBlockEnd|"
    "0 BLOCK|5 1C|100 AcDbEntity|67 1|8 0|100 AcDbBlockBegin|2 *Paper_Space|70 0|10 0.0|20 0.0|30 0.0|3 *Paper_Space|1 |"
    "0 ENDBLK|5 1D|100 AcDbEntity|67 1|8 0|100 AcDbBlockEnd|"
    "0 BLOCK|5 24|100 AcDbEntity|8 0|100 AcDbBlockBegin|2 *Paper_Space0|70 0|10 0.0|20 0.0|30 0.0|3 *Paper_Space0|1 |"
    "0 ENDBLK|5 25|100 AcDbEntity|8 0|100 AcDbBlockEnd|"
    "0 ENDSEC|"
    "0 SECTION|2 ENTITIES|"
    "0 ENDSEC|"
    "0 SECTION|2 OBJECTS|"
    "0 DICTIONARY|5 C|330 0|100 AcDbDictionary|280 0|281 1|3 ACAD_GROUP|350 D|3 ACAD_LAYOUT|350 1A|3 ACAD_MLINESTYLE|350 17|3 ACAD_PLOTSETTINGS|350 19|3 ACAD_PLOTSTYLENAME|350 E|3 AcDbVariableDictionary|350 32|"
    "0 DICTIONARY|5 D|330 C|100 AcDbDictionary|280 0|281 1|"
    "0 ACDBDICTIONARYWDFLT|5 E|330 C|100 AcDbDictionary|281 1|3 Normal|350 F|100 AcDbDictionaryWithDefault|340 F|"
    "0 ACDBPLACEHOLDER|5 F|330 E|"
    "0 DICTIONARY|5 17|330 C|100 AcDbDictionary|280 0|281 1|3 Standard|350 18|"
    "0 MLINESTYLE|5 18|330 17|100 AcDbMlineStyle|2 STANDARD|70 0|3 |62 256|51 90.0|52 90.0|71 2|49 0.5|62 256|6 BYLAYER|49 -0.5|62 256|6 BYLAYER|"
    "0 DICTIONARY|5 19|330 C|100 AcDbDictionary|280 0|281 1|"
    "0 DICTIONARY|5 1A|330 C|100 AcDbDictionary|281 1|3 Layout1|350 1E|3 Layout2|350 26|3 Model|350 22|"
    "0 LAYOUT|5 1E|330 1A|100 AcDbPlotSettings|1 |2 none_device|4 |6 |40 0.0|41 0.0|42 0.0|43 0.0|44 0.0|45 0.0|46 0.0|47 0.0|48 0.0|49 0.0|140 0.0|141 0.0|142 1.0|143 1.0|70 688|72 0|73 0|74 5|7 |75 16|147 1.0|148 0.0|149 0.0|100 AcDbLayout|1 Layout1|70 1|71 1|10 0.0|20 0.0|11 420.0|21 297.0|12 0.0|22 0.0|32 0.0|14 1e+20|24 1e+20|34 1e+20|15 -1e+20|25 -1e+20|35 -1e+20|146 0.0|13 0.0|23 0.0|33 0.0|16 1.0|26 0.0|36 0.0|17 0.0|27 1.0|37 0.0|76 0|330 1B|"
    "0 LAYOUT|5 22|330 1A|100 AcDbPlotSettings|1 |2 none_device|4 |6 |40 0.0|41 0.0|42 0.0|43 0.0|44 0.0|45 0.0|46 0.0|47 0.0|48 0.0|49 0.0|140 0.0|141 0.0|142 1.0|143 1.0|70 1712|72 0|73 0|74 0|7 |75 0|147 1.0|148 0.0|149 0.0|100 AcDbLayout|1 Model|70 1|71 0|10 0.0|20 0.0|11 12.0|21 9.0|12 0.0|22 0.0|32 0.0|14 0.0|24 0.0|34 0.0|15 0.0|25 0.0|35 0.0|146 0.0|13 0.0|23 0.0|33 0.0|16 1.0|26 0.0|36 0.0|17 0.0|27 1.0|37 0.0|76 0|330 1F|"
    "0 LAYOUT|5 26|330 1A|100 AcDbPlotSettings|1 |2 none_device|4 |6 |40 0.0|41 0.0|42 0.0|43 0.0|44 0.0|45 0.0|46 0.0|47 0.0|48 0.0|49 0.0|140 0.0|141 0.0|142 1.0|143 1.0|70 688|72 0|73 0|74 5|7 |75 16|147 1.0|148 0.0|149 0.0|100 AcDbLayout|1 Layout2|70 1|71 2|10 0.0|20 0.0|11 12.0|21 9.0|12 0.0|22 0.0|32 0.0|14 0.0|24 0.0|34 0.0|15 0.0|25 0.0|35 0.0|146 0.0|13 0.0|23 0.0|33 0.0|16 1.0|26 0.0|36 0.0|17 0.0|27 1.0|37 0.0|76 0|330 23|"
    "0 DICTIONARY|5 32|330 C|100 AcDbDictionary|281 1|3 DIMASSOC|350 34|3 HIDETEXT|350 33|"
    "0 DICTIONARYVAR|5 33|330 32|100 DictionaryVariables|280 0|1 2|"
    "0 DICTIONARYVAR|5 34|330 32|100 DictionaryVariables|280 0|1 1|"
    "0 ENDSEC|"
    "0 EOF|"    ;

}  // namespace

// Walks the table one pair at a time. A pair runs from pos up to the next '|', and pos then jumps
// past that bar. The table ends with '|', so the last pair "0 EOF" is read like the others and the
// loop stops exactly at the table's size.
std::string SkeletonText() {
  std::string out;
  // Built without a line-ending argument, so the output uses GroupWriter's default line ending,
  // not one taken from a file image.
  GroupWriter w(out);
  for (std::size_t pos = 0; pos < kSkeleton.size();) {
    // Every pair in the table, including the last, is followed by a bar, so find always returns a
    // real position here.
    const std::size_t bar = kSkeleton.find('|', pos);
    const std::string_view pair = kSkeleton.substr(pos, bar - pos);
    // Only the first space separates code from value, so a value may contain spaces. For "3 Solid
    // line" the code is 3 and the value is "Solid line". For "1 " the value is empty, and the
    // group is still written with an empty value line.
    const std::size_t space = pair.find(' ');
    // The code part is always a plain integer in this table, so ParseInt's result is taken
    // directly. The value is passed through as text, including numbers such as "1e+20", which are
    // copied as they stand and not re-formatted.
    w.Put(*ParseInt(pair.substr(0, space)), pair.substr(space + 1));
    // Skips the bar, so the next pair starts at its code: after "0 SECTION|" at offset 0, pos
    // becomes 10.
    pos = bar + 1;
  }
  // The string is complete only after the loop, and it is returned whole; callers read it as a DXF
  // file.
  return out;
}

}  // namespace zavin::cad::dxf
