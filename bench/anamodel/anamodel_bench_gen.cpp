// Writes the input of bench/anamodel/run: DBS databases in OUT/out with
// FUNCS functions in all, each calling three others (one in its own
// database, two anywhere, some never defined), and OUT/sources.txt.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "kzanatest/qdb_builder.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: anamodel_bench_gen OUT DBS FUNCS\n");
    return 2;
  }
  std::string out = argv[1];
  int dbs = std::atoi(argv[2]), funcs = std::atoi(argv[3]);
  if (dbs < 1 || funcs < dbs) return 2;
  int per = funcs / dbs;
  std::ofstream sources(out + "/sources.txt");
  uint32_t seed = 12345;
  auto rnd = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % static_cast<uint32_t>(funcs + funcs / 10); };
  for (int d = 0; d < dbs; ++d) {
    kzanatest::QdbBuilder b;
    std::string src = "m" + std::to_string(d) + ".c";
    b.source(src).file(0, src);
    for (int i = 0; i < per; ++i) {
      int self = d * per + i;
      int32_t e = b.function_entry("fn_" + std::to_string(self));
      int32_t c1 = b.function_entry("fn_" + std::to_string(d * per + (i + 1) % per));
      int32_t c2 = b.function_entry("fn_" + std::to_string(rnd()));
      int32_t c3 = b.function_entry("fn_" + std::to_string(rnd()));
      b.function(i + 1, e, 0, {c1, c2, c3});
    }
    std::ofstream(out + "/out/m" + std::to_string(d) + ".q", std::ios::binary) << b.build();
    sources << "C:\\src\\" << src << "\n";
  }
  return 0;
}
