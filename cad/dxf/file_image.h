#pragma once

// What a drawing file held, kept beside the database so that saving writes
// back everything the database does not model. The file's bytes are kept as
// read; the rest are offsets into them. The database holds the modelled
// entities (and the others as outlines to draw); each record here names the
// entity it became, so the writer copies the bytes of every entity that did
// not change and edits only the groups of those that did.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cad/dxf/code_page.h"

namespace zavin::cad::dxf {

struct Span {
  std::size_t begin = 0, end = 0;
};

// One entity of a space: its bytes (for a POLYLINE or an INSERT with
// attributes up to and including the SEQEND), the database entity it became
// (0 when only the file keeps it, as paper-space entities) and a fingerprint
// of its modelled groups as read.
struct EntityRecord {
  Span bytes;
  std::int64_t id = 0;
  std::uint64_t fingerprint = 0;
};

struct BlockImage {
  std::string name;
  Span bytes;             // BLOCK through ENDBLK
  std::size_t endblk = 0;  // where entities added to the block go
  std::int64_t id = 0;    // the database block; 0 for layout blocks, kept whole
  std::string owner;      // handle of its BLOCK_RECORD, the owner of its entities
  std::vector<EntityRecord> entities;
};

struct TableImage {
  std::string handle;      // of the TABLE
  std::size_t endtab = 0;  // where new entries go
  std::set<std::string> names;  // entry names, upper case
  std::map<std::string, Span> entries;  // BLOCK_RECORD entries by upper-case name
  std::map<std::string, std::string> handles;  // entry handles by upper-case name
};

struct FileImage {
  std::string bytes;
  std::string release;  // $ACADVER; empty without a header
  Encoding encoding;
  std::string eol = "\n";
  bool handles = false;  // entities carry handles (5)
  std::uint64_t next_handle = 1;  // above every handle in the file

  bool has_header = false;
  std::size_t header_end = 0;  // offset of the header's ENDSEC
  std::map<std::string, Span> header;  // variables without '$', with their groups
  std::map<std::string, std::string> header_read;  // modelled variables as read

  std::map<std::string, TableImage> tables;  // by table name
  bool has_blocks = false;
  std::size_t blocks_end = 0;  // offset of the BLOCKS ENDSEC
  std::vector<BlockImage> blocks;
  bool has_entities = false;
  std::size_t entities_end = 0;  // offset of the ENTITIES ENDSEC
  std::vector<EntityRecord> entities;
  std::size_t eof = 0;  // offset of the final EOF group

  bool Modern() const { return release.empty() ? false : release > "AC1009"; }
};

}  // namespace zavin::cad::dxf
