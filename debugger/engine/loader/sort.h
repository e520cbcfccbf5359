// Heap sorts of the load-module tables: one algorithm, an instance per
// element form and key. Equal keys end in the order this heap
// sort produces; the lookups rely only on the key order.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "loader/tables.h"

namespace kzdbg {

// Heap sort with positions counted from 1; less(a, b) is the key order. On
// equal keys the left child is chosen, so the outcome is fixed.
template <typename T, typename Less>
void heapSort(T* a, uint32_t n, Less less) {
  if (n < 2) return;
  // A table in strictly increasing order already (a line table in address
  // order, say) has no other sorted order: it stays as it is.
  uint32_t ordered = 1;
  while (ordered < n && less(a[ordered - 1], a[ordered])) ++ordered;
  if (ordered == n) return;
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

// The first eight bytes of a name as a big-endian word, zeros after its
// end: words compare as strcmp compares those bytes.
inline uint64_t namePrefix(const char* name) {
  const auto* s = reinterpret_cast<const unsigned char*>(name);
  uint64_t p = 0;
  bool ended = false;
  for (uint32_t i = 0; i < 8; ++i) {
    ended = ended || s[i] == 0;
    p = p << 8 | (ended ? 0u : s[i]);
  }
  return p;
}

// From this many elements on, a table sort reads each key once into an
// array of its own: the same comparisons, so the same order, while the
// sort no longer follows pointers at every comparison.
inline constexpr uint32_t kKeyedSortMinimum = 8;

// heapSort by a key of each element (keyOf(e) gives a Key with operator<).
template <typename T, typename Key, typename KeyOf>
void heapSortByKey(T* a, uint32_t n, KeyOf keyOf) {
  struct Keyed {
    Key key;
    T item;
  };
  std::vector<Keyed> keyed;
  try {
    if (n >= kKeyedSortMinimum) keyed.resize(n);
  } catch (const std::bad_alloc&) {
    // Without room for the keys, the same sort in place.
  }
  if (keyed.empty()) {
    heapSort(a, n, [&](const T& x, const T& y) { return keyOf(x) < keyOf(y); });
    return;
  }
  for (uint32_t i = 0; i < n; ++i) keyed[i] = {keyOf(a[i]), a[i]};
  heapSort(keyed.data(), n, [](const Keyed& x, const Keyed& y) { return x.key < y.key; });
  for (uint32_t i = 0; i < n; ++i) a[i] = keyed[i].item;
}

// A name as a sort key, past the prefix that all names of the sort share:
// the next eight bytes as a word, the rest compared only on equal words.
// Ordered as by strcmp.
struct NameKey {
  uint64_t word;
  const char* rest;  // the name after the word
  bool operator<(const NameKey& o) const {
    if (word != o.word) return word < o.word;
    // Equal words that end inside the word are equal names.
    return (word & 0xFF) && std::strcmp(rest, o.rest) < 0;
  }
};

// heapSort by a name of each element (nameOf(e) gives it). The names of a
// table often share a long prefix (a unit's own names): it is skipped.
template <typename T, typename NameOf>
void heapSortByName(T* a, uint32_t n, NameOf nameOf) {
  if (n < kKeyedSortMinimum) {
    heapSort(a, n, [&](const T& x, const T& y) { return nameLess(nameOf(x), nameOf(y)); });
    return;
  }
  const char* first = nameOf(a[0]);
  size_t shared = std::strlen(first);
  for (uint32_t i = 1; i < n && shared; ++i) {
    const char* name = nameOf(a[i]);
    size_t k = 0;
    while (k < shared && name[k] == first[k]) ++k;
    shared = k;
  }
  heapSortByKey<T, NameKey>(a, n, [&](const T& e) {
    const char* name = nameOf(e) + shared;
    const uint64_t word = namePrefix(name);
    return NameKey{word, (word & 0xFF) ? name + 8 : name};
  });
}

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
