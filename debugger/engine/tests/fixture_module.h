// A writer of small absolute load modules for the engine's tests, on the
// KV-OMF writers: units with sections, text, debug symbols and line tables,
// in format 0x0301 or 0x0202.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

struct FixtureLine {
  uint32_t file, line, section, offset;
};
// Further records written after a symbol record or at a unit's start.
using FixtureRecords = std::function<int(std::FILE*)>;

struct FixtureSymbol {
  uint8_t kind;     // 0 function, 1 variable, 2 label, 4 tag
  uint8_t storage;  // 2 global, 4 static; the sub-kind of a tag
  uint32_t section, offset;
  std::string name;
  uint32_t type = 0x80000004u;
  // A function gets an empty parameter block and a frame of this size
  // (range byte as given), registers "R14" and "R15", and a body of the
  // locals.
  uint32_t range = 4;
  uint8_t rangeByte = 0;
  bool frame = true;
  std::vector<FixtureSymbol> locals = {};
  FixtureRecords after = nullptr;  // derived records and the like
};
struct FixtureText {
  uint32_t section, address;
  std::vector<uint8_t> bytes;
};
struct FixtureSection {
  uint32_t address, size;
  uint8_t type = 0;  // 0 code, 2 stack, 1 data
  uint8_t link = 0;  // the sub-type nibble
};
struct FixtureUnit {
  std::string name, tool = "C_VA20";
  std::vector<std::string> files;
  std::vector<FixtureSection> sections;
  std::vector<FixtureText> texts;
  std::vector<FixtureSymbol> symbols;
  std::vector<FixtureLine> lines;
  bool debug = true;
  uint32_t maxType = 0;
  FixtureRecords prefix;  // base types, type definitions before the symbols
  // The unit's public names {name, kind (3 a type name, 2 file-local,
  // others global), C++ flag}; by default its global and static symbols.
  std::vector<std::tuple<std::string, uint8_t, uint8_t>> publics;
  bool defaultPublics = true;
};
struct FixtureModule {
  uint32_t version = 3, level = 1;  // 3.1 or 2.2
  std::vector<FixtureUnit> units;
  bool hasEntry = true;
  uint32_t entryUnit = 0, entrySection = 0, entryOffset = 0;
  std::string cpu = "VA20";
  bool positions = true;  // the unit-position table names each unit
};

// Writes the module to path; false on a writer failure.
bool writeFixtureModule(const FixtureModule& m, const std::string& path);
