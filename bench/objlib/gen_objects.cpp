// objlib_bench_gen DIR COUNT: writes COUNT small objects m0000.obj ... into
// DIR (each defines two public names and refers to one of the next object),
// plus extra.obj, a new module, and m0500r.obj, a new build of module m0500,
// for the librarian benchmark.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kzobjbuild/objbuild.h"

namespace {

kzobj::Module module(const std::string& name, uint32_t i, uint32_t count, uint32_t size) {
  kzobj::Module m = kzobj::object(name);
  kzobj::Unit& u = m.units[0];
  u.kind = 1;
  u.section("P", kzobj::kCode, size).text = kzobj::Bytes(size, static_cast<uint8_t>(i));
  char sym[32];
  std::snprintf(sym, sizeof sym, "_f%04u", i);
  u.define(sym, 0, 0);
  std::snprintf(sym, sizeof sym, "_g%04u", i);
  u.define(sym, 0, 4);
  std::snprintf(sym, sizeof sym, "_f%04u", (i + 1) % count);
  u.refer(sym);
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: objlib_bench_gen DIR COUNT\n");
    return 2;
  }
  std::string dir = argv[1];
  uint32_t count = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10));
  if (count < 501) count = 501;
  char name[32];
  for (uint32_t i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "m%04u", i);
    if (!kzobj::write_file(dir + "/" + name + ".obj", module(name, i, count, 256))) return 1;
  }
  if (!kzobj::write_file(dir + "/extra.obj", module("extra", count, count + 1, 256))) return 1;
  kzobj::Module r = module("m0500", 500, count, 300);
  return kzobj::write_file(dir + "/m0500r.obj", r) ? 0 : 1;
}
