// A writer of small absolute load modules for the engine's tests, on the
// KV-OMF writers: units with sections, text, debug symbols and line tables,
// in format 0x0301 or 0x0202.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct FixtureLine {
  uint32_t file, line, section, offset;
};
struct FixtureSymbol {
  uint8_t kind;     // 0 function, 1 variable, 2 label
  uint8_t storage;  // 2 global, 4 static
  uint32_t section, offset;
  std::string name;
  uint32_t type = 0x80000004u;
};
struct FixtureText {
  uint32_t section, address;
  std::vector<uint8_t> bytes;
};
struct FixtureSection {
  uint32_t address, size;
  uint8_t type = 0;  // 0 code, 2 stack, 1 data
};
struct FixtureUnit {
  std::string name, tool = "C_VA20";
  std::vector<std::string> files;
  std::vector<FixtureSection> sections;
  std::vector<FixtureText> texts;
  std::vector<FixtureSymbol> symbols;
  std::vector<FixtureLine> lines;
  bool debug = true;
};
struct FixtureModule {
  uint32_t version = 3, level = 1;  // 3.1 or 2.2
  std::vector<FixtureUnit> units;
  bool hasEntry = true;
  uint32_t entryUnit = 0, entrySection = 0, entryOffset = 0;
};

// Writes the module to path; false on a writer failure.
bool writeFixtureModule(const FixtureModule& m, const std::string& path);
