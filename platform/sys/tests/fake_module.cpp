// A fake module for the module tests: version 1.2.3.4, and two of the five
// names of the wrapper test's list.
#include <string>

#include "kzsys/module.h"
#include "kzsys/version.h"

KZ_VERSION_INFO(1, 2, 3, 4, "1, 2, 3, 4", "Fake module", "fakemod", "Korvane", "(C) Korvane");

#define KZ_EXPORT extern "C" __attribute__((visibility("default")))

KZ_EXPORT int FakeAdd(int a, int b) { return a + b; }

KZ_EXPORT void FakeStore(int* where, int value) { *where = value; }

// The file this module was loaded from, as the module itself finds it.
KZ_EXPORT const char* FakeOwnFile() {
  static const std::string file = kzsys::own_module_file();
  return file.c_str();
}

// Hidden: not an export.
int FakeHidden() { return 7; }
