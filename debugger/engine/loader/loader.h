// The state of one load of a load module and its phases: the unit headers,
// the module tables, the code download, and the debug information of the
// whole module or of one unit (symbols, derived types, type definitions,
// function frames, line tables). load.cpp runs the sequence; records.cpp
// holds the record loaders.
#pragma once

#include <cstdint>
#include <vector>

#include "loader/pool.h"
#include "loader/reader.h"
#include "loader/tables.h"

struct OmfDebugSymbol;
struct OmfLineTable;
struct OmfGlobalSymbolList;

// A heap array of the loaded module (zero-filled; at least one element),
// released with the module or with its unit (unitArray).
void* ldHeapArray(uint64_t count, uint64_t size);
void* ldUnitArray(CompileUnit* unit, uint64_t count, uint64_t size);
// Releases the per-unit arrays of the unit.
void ldReleaseUnitArrays(CompileUnit* unit);
// A pool copy of the text (an empty text for null).
char* ldPoolCopy(const char* s);
// cppSimpleName of a C++ linkage name, copied into the pool; null when it
// has none (*rc 0) or memory runs out (*rc 269, not pushed).
char* ldSimpleName(const char* name, int* rc);

class UmParallelChannel;

// The symbol whose presence the load tells the target (command 3, 257).
inline constexpr char kTimerHeaderName[] = "__EXETMROVFHDR";

struct Loader {
  Loader() : reader(ownReader) {}
  // A loader that reads through a reader kept elsewhere (the on-demand
  // reads of one module share one).
  explicit Loader(ModuleReader& r) : reader(r) {}
  ModuleReader ownReader;
  ModuleReader& reader;
  LoadModule* lm = nullptr;
  int mode = 0;
  bool onDemand = false;
  // The record in hand: its folded type and its decoded body.
  int type = 0;
  void* rec = nullptr;
  uint32_t addressMask = 0xFFFFFFFFu;
  // The name areas whose names the tables borrow instead of copying: the
  // module's (kept with the module) and the unit's debug-name area (kept
  // with the unit).
  const char* moduleNames = nullptr;
  uint32_t moduleNamesSize = 0;
  const char* unitNames = nullptr;
  uint32_t unitNamesSize = 0;
  // A name of a record: borrowed when it lies in a kept area, else a pool
  // copy (null when the pool is exhausted).
  char* keepName(const char* s);
  // The public-text reference of a name: its place in the module's area,
  // else a copy's. False when memory runs out.
  bool publicRef(const char* s, uint32_t* ref);

  // The module's name set of type names (the first tag of a name wins).
  NameSet* names = nullptr;
  std::vector<PublicEntry*> typeNameEntries;  // on demand: the type names in file order
  TypeNameNode* lastTypeNameNode = nullptr;

  // Debug state of the unit being read.
  CompileUnit* unit = nullptr;
  uint8_t baseSizes[18] = {};
  SymbolNode* lastSymbol = nullptr;  // tail of the unit's symbol list
  SymbolNode* current = nullptr;     // the symbol read last
  uint8_t* attr = nullptr;           // attribute byte in use
  SymbolNode* openFunction = nullptr;   // function whose frame comes next
  SymbolNode* bodyFunction = nullptr;   // function whose body is being read
  bool inFunction = false;
  uint32_t depth = 0;                   // block nesting 0-3
  uint32_t nestedScopes = 0;
  TypeNode* currentType = nullptr;
  TypeNode* lastType = nullptr;
  MemberEntry* lastMember = nullptr;
  uint8_t memberKind = 0;
  bool inAggregate = false;
  TypeNode* owner = nullptr;
  uint32_t pointerSteps = 0, arraySteps = 0;
  uint32_t highestType = 0;
  bool resolve = false;
  uint32_t tagCount = 0;  // the unit's tags outside type definitions
  // Whether a symbol or public entry read so far is the timer-overflow
  // header kTimerHeaderName (told to the target at the end of the load).
  bool timerHeader = false;
  // Scratch of publicNames (name references), kept from unit to unit.
  std::vector<uint32_t> scratchNames;
  // The external definitions of each unit that are places in one of its
  // sections (the labels a module built without debug information still
  // names), kept from the unit headers to the debug phase.
  struct UnitLabel {
    char* name;
    uint32_t section;
    uint32_t offset;
  };
  std::vector<std::vector<UnitLabel>> unitLabels;

  int next();
  int bad();

  // Phases.
  int readModuleHeader();
  int readUnitHeaders();
  // The unit's external reference and definition lists (the records after
  // its sections); the definitions' places are kept in unitLabels.
  int externalLists(uint32_t unitIndex, uint32_t extrefs, uint32_t extdefs);
  // Every unit without debug information gets its kept labels as global
  // label symbols, so that expressions and the symbol views know them.
  int labelUnitsWithoutDebug();
  int publicNames(uint32_t unitIndex, const OmfGlobalSymbolList* list);
  int buildModuleTables();
  int declareMemoryMap();
  int buildPublicArrays();
  // Writes over the channel when it is open.
  int download(const UmParallelChannel& channel);
  int readDebug();
  // One unit's debug information from its debug start (in hand) up to
  // and excluding the record after its line table.
  int readUnitDebug();

  // Record loaders of one unit.
  int symbol();
  int derivedLoop();
  int typeDefinition();
  int functionFrame();
  int lineTable(const OmfLineTable* t);
  int resolveTypes();
  int finishUnit();
  bool newStep(uint8_t kind, DerivedStep** out);
  void resetUnitState();
};
