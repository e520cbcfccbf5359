// The in-memory picture of a loaded absolute load module: compile units,
// sections, source files, line numbers, symbols, types, function scopes and
// the global name tables. The loaders fill it; the symbol, line, scope and
// expression lookups read it. One load module at a time; a new load
// discards the old picture first.
//
// Every table is allocated through engAlloc (pool.h): nodes and copied
// names from the symbol pool, per-unit arrays from the heap.
#pragma once

#include <cstdint>

#include "pqdi.h"

struct CompileUnit;
struct SectionEntry;
struct SymbolNode;
struct TypeNode;
struct PublicEntry;

// Allocator flags of engAlloc.
enum DbgAllocFlags : uint32_t {
  DBG_ALLOC_ZERO = 1,   // fill the block with zeros
  DBG_ALLOC_POOL = 2,   // take the block from the symbol pool
  DBG_ALLOC_HEAP = 4,   // from the heap even when 2 is set
};

struct SourceFileEntry {
  char* recordedPath;  // as the unit header gives it
  char* fileName;      // its file-name part (owned copy)
  char* foundPath;     // where it was found; null until searched
  uint32_t searchState;  // 0 not searched, 1 found, 2 not to be read
};

struct SectionEntry {
  uint32_t start;
  uint32_t end;        // last address
  uint32_t info;       // the section record's further value
  uint16_t flags;      // bits 8-9 kind, 0x400 loadable, 4-7 type, 0-3 sub-type
  uint16_t attributes; // four 2-bit fields in bits 6-7, 4-5, 2-3, 0-1
};

struct LineEntry {
  uint32_t fileIndex;
  uint32_t line;
  uint32_t address;
  uint8_t hasExtra;
  uint8_t lineKind;
  uint8_t extraHigh;
  uint8_t extraLow;
};

struct DerivedStep {
  uint8_t attribute;     // bits 6-7: 00 array, 01 function, 10 pointer, 11 fourth kind
  uint32_t bound;
  uint32_t dimensionCount;
  uint32_t* dimensions;  // one bound each (the record's value + 1)
  DerivedStep* next;
};

struct DerivedChain {
  uint8_t stepCount;
  SymbolNode* function;  // for a static variable inside a function
  DerivedStep* first;
};

// Base-type codes of a symbol record.
enum : uint16_t {
  BASE_BIT = 5,
  BASE_ENUM = 8,
  BASE_STRUCT = 9,
  BASE_ELEMENT = 10,
  BASE_TAG = 11,
  BASE_UNION = 12,
  BASE_BITFIELD = 13,
  BASE_CLASS = 14,
  BASE_NAMESPACE = 15,
  BASE_NONE = 255,
};

// A derived step's kind (its attribute's bits 6 and up).
inline uint32_t stepKind(const DerivedStep* s) { return s->attribute >> 6; }

// One debug-information symbol (the pool holds many of them: the fields
// are grouped by width so that the node stays small).
struct SymbolNode {
  TypeNode* type;
  DerivedChain* derived;
  SymbolNode* next;
  char* name;
  char* demangledName;
  TypeNode* owner;
  uint32_t unit;
  uint32_t typeIndex;  // base types (below 16) with bit 31 set
  uint32_t value;
  uint32_t size;
  uint32_t size2;
  uint32_t markWord;
  uint32_t extra;
  uint32_t memberWord;
  uint8_t symKind;     // low 7 bits the kind; bit 7 last element of its aggregate
  uint8_t storage;
  uint8_t blockFlags;
  uint8_t attributes;
  uint8_t memberKind;
  uint8_t memberBit;
  uint8_t paramInfo;
  uint8_t inAggregate;
};

// A node's kind without the last-element bit.
inline uint8_t kindOf(const SymbolNode* n) { return n->symKind & 0x7F; }
static_assert(sizeof(SymbolNode) <= 88, "SymbolNode stays small");

struct MemberEntry {
  uint32_t typeIndex;
  uint8_t bytes[3];
  TypeNode* type;
  MemberEntry* next;
};

struct TypeNode {
  uint32_t typeIndex;
  uint32_t memberCount;
  MemberEntry* firstMember;
  uint32_t size;
  uint8_t typeKind;
  SymbolNode* tag;
  SymbolNode* firstMemberSymbol;
  TypeNode* next;
};

struct FunctionScope {
  uint32_t start;
  uint32_t last;
  uint32_t unit;
  SymbolNode* function;
  FunctionScope* prev;
  FunctionScope* next;
  uint32_t codeAddressCount;
  uint32_t* codeAddresses;
  uint16_t frameRegister;
  uint16_t secondRegister;
  uint32_t frameSize;
};

struct TypeNameNode {
  TypeNameNode* next;
  SymbolNode* tag;
};

// An entry of a unit's symbol index, read by an on-demand load. It holds
// no node of its own: once the unit is read, lookups find the node by name
// in the unit's tables (a large module has millions of entries). Its names
// are references into the module's public text (publicName and
// publicDemangledName give them).
struct PublicEntry {
  uint32_t unit;
  uint32_t name;           // reference of the name
  uint32_t demangledName;  // of the simple name; kNoPublicText when it has none
  uint8_t kind;            // 3 type name, 2 file-local public, others global
};
static_assert(sizeof(PublicEntry) <= 16, "PublicEntry stays small");

// The reference of no text.
inline constexpr uint32_t kNoPublicText = 0xFFFFFFFFu;

// A pair of the address-to-unit map.
struct SectionMapEntry {
  SectionEntry* section;
  uint32_t unit;
};

struct CompileUnit {
  uint32_t index;
  char* name;
  uint8_t kind;
  uint8_t language;   // 0 assembler, 1 C, 2 C++, 255 other
  uint8_t unitFlags;
  uint32_t sourceCount;
  SourceFileEntry* sources;
  uint32_t sectionCount;
  SectionEntry* sections;  // at least one slot
  uint8_t hasDebugInfo;
  uint8_t loadState;       // 0 not loaded, 1 loaded, 2 failed
  uint32_t staticCount;
  uint32_t unitPublicKind2Count;
  uint32_t unitPublicCount;
  uint32_t unitDemangledPublicCount;
  PublicEntry* unitPublics;  // unitPublicCount entries in file order
  PublicEntry** unitPublicsSorted;
  PublicEntry** unitDemangledPublicsSorted;
  uint32_t maxTypeIndex;
  void* debugNameArea;     // the unit's OmfDebugNameArea while it is loaded
  SymbolNode* symbols;
  uint32_t symbolCount;
  SymbolNode** symbolsSorted;
  uint32_t addressCount;
  SymbolNode** symbolsByAddress;
  uint32_t demangledCount;
  SymbolNode** symbolsDemangled;
  FunctionScope* scopeFirst;
  FunctionScope* scopeLast;
  TypeNode* types;
  TypeNode** typeIndex;
  uint32_t lineCount;
  uint32_t* lineCountPerFile;
  LineEntry* lines;            // lineCount + 1, the last a sentinel
  LineEntry** linesByAddress;  // lineCount + 1, the sentinel last
  LineEntry** linesPerFile;
  uint32_t unitTypeNameCount;
  SymbolNode** unitTypeNames;
};

struct LoadModule {
  uint8_t moduleKind;
  uint16_t formatVersion;  // version x 256 + level
  uint32_t unitCount;
  uint32_t codeSectionCount;
  uint8_t hasEntry;
  uint32_t entryUnit;
  uint32_t entrySection;
  uint32_t entryAddress;
  CompileUnit* units;
  CompileUnit** unitsByName;
  SectionMapEntry* codeSectionMap;
  uint32_t currentUnit;
  char* currentUnitName;
  char* currentFunction;
  uint32_t currentIsGlobal;
  char* cpuName;
  uint32_t* unitFilePositions;
  uint32_t globalSymbolCount;
  uint32_t highLevelUnitCount;
  uint8_t flags;  // bit 0 on-demand debug information
  uint32_t fileSize;
  uint32_t fileTime;
  char* path;
  uint32_t typeNameCount;
  uint32_t demangledTypeNameCount;
  // The TypeNameNode list; with on-demand loading the first type name's
  // PublicEntry (typeNamesSorted holds them all).
  void* typeNames;
  void** typeNamesSorted;
  void** demangledTypeNamesSorted;
  uint32_t publicCount;
  uint32_t demangledPublicCount;
  // The public text: a reference below publicAreaSize lies in publicArea
  // (the module's name area), the others in publicCopies (names outside
  // the area and simple names), which the module owns.
  const char* publicArea;
  uint32_t publicAreaSize;
  char* publicCopies;
  uint32_t publicCopiesSize;
  uint32_t publicCopiesCapacity;
  uint8_t headerByte;  // the file header byte kept beside cpuName
  uint8_t addressWidth;  // W of the module header, in bytes
  uint32_t stackTop;   // one above the highest end of the stack sections
  // The identity of the loaded file in full (an on-demand read refuses a
  // file whose size, time, inode or device differs).
  uint64_t fileSizeFull;
  int64_t fileTimeNs;
  uint64_t fileInode;
  uint64_t fileDevice;
};

// The form in which an enumeration or lookup hands a symbol to its caller.
struct SymbolRecord {
  uint32_t unit;
  uint32_t valid;  // 1 from a node, 0 from a public entry
  char* name;
  uint32_t value;
  uint32_t memberOffset;
  uint16_t symKind;
  uint16_t storage;
  uint16_t registerId;  // 0xFFFF unless held in a register
  uint32_t bitOffset;
  uint16_t baseType;    // bit 15: the chain holds a function step
  int16_t floatClass;   // 0, 1, 2 for the floating base types, else -1
  uint32_t size;
  uint16_t signedness;  // 0 signed, 1 unsigned, 2 neither
  uint16_t ambiguous;
  uint32_t size2;
  uint16_t attributes;
  uint8_t functionStep;  // derived steps in front of the first function step
  DerivedStep* firstStep;
  uint32_t markWord;
  uint32_t local;
  uint32_t memberWord;
  int32_t virtualBaseOffset;
  TypeNode* owner;
  TypeNode* type;
  uint32_t hasChildren;
};

// One level of the call stack.
struct CallFrame {
  TargetAddress framePointer;
  TargetAddress link;
  TargetAddress pc;
  uint32_t flags;  // 4 interrupt function, 8 "main", 16 PC at the first instruction
  uint32_t returnAddress;
  uint32_t frameSize;
  CallFrame* caller;
  CallFrame* callee;
};

// The loaded module; null while nothing is loaded.
extern LoadModule* g_loadModule;

// A text of the loaded module's public text; null for kNoPublicText.
inline const char* publicText(uint32_t ref) {
  if (ref == kNoPublicText) return nullptr;
  const LoadModule* lm = g_loadModule;
  return ref < lm->publicAreaSize ? lm->publicArea + ref : lm->publicCopies + (ref - lm->publicAreaSize);
}
inline const char* publicName(const PublicEntry* e) { return publicText(e->name); }
inline const char* publicDemangledName(const PublicEntry* e) { return publicText(e->demangledName); }

// Storage classes of SymbolNode::storage for functions, variables, labels
// and parameters.
enum : uint8_t {
  SYM_STORAGE_REGISTER = 1,
  SYM_STORAGE_GLOBAL = 2,
  SYM_STORAGE_EXTERNAL = 3,
  SYM_STORAGE_FILE_STATIC = 4,
  SYM_STORAGE_LOCAL_STATIC = 5,
  SYM_STORAGE_FRAME = 6,
};

// A type index as SymbolNode stores it: base types (below 16) with bit 31
// set, and 13 as the base type of 12.
uint32_t symStoredTypeIndex(uint32_t index);
