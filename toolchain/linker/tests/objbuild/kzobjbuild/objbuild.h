// Test objects and libraries written with the KvOMF writers: a small
// description of a module (units, sections, external references and
// definitions, text and fixups) turns into the bytes of a generation-2
// object or relocatable load module, and a list of modules into a library
// in the librarian's layout. For tests of the linker and of the tools that
// read what it writes.
//
// Every write uses the KvOMF library's process-wide state (omf_init ...
// omf_term), so build the files before the code under test starts its own
// use of the library.
//
//   kzobj::Module m = kzobj::object("main");
//   kzobj::Unit& u = m.units[0];
//   u.section("P", kzobj::kCode, 0x10).text = {...};
//   u.define("_main", 0, 0).refer("_sub");
//   kzobj::write_file("main.obj", m);
//   kzobj::write_library_file("sub.lib", {kzobj::object("sub")...});
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kzobj {

using Bytes = std::vector<uint8_t>;

// Section types and link attributes.
enum : uint8_t { kCode = 0, kData = 1, kStack = 2, kConst = 3, kIo = 4, kDir = 5, kDirc = 6 };
enum : uint8_t { kPublic = 0, kCommon = 1, kNoLink = 2 };

// One field part of a fixup: bit offset from the field's first byte, width.
struct FixupPart {
  uint8_t offset;
  uint8_t width;
};

// One fixup entry: the field at address (a section offset), its parts and
// the postfix expression ending with 0xFF.
struct Fixup {
  uint32_t address = 0;
  std::vector<FixupPart> parts = {{0, 32}};
  Bytes expression;
  uint8_t check_mode = 0;  // nonzero: the field is signed
  uint32_t line = 0;
};

struct Section {
  std::string name;
  uint8_t kind = 1;  // 0 absolute (at address), else relocatable
  uint32_t address = 0;
  uint32_t size = 0;
  bool open_size = false;
  uint32_t alignment = 1;
  uint8_t type = kCode;
  uint8_t link = kPublic;
  uint8_t read = 1, write = 0, execute = 0, init = 0;
  // Text written at section offset 0 (may be shorter than the size), and
  // the fixups of that text.
  Bytes text;
  std::vector<Fixup> fixups;
};

struct ExtRef {
  std::string name;
  uint8_t kind = 0xFF;  // 0xFF binds to any kind
};

struct ExtDef {
  std::string name;
  uint8_t kind = 0;  // 0-2 section-relative, 3 inline constant, 4 both, 5 value and constant
  uint32_t section = 0;
  uint32_t value = 0;
  uint8_t sign = 0;   // kinds 3-5: nonzero for a signed constant
  Bytes constant;     // kinds 3-5: big-endian
};

struct Unit {
  std::string name;
  std::string tool_tag = "A_VA20";
  std::vector<std::string> files;  // empty: name + ".asm"
  bool no_files = false;           // an empty name list (a malformed unit)
  uint8_t kind = 0;
  std::vector<Section> sections;
  std::vector<ExtRef> refs;
  std::vector<ExtDef> defs;

  // A relocatable section with read (and for data and stack, write) access.
  Section& section(const std::string& name, uint8_t type, uint32_t size, uint32_t alignment = 1);
  // An absolute section at address.
  Section& absolute(const std::string& name, uint8_t type, uint32_t address, uint32_t size);
  Unit& define(const std::string& name, uint32_t section, uint32_t value, uint8_t kind = 0);
  // A constant definition of kind 3 (one byte per constant byte).
  Unit& define_constant(const std::string& name, const Bytes& constant, uint8_t sign = 0);
  Unit& refer(const std::string& name, uint8_t kind = 0xFF);
};

struct Entry {
  uint32_t unit = 0;
  uint32_t section = 0;
  uint32_t offset = 0;
};

struct Module {
  std::string name;
  uint8_t kind = 2;  // 2 object, 1 relocatable load module, 0 absolute load module
  uint8_t sub_kind = 0;
  std::string cpu = "VA20";
  // File header: version, level, revision and the six producer bytes that
  // the linker checks.
  uint32_t version = 3, level = 1, revision = 5;
  uint8_t producer[6] = {3, 2, 3, 7, 0, 0xFF};
  // The nine module parameters (8, bank mode 0, 4-byte addresses, 32 bits,
  // 0, bank shift 0, big-endian, 0, 1).
  uint8_t params[9] = {8, 0, 4, 32, 0, 0, 1, 0, 1};
  uint8_t info[5] = {0, 0, 0, 0, 0};  // load modules: the last is the message level
  std::optional<Entry> entry;
  std::vector<std::string> libraries;  // record 0x85
  std::vector<Unit> units;

  Unit& unit(const std::string& name);
};

// A one-unit object module whose unit has the module's name.
Module object(const std::string& name);

// The bytes of a module: file header, name area, module header, the units'
// headers, section definitions and symbol lists (empty lists are left
// out, as the linker expects), the text and fixups, the end record.
Bytes write_module(const Module& m);
bool write_file(const std::string& path, const Module& m);
bool write_bytes(const std::string& path, const Bytes& bytes);

// A library member: the module and the public names its dictionary entry
// lists (empty: every definition of every unit).
struct Member {
  Module module;
  std::vector<std::string> publics;
};

struct LibraryLayout {
  std::string cpu = "QC44010";     // the header's CPU text
  uint8_t version = 0x01;          // layout version
  std::string stamp = "20240401 93000";
};

// A library in the librarian's layout: header, module directory and symbol
// dictionary (members in module-name order, names in byte order), each
// padded to 16 bytes, then the members and the end record.
Bytes write_library(const std::vector<Member>& members, const LibraryLayout& layout = {});
bool write_library_file(const std::string& path, const std::vector<Member>& members,
                        const LibraryLayout& layout = {});
// Members from modules with every definition public.
std::vector<Member> members(const std::vector<Module>& modules);

// One framed record, for hand-made malformed files: type, a length field of
// length_width bytes, the body and the checksum.
Bytes frame(int type, const Bytes& body, int length_width);

// Fixup expression helpers (postfix, big-endian operands).
Bytes expr_section(uint32_t index);   // run address of section index
Bytes expr_extref(uint32_t index);    // value of external reference index
Bytes expr_constant(int32_t value);   // a 4-byte signed constant
Bytes expr_end();

}  // namespace kzobj
