// In-place heap sorts of the load-module tables: one algorithm, an
// instance per element form and key. Equal keys end in the order this heap
// sort produces; the lookups rely only on the key order.
#pragma once

#include <cstdint>
#include <cstring>

#include "loader/tables.h"

namespace kzdbg {

// Heap sort with positions counted from 1; less(a, b) is the key order. On
// equal keys the left child is chosen, so the outcome is fixed.
template <typename T, typename Less>
void heapSort(T* a, uint32_t n, Less less) {
  if (n < 2) return;
  auto at = [a](uint32_t p) -> T& { return a[p - 1]; };
  auto sift = [&](T e, uint32_t j, uint32_t r) {
    uint32_t c = 2 * j;
    while (c <= r) {
      if (c < r && less(at(c), at(c + 1))) ++c;
      if (!less(e, at(c))) break;
      at(j) = at(c);
      j = c;
      c = 2 * c;
    }
    at(j) = e;
  };
  for (uint32_t l = n / 2; l >= 1; --l) sift(at(l), l, n);
  for (uint32_t m = n; m >= 2; --m) {
    T e = at(m);
    at(m) = at(1);
    sift(e, 1, m - 1);
  }
}

// Sorts by the first key, then every run of equal first keys by the second.
template <typename T, typename Less1, typename Less2>
void heapSort2(T* a, uint32_t n, Less1 less1, Less2 less2) {
  heapSort(a, n, less1);
  uint32_t i = 0;
  while (i < n) {
    uint32_t j = i + 1;
    while (j < n && !less1(a[i], a[j]) && !less1(a[j], a[i])) ++j;
    if (j - i >= 2) heapSort(a + i, j - i, less2);
    i = j;
  }
}

inline bool nameLess(const char* x, const char* y) { return std::strcmp(x, y) < 0; }

}  // namespace kzdbg

void sortUnitsByName(CompileUnit** a, uint32_t n);
void sortSectionMap(SectionMapEntry* a, uint32_t n);
void sortSymbolsByAddress(SymbolNode** a, uint32_t n);
void sortSymbolsByName(SymbolNode** a, uint32_t n);
void sortSymbolsByDemangled(SymbolNode** a, uint32_t n);
void sortTypeNamesByName(TypeNameNode** a, uint32_t n);
void sortTypeNamesByDemangled(TypeNameNode** a, uint32_t n);
void sortPublicsByName(PublicEntry** a, uint32_t n);
void sortPublicsByDemangled(PublicEntry** a, uint32_t n);
void sortFileLines(LineEntry* a, uint32_t n);
void sortLinesByAddress(LineEntry** a, uint32_t n);
