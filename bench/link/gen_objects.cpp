// Generator of a synthetic link for the objlink benchmark: N objects that
// together define S public symbols, each object referring to symbols of
// other objects and of a few libraries, with code text and one fixup per
// reference, and a response file (link.opt) that names them all.
//
// With "host" as a fifth argument it also writes the same link for the host's
// linkers: one x86-64 assembler source per object (DIR/host/mN.s: the same
// symbols, a call per reference, the data block) and per library member
// (DIR/host/lL_K.s), which bench/link/run assembles and archives.
//
//   objlink_bench_gen DIR [objects [symbols [libraries [host]]]]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kzobjbuild/objbuild.h"

namespace {

// A linear congruential step modulo 2^32 that advances the caller's seed in place. The low bits of
// such a generator repeat after very short cycles, so the lowest 8 are dropped before callers take
// a remainder; results stay below 2^24.
uint32_t next_random(uint32_t& seed) {
  seed = seed * 1103515245u + 12345u;
  return seed >> 8;
}

std::string symbol(uint32_t n) { return "_s" + std::to_string(n); }

// The fclose result counts too, because buffered text may reach the disk, and fail, only then.
bool write_text(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "w");
  return f && std::fputs(text.c_str(), f) >= 0 && std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: objlink_bench_gen DIR [objects [symbols [libraries]]]\n");
    return 2;
  }
  std::string dir = argv[1];
  uint32_t objects = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1000;
  uint32_t symbols = argc > 3 ? static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 100000;
  uint32_t libraries = argc > 4 ? static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)) : 4;
  const bool host = argc > 5 && std::string(argv[5]) == "host";
  if (host) std::system(("mkdir -p '" + dir + "/host'").c_str());
  // Both conditions protect later arithmetic: objects divides below, and symbols >= objects keeps
  // per_object at 1 or more, so the modulus for picking a symbol is never zero.
  if (objects == 0 || symbols < objects) {
    std::fprintf(stderr, "objlink_bench_gen: need objects > 0 and symbols >= objects\n");
    return 2;
  }
  constexpr uint32_t kMembersPerLibrary = 50, kSymbolsPerMember = 20, kRefsPerObject = 8;
  // The remainder is dropped: 1000 symbols over 300 objects give 3 each, 900 in all, which is the
  // count printed at the end.
  uint32_t per_object = symbols / objects;
  // A fixed seed makes equal arguments produce the same references on each run.
  uint32_t seed = 12345;
  std::string options = "-L .\n";

  for (uint32_t o = 0; o < objects; ++o) {
    kzobj::Module m = kzobj::object("m" + std::to_string(o));
    kzobj::Unit& u = m.units[0];
    u.section("P", kzobj::kCode, kRefsPerObject * 4 + 16, 2);
    u.section("D", kzobj::kData, 64, 4).text.assign(64, static_cast<uint8_t>(o));
    u.section("C" + std::to_string(o % 16), kzobj::kConst, 32, 1);
    // Taken after the last section is added, since growing the list could move its elements.
    kzobj::Section& p = u.sections[0];
    // Object o owns the numbers from o * per_object up, so no two objects define the same name:
    // with 100 per object, object 2 defines _s200 to _s299.
    for (uint32_t s = 0; s < per_object; ++s) u.define(symbol(o * per_object + s), s % 2 ? 1 : 0, (s * 4) % 64);
    p.text.assign(p.size, 0);
    std::string hs = "\t.text\n";
    // Only the first object gets the entry symbol; a second definition would clash in the host
    // link.
    if (o == 0) hs += "\t.globl _start\n_start:\n";
    for (uint32_t s = 0; s < per_object; ++s)
      hs += "\t.globl " + symbol(o * per_object + s) + "\n" + symbol(o * per_object + s) + ":\n\tnop\n";
    for (uint32_t r = 0; r < kRefsPerObject; ++r) {
      std::string name;
      // References 3 and 7 of the 8 go to a library. With no libraries the first test fails, which
      // also avoids a remainder by zero.
      if (libraries && r % 4 == 3) {
        uint32_t lib = next_random(seed) % libraries, mem = next_random(seed) % kMembersPerLibrary;
        name = "_l" + std::to_string(lib) + "_" + std::to_string(mem) + "_" + std::to_string(next_random(seed) % kSymbolsPerMember);
      } else {
        // Drawn from the symbols really defined, not from the requested count, so the name always
        // resolves; it may be one of this object's own.
        name = symbol(next_random(seed) % (per_object * objects));
      }
      u.refer(name);
      hs += "\tcall " + name + "\n";
      kzobj::Fixup f;
      f.address = r * 4;
      // The index r matches the order of the refer calls, one per pass even when a name is drawn
      // twice.
      f.expression = kzobj::expr_extref(r);
      f.expression.push_back(0xFF);
      p.fixups.push_back(f);
    }
    hs += "\t.data\n\t.fill 64,1," + std::to_string(o % 256) + "\n";
    if (host && !write_text(dir + "/host/m" + std::to_string(o) + ".s", hs)) {
      std::fprintf(stderr, "objlink_bench_gen: cannot write host/m%u.s\n", o);
      return 1;
    }
    std::string file = "m" + std::to_string(o) + ".obj";
    if (!kzobj::write_file(dir + "/" + file, m)) {
      std::fprintf(stderr, "objlink_bench_gen: cannot write %s\n", file.c_str());
      return 1;
    }
    options += file + "\n";
  }

  for (uint32_t l = 0; l < libraries; ++l) {
    std::vector<kzobj::Module> members;
    for (uint32_t k = 0; k < kMembersPerLibrary; ++k) {
      kzobj::Module m = kzobj::object("l" + std::to_string(l) + "_" + std::to_string(k));
      kzobj::Unit& u = m.units[0];
      u.section("P", kzobj::kCode, 16, 2).text.assign(16, 0x5A);
      std::string hs = "\t.text\n";
      for (uint32_t s = 0; s < kSymbolsPerMember; ++s) {
        // Must stay the same pattern, with the same limits, as the library names drawn for the
        // objects above, or those references stay undefined.
        const std::string name = "_l" + std::to_string(l) + "_" + std::to_string(k) + "_" + std::to_string(s);
        u.define(name, 0, s % 16);
        hs += "\t.globl " + name + "\n" + name + ":\n\tnop\n";
      }
      if (host && !write_text(dir + "/host/l" + std::to_string(l) + "_" + std::to_string(k) + ".s", hs)) {
        std::fprintf(stderr, "objlink_bench_gen: cannot write a host library member\n");
        return 1;
      }
      // The module is moved out last, as u refers into it.
      members.push_back(std::move(m));
    }
    std::string file = "lib" + std::to_string(l) + ".lib";
    if (!kzobj::write_library_file(dir + "/" + file, kzobj::members(members))) {
      std::fprintf(stderr, "objlink_bench_gen: cannot write %s\n", file.c_str());
      return 1;
    }
    options += "-l " + file + "\n";
  }

  // Written last, after the files it names have been written.
  std::FILE* f = std::fopen((dir + "/link.opt").c_str(), "w");
  if (!f || std::fputs(options.c_str(), f) < 0 || std::fclose(f) != 0) {
    std::fprintf(stderr, "objlink_bench_gen: cannot write link.opt\n");
    return 1;
  }
  std::printf("%u objects, %u symbols, %u libraries in %s\n", objects, per_object * objects, libraries, dir.c_str());
  return 0;
}
