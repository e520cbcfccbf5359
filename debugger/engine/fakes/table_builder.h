// Builds load-module tables in memory for the lookup tests: units, symbol
// nodes in record order, types with members and base classes, public
// entries of on-demand units. install() makes them the loaded module and
// the builder's destructor takes them away again (never symResetTables
// while a builder is installed). Its bodies are compiled once, in the
// engine's fakes library, not in every test that builds tables.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "loader/tables.h"

class TableBuilder {
 public:
  explicit TableBuilder(uint32_t unitCount);
  ~TableBuilder();
  TableBuilder(const TableBuilder&) = delete;
  TableBuilder& operator=(const TableBuilder&) = delete;

  CompileUnit& unit(uint32_t i) { return units_[i]; }
  LoadModule& module() { return lm_; }
  void name(uint32_t unit, const std::string& n);

  // Appends a node to the unit's list (record order).
  SymbolNode* add(uint32_t unit, uint8_t kind, uint8_t storage, const std::string& name, uint32_t value = 0,
                  uint32_t typeIndex = 0x80000004u, uint8_t blockFlags = 0);
  void demangled(SymbolNode* n, const std::string& simple);

  // A type of the unit with member nodes (taken from the unit's list as
  // they are added after it) and base classes.
  TypeNode* type(uint32_t index, uint8_t kind, uint32_t size, SymbolNode* tag);
  SymbolNode* member(TypeNode* t, const std::string& name, uint32_t offset, uint32_t typeIndex = 0x80000004u,
                     TypeNode* memberType = nullptr);
  void base(TypeNode* derived, TypeNode* baseType, uint8_t isVirtual, uint8_t named, uint8_t offset);
  void typeName(SymbolNode* tag) { typeNames_.push_back(tag); }

  // A loadable section of the unit in the address map (flags: type nibble
  // in bits 4-7, sub-type in bits 0-3).
  void section(uint32_t unit, uint32_t start, uint32_t end, uint16_t flags = 0);

  // A public entry of an on-demand unit (its names in the module's public
  // copies).
  PublicEntry* publicEntry(uint32_t unit, uint8_t kind, const std::string& name, const std::string& simple = "");

  // Builds the sorted arrays the loader builds and installs the module.
  // onDemand: units keep their load state and public lists decide.
  void install(bool onDemand = false);
  void setCurrent(uint32_t unit, const char* function);

 private:
  char* text(const std::string& s);
  // A reference of a copy in the public copies, which the module sees at
  // once (the copies move as they grow).
  uint32_t publicText(const std::string& s);

  LoadModule lm_{};
  std::vector<CompileUnit> units_;
  std::vector<CompileUnit*> byName_;
  std::deque<SymbolNode> nodes_;
  std::deque<TypeNode> types_;
  std::deque<MemberEntry> members_;
  std::deque<PublicEntry> publics_;
  std::deque<std::string> texts_;
  std::vector<char> publicText_;
  std::vector<SymbolNode*> last_;
  std::map<TypeNode*, SymbolNode*> lastMember_;
  std::vector<std::vector<SymbolNode*>> sorted_, demangledSorted_, byAddress_;
  std::vector<std::vector<PublicEntry*>> pubSorted_, pubDemangled_;
  std::vector<SymbolNode*> typeNames_;
  std::vector<TypeNameNode> typeNodes_;
  std::vector<void*> typeSorted_, typeDemangled_;
  std::vector<uint32_t> positions_;
  std::vector<std::pair<uint32_t, SectionEntry>> sections_;
  std::deque<SectionEntry> sectionStore_;
  std::vector<SectionMapEntry> map_;
};
