// The table builder of the lookup tests (see table_builder.h).
#include "table_builder.h"

#include <algorithm>
#include <cstring>

namespace {

// The orders of the sorted arrays, as plain functions: the sorts of one
// element type then share one instantiation.
using SymbolOrder = bool (*)(const SymbolNode*, const SymbolNode*);
using TypeOrder = bool (*)(void*, void*);
// The comparison is by raw bytes, so upper case sorts before lower case, and a null name would be
// dereferenced. install() therefore hands the demangled comparators only entries whose
// demangledName is set.
bool bySymbolName(const SymbolNode* a, const SymbolNode* b) { return std::strcmp(a->name, b->name) < 0; }
bool bySymbolDemangledName(const SymbolNode* a, const SymbolNode* b) {
  return std::strcmp(a->demangledName, b->demangledName) < 0;
}
bool bySymbolValue(const SymbolNode* x, const SymbolNode* y) { return x->value < y->value; }
bool byTypeName(void* a, void* b) {
  return std::strcmp(static_cast<TypeNameNode*>(a)->tag->name, static_cast<TypeNameNode*>(b)->tag->name) < 0;
}
bool byTypeDemangledName(void* a, void* b) {
  return std::strcmp(static_cast<TypeNameNode*>(a)->tag->demangledName,
                     static_cast<TypeNameNode*>(b)->tag->demangledName) < 0;
}

}  // namespace

// Each unit's index equals its position in units_, and install() relies on that to pick the unit's
// slot in every per-unit array.
TableBuilder::TableBuilder(uint32_t unitCount) : units_(unitCount) {
  for (uint32_t i = 0; i < unitCount; ++i) {
    CompileUnit& u = units_[i];
    u.index = i;
    u.name = text("unit" + std::to_string(i));
    u.hasDebugInfo = 1;
    u.loadState = 1;
    u.language = 1;
  }
}

// The global is cleared only while it still points at this builder's module, so destroying an
// older builder does not undo a newer one's install().
TableBuilder::~TableBuilder() {
  if (g_loadModule == &lm_) g_loadModule = nullptr;
}

// Call this before install(), which orders the units by name. The order is textual: "unit10" comes
// before "unit2".
void TableBuilder::name(uint32_t unit, const std::string& n) { units_[unit].name = text(n); }

// Appends to the unit's chain in call order. The chain and the caller both keep the node's
// address, so nodes_ must never move its elements as it grows.
SymbolNode* TableBuilder::add(uint32_t unit, uint8_t kind, uint8_t storage, const std::string& name, uint32_t value,
                              uint32_t typeIndex, uint8_t blockFlags) {
  SymbolNode& n = nodes_.emplace_back();
  n.unit = unit;
  n.symKind = kind;
  n.storage = storage;
  n.name = text(name);
  n.value = value;
  n.typeIndex = typeIndex;
  n.blockFlags = blockFlags;
  n.size = n.size2 = 4;
  CompileUnit& u = units_[unit];
  if (!u.symbols) u.symbols = &n;
  // The tail table grows on demand: a first symbol in unit 2 makes three entries, with those for
  // units 0 and 1 null until they get a symbol.
  if (last_.size() <= unit) last_.resize(unit + 1, nullptr);
  if (last_[unit]) last_[unit]->next = &n;
  last_[unit] = &n;
  return &n;
}

// Takes effect in the lookup arrays only at the next install(), which collects the nodes that have
// a demangled name.
void TableBuilder::demangled(SymbolNode* n, const std::string& simple) { n->demangledName = text(simple); }

// Links type and tag both ways. A null tag gives an untagged type, whose members then go to unit
// 0.
TypeNode* TableBuilder::type(uint32_t index, uint8_t kind, uint32_t size, SymbolNode* tag) {
  TypeNode& t = types_.emplace_back();
  t.typeIndex = index;
  t.typeKind = kind;
  t.size = size;
  t.tag = tag;
  if (tag) tag->type = &t;
  return &t;
}

// The member also joins the unit's symbol chain through add(), with its offset as the value.
// inAggregate keeps it out of the top-level and address arrays.
SymbolNode* TableBuilder::member(TypeNode* t, const std::string& name, uint32_t offset, uint32_t typeIndex,
                                 TypeNode* memberType) {
  SymbolNode* m = add(t->tag ? t->tag->unit : 0, 5, 0, name, offset, typeIndex);
  m->owner = t;
  m->type = memberType;
  m->inAggregate = 1;
  if (!t->firstMemberSymbol) t->firstMemberSymbol = m;
  // Bit 0x80 marks the last member, so it moves along with each addition: after two calls the
  // first has kind 0x05 and the second 0x85. Code that tests the kind has to mask with 0x7F, as
  // install() does.
  if (lastMember_.count(t)) lastMember_[t]->symKind &= 0x7F;
  m->symKind |= 0x80;
  lastMember_[t] = m;
  ++t->memberCount;
  return m;
}

// Walks to the end of the list before linking, so bases stay in the order of the calls.
void TableBuilder::base(TypeNode* derived, TypeNode* baseType, uint8_t isVirtual, uint8_t named, uint8_t offset) {
  MemberEntry& e = members_.emplace_back();
  e.typeIndex = baseType->typeIndex;
  e.bytes[0] = isVirtual;
  e.bytes[1] = named;
  e.bytes[2] = offset;
  e.type = baseType;
  MemberEntry** at = &derived->firstMember;
  while (*at) at = &(*at)->next;
  *at = &e;
}

void TableBuilder::section(uint32_t unit, uint32_t start, uint32_t end, uint16_t flags) {
  sections_.push_back({unit, SectionEntry{start, end, 0, static_cast<uint16_t>(flags | 0x400), 0}});
}

// Returns an offset rather than a pointer because the insertion may move the buffer, which is also
// why the module's pointer is refreshed on every call. The terminator is stored too: adding "ab"
// to an empty buffer returns 0, and the next text starts at 3.
uint32_t TableBuilder::publicText(const std::string& s) {
  const auto ref = static_cast<uint32_t>(publicText_.size());
  publicText_.insert(publicText_.end(), s.c_str(), s.c_str() + s.size() + 1);
  lm_.publicCopies = publicText_.data();
  lm_.publicCopiesSize = lm_.publicCopiesCapacity = static_cast<uint32_t>(publicText_.size());
  return ref;
}

// An empty simple name is stored as kNoPublicText, which keeps the entry out of the demangled
// array.
PublicEntry* TableBuilder::publicEntry(uint32_t unit, uint8_t kind, const std::string& name, const std::string& simple) {
  PublicEntry& e = publics_.emplace_back();
  e.unit = unit;
  e.kind = kind;
  e.name = publicText(name);
  e.demangledName = simple.empty() ? kNoPublicText : publicText(simple);
  return &e;
}

// Rebuilds the derived arrays from the collected data, so it must run again after further
// additions for the lookups to find them.
void TableBuilder::install(bool onDemand) {
  lm_.unitCount = static_cast<uint32_t>(units_.size());
  lm_.units = units_.data();
  byName_.clear();
  for (CompileUnit& u : units_) byName_.push_back(&u);
  std::sort(byName_.begin(), byName_.end(),
            [](const CompileUnit* a, const CompileUnit* b) { return std::strcmp(a->name, b->name) < 0; });
  lm_.unitsByName = byName_.data();
  // The outer arrays get their full size before any data() pointer is taken from an inner one, so
  // the pointers given to the units stay valid.
  sorted_.assign(units_.size(), {});
  byAddress_.assign(units_.size(), {});
  demangledSorted_.assign(units_.size(), {});
  for (CompileUnit& u : units_) {
    auto& s = sorted_[u.index];
    auto& d = demangledSorted_[u.index];
    for (SymbolNode* n = u.symbols; n; n = n->next) {
      const uint8_t kind = n->symKind & 0x7F;
      // Kinds 0 to 2 enter the name array only with storage 2, 4 or 5, outside blocks and
      // aggregates; kinds 3 and 9 enter regardless of these.
      const bool top = kind <= 2 && (n->storage == 2 || n->storage == 4 || n->storage == 5) && n->blockFlags == 0 &&
                       !n->inAggregate;
      if (top || kind == 3 || kind == 9) {
        s.push_back(n);
        if (n->demangledName) d.push_back(n);
      }
    }
    // The stable sort keeps duplicates of a name in chain order, so the result is repeatable.
    std::stable_sort(s.begin(), s.end(), SymbolOrder(bySymbolName));
    std::stable_sort(d.begin(), d.end(), SymbolOrder(bySymbolDemangledName));
    auto& a = byAddress_[u.index];
    a.clear();
    // Unlike the name array, this one ignores blockFlags, so a symbol inside a block can be found
    // by address but not by name.
    for (SymbolNode* n = u.symbols; n; n = n->next)
      if ((n->symKind & 0x7F) <= 2 && (n->storage == 2 || n->storage == 4 || n->storage == 5) && !n->inAggregate)
        a.push_back(n);
    std::stable_sort(a.begin(), a.end(), SymbolOrder(bySymbolValue));
    u.addressCount = static_cast<uint32_t>(a.size());
    u.symbolsByAddress = a.empty() ? nullptr : a.data();
    u.symbolCount = static_cast<uint32_t>(s.size());
    u.symbolsSorted = s.data();
    u.demangledCount = static_cast<uint32_t>(d.size());
    u.symbolsDemangled = d.empty() ? nullptr : d.data();
  }
  pubSorted_.assign(units_.size(), {});
  pubDemangled_.assign(units_.size(), {});
  for (PublicEntry& e : publics_) {
    pubSorted_[e.unit].push_back(&e);
    if (e.demangledName != kNoPublicText) pubDemangled_[e.unit].push_back(&e);
  }
  for (CompileUnit& u : units_) {
    auto& s = pubSorted_[u.index];
    auto& d = pubDemangled_[u.index];
    // Entries hold offsets, so the comparison has to go through publicText_ to reach the
    // characters.
    std::stable_sort(s.begin(), s.end(), [this](const PublicEntry* a, const PublicEntry* b) {
      return std::strcmp(&publicText_[a->name], &publicText_[b->name]) < 0;
    });
    std::stable_sort(d.begin(), d.end(), [this](const PublicEntry* a, const PublicEntry* b) {
      return std::strcmp(&publicText_[a->demangledName], &publicText_[b->demangledName]) < 0;
    });
    u.unitPublicCount = static_cast<uint32_t>(s.size());
    u.unitPublicsSorted = s.empty() ? nullptr : s.data();
    u.unitDemangledPublicCount = static_cast<uint32_t>(d.size());
    u.unitDemangledPublicsSorted = d.empty() ? nullptr : d.data();
  }
  // The nodes are all created before the next loop takes their addresses, since growth could move
  // them. The linked list keeps the order of typeNames_; only the pointer arrays are sorted.
  typeNodes_.clear();
  for (SymbolNode* tag : typeNames_) typeNodes_.push_back(TypeNameNode{nullptr, tag});
  typeSorted_.clear();
  typeDemangled_.clear();
  for (size_t i = 0; i < typeNodes_.size(); ++i) {
    if (i + 1 < typeNodes_.size()) typeNodes_[i].next = &typeNodes_[i + 1];
    typeSorted_.push_back(&typeNodes_[i]);
    if (typeNodes_[i].tag->demangledName) typeDemangled_.push_back(&typeNodes_[i]);
  }
  std::sort(typeSorted_.begin(), typeSorted_.end(), TypeOrder(byTypeName));
  std::sort(typeDemangled_.begin(), typeDemangled_.end(), TypeOrder(byTypeDemangledName));
  lm_.typeNames = typeNodes_.empty() ? nullptr : &typeNodes_[0];
  lm_.typeNameCount = static_cast<uint32_t>(typeSorted_.size());
  lm_.typeNamesSorted = typeSorted_.data();
  lm_.demangledTypeNameCount = static_cast<uint32_t>(typeDemangled_.size());
  lm_.demangledTypeNamesSorted = typeDemangled_.data();
  if (onDemand) {
    lm_.flags |= 1;
    lm_.formatVersion = 0x0301;
    positions_.assign(units_.size(), 0);
    lm_.unitFilePositions = positions_.data();
  }
  // Entries are copied completely before map_ points into them. Each map entry carries its own
  // unit, so sorting by start address does not lose the link.
  sectionStore_.clear();
  for (auto& [unit, entry] : sections_) sectionStore_.push_back(entry);
  map_.clear();
  for (size_t i = 0; i < sections_.size(); ++i) map_.push_back({&sectionStore_[i], sections_[i].first});
  std::stable_sort(map_.begin(), map_.end(), [](const SectionMapEntry& a, const SectionMapEntry& b) {
    return a.section->start < b.section->start;
  });
  lm_.codeSectionCount = static_cast<uint32_t>(map_.size());
  lm_.codeSectionMap = map_.empty() ? nullptr : map_.data();
  // Published last, so the global leads to finished tables.
  g_loadModule = &lm_;
}

// Copies the name pointer as it is now; a later name() call for the unit does not change it. A
// null function means no current function.
void TableBuilder::setCurrent(uint32_t unit, const char* function) {
  lm_.currentUnit = unit;
  lm_.currentUnitName = units_[unit].name;
  lm_.currentFunction = function ? text(function) : nullptr;
}

// Short strings may live inside the string object itself, so texts_ must not relocate its elements
// or the returned pointers would dangle.
char* TableBuilder::text(const std::string& s) { return texts_.emplace_back(s).data(); }
