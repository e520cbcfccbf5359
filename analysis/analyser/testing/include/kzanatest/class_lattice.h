// A C++ database with a class lattice for the class windows' tests:
//   A (abstract template) and B at level 0; C derives from both; D, F and
//   G derive from C; E from D; J from A and C (two levels from A); Hd is
//   hidden and V derives from it alone; TwelveChars_ stands alone.
// C has a data member, member functions (two overloads, one virtual const,
// a constructor), friends and a usage; D a data member only; E nothing.
#pragma once

#include <string>

#include "kzanatest/qdb_builder.h"

namespace kzanatest {

inline QdbBuilder ClassLattice(const std::string& source = "C:\\src\\lattice.cpp") {
  QdbBuilder b(true);
  b.source(source).file(0, source);
  b.xref_file(16, 0, source);
  b.class_record(1, "A", 0, 10, {}, {}, /*non_abstract=*/0, 0, /*is_template=*/true)
      .class_record(2, "B", 0, 20)
      .class_record(3, "C", 0, 30, {{1, 0, 1}, {2, 1, 0}}, {{1, "FriendOfC", "class FriendOfC"}, {2, "helper", "void helper()"}})
      .class_record(4, "D", 0, 40, {{3}})
      .class_record(5, "E", 0, 50, {{4}})
      .class_record(6, "F", 0, 60, {{3}})
      .class_record(7, "G", 0, 70, {{3}})
      .class_record(8, "Hd", 0, 80, {}, {}, 1, /*hidden=*/1)
      .class_record(9, "V", 0, 90, {{8}})
      .class_record(10, "J", 0, 100, {{1}, {3}})
      .class_record(11, "TwelveChars_", 0, 110);
  using Entry = QdbBuilder::Entry;
  b.entry(Entry{"count", "int", 69, 0, 0, 3, 0, {{1, 0, 0, 31}}});
  b.entry(Entry{"depth", "long", 69, 0, 0, 4, 0, {{1, 0, 0, 41}}});
  b.entry(Entry{"set", "void (int)", 70, 0, 0, 3, 0, {{1, 0, 0, 32}}});
  b.entry(Entry{"set", "void (double)", 70, 0, 0, 3, 0, {{1, 0, 0, 33}}});
  b.entry(Entry{"get", "int () const", 70, 0, 0, 3, 1 | 8, {{1, 0, 0, 34}}});
  b.entry(Entry{"C", "void ()", 70, 0, 0, 3, 0, {{1, 0, 0, 35}}, {}, -1, 0, 1});
  // A variable of class C used on lines 120 and 121 (outside functions).
  b.entry(Entry{"c", "class C", 66, 0, 0, 0, 0, {{1, 0, 0, 121}, {1, 0, 0, 120}}, int32s({0, -1})});
  return b;
}

// Two databases with a namespace N each (x.cpp: member v; y.cpp: M stands
// for N, then N gets w after M was declared) and a single namespace S.
inline QdbBuilder NamespaceX() {
  QdbBuilder x(true);
  x.source("C:\\a\\x.cpp").file(0, "C:\\a\\x.cpp");
  x.xref_file(16, 0, "C:\\a\\x.cpp").namespace_record(1, "N", 0, 1).declaration(48, 1, "v", "int", 0, 2, "");
  x.namespace_record(2, "S", 0, 5).declaration(48, 2, "s", "long", 0, 6, "");
  return x;
}
inline QdbBuilder NamespaceY() {
  QdbBuilder y(true);
  y.source("C:\\b\\y.cpp").file(0, "C:\\b\\y.cpp");
  y.xref_file(16, 0, "C:\\b\\y.cpp")
      .namespace_record(1, "N", 0, 1)
      .namespace_record(2, "M", 0, 2, /*stands_for=*/1)
      .declaration(48, 1, "w", "long", 0, 3, "");
  return y;
}

}  // namespace kzanatest
