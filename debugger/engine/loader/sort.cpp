// The eleven instances of the table sort.
#include "loader/sort.h"

using kzdbg::heapSort;
using kzdbg::heapSort2;
using kzdbg::nameLess;

void sortUnitsByName(CompileUnit** a, uint32_t n) {
  heapSort(a, n, [](const CompileUnit* x, const CompileUnit* y) { return nameLess(x->name, y->name); });
}

void sortSectionMap(SectionMapEntry* a, uint32_t n) {
  heapSort(a, n, [](const SectionMapEntry& x, const SectionMapEntry& y) {
    return x.section->start < y.section->start;
  });
}

void sortSymbolsByAddress(SymbolNode** a, uint32_t n) {
  heapSort(a, n, [](const SymbolNode* x, const SymbolNode* y) { return x->value < y->value; });
}

void sortSymbolsByName(SymbolNode** a, uint32_t n) {
  heapSort(a, n, [](const SymbolNode* x, const SymbolNode* y) { return nameLess(x->name, y->name); });
}

void sortSymbolsByDemangled(SymbolNode** a, uint32_t n) {
  heapSort(a, n, [](const SymbolNode* x, const SymbolNode* y) {
    return nameLess(x->demangledName, y->demangledName);
  });
}

void sortTypeNamesByName(TypeNameNode** a, uint32_t n) {
  heapSort(a, n, [](const TypeNameNode* x, const TypeNameNode* y) {
    return nameLess(x->tag->name, y->tag->name);
  });
}

void sortTypeNamesByDemangled(TypeNameNode** a, uint32_t n) {
  heapSort(a, n, [](const TypeNameNode* x, const TypeNameNode* y) {
    return nameLess(x->tag->demangledName, y->tag->demangledName);
  });
}

void sortPublicsByName(PublicEntry** a, uint32_t n) {
  heapSort(a, n, [](const PublicEntry* x, const PublicEntry* y) { return nameLess(x->name, y->name); });
}

void sortPublicsByDemangled(PublicEntry** a, uint32_t n) {
  heapSort(a, n, [](const PublicEntry* x, const PublicEntry* y) {
    return nameLess(x->demangledName, y->demangledName);
  });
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
