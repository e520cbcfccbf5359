// The eleven instances of the table sort.
#include "loader/sort.h"

using kzdbg::heapSort2;
using kzdbg::heapSortByKey;
using kzdbg::heapSortByName;

void sortUnitsByName(CompileUnit** a, uint32_t n) {
  heapSortByName(a, n, [](const CompileUnit* u) { return u->name; });
}

void sortSectionMap(SectionMapEntry* a, uint32_t n) {
  heapSortByKey<SectionMapEntry, uint32_t>(a, n, [](const SectionMapEntry& e) { return e.section->start; });
}

void sortSymbolsByAddress(SymbolNode** a, uint32_t n) {
  heapSortByKey<SymbolNode*, uint32_t>(a, n, [](const SymbolNode* s) { return s->value; });
}

void sortSymbolsByName(SymbolNode** a, uint32_t n) {
  heapSortByName(a, n, [](const SymbolNode* s) { return s->name; });
}

void sortSymbolsByDemangled(SymbolNode** a, uint32_t n) {
  heapSortByName(a, n, [](const SymbolNode* s) { return s->demangledName; });
}

void sortTypeNamesByName(TypeNameNode** a, uint32_t n) {
  heapSortByName(a, n, [](const TypeNameNode* t) { return t->tag->name; });
}

void sortTypeNamesByDemangled(TypeNameNode** a, uint32_t n) {
  heapSortByName(a, n, [](const TypeNameNode* t) { return t->tag->demangledName; });
}

void sortPublicsByName(PublicEntry** a, uint32_t n) {
  heapSortByName(a, n, [](const PublicEntry* e) { return publicName(e); });
}

void sortPublicsByDemangled(PublicEntry** a, uint32_t n) {
  heapSortByName(a, n, [](const PublicEntry* e) { return publicDemangledName(e); });
}

void sortFileLines(LineEntry* a, uint32_t n) {
  heapSort2(
      a, n, [](const LineEntry& x, const LineEntry& y) { return x.line < y.line; },
      [](const LineEntry& x, const LineEntry& y) { return x.address < y.address; });
}

void sortLinesByAddress(LineEntry** a, uint32_t n) {
  heapSort2(
      a, n, [](const LineEntry* x, const LineEntry* y) { return x->address < y->address; },
      [](const LineEntry* x, const LineEntry* y) { return x->line < y->line; });
}
