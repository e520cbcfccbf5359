// macro_bench (aid of bench/macro/run): ExpandMacro over COUNT generated
// texts (FILE modifiers, OBJPATH, PRJCONFIG, ENV, unknown names) on a fake
// project, and the same texts in ${NAME} form written to OUT for envsubst.
//   macro_bench OUT [COUNT]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "fake_context.h"
#include "kzopt/macro.h"

using namespace kzopt;

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const int count = argc > 2 ? std::atoi(argv[2]) : 100000;
  FakeMacroContext ctx;
  ctx.prj_dir = "C:\\proj\\";
  ctx.config.dirs = {{2, "C:\\proj\\Debug\\OBJ\\"}, {3, "C:\\proj\\Debug\\LST\\"}};
  ctx.env["TMP"] = "C:\\tmp";
  MacroExpander exp(ctx);
  std::vector<std::string> texts, files;
  std::ofstream env(argv[1]);
  static const char* const mods[] = {"NAME", "EXT", "PATH", "FULLNAME", "RELPATH"};
  for (int i = 0; i < count; ++i) {
    const std::string m = mods[i % 5];
    texts.push_back("-o %(OBJPATH)\\%(FILE[NAME]).obj -l %(FILE[" + m + "]) -D CFG=%(PRJCONFIG) -t %(ENV[TMP]) " +
                    "%(UNKNOWN" + std::to_string(i % 7) + ") x" + std::to_string(i));
    files.push_back("C:\\proj\\src\\m" + std::to_string(i) + ".c");
    env << "-o ${OBJPATH}\\${NAME}.obj -l ${" << m << "} -D CFG=${PRJCONFIG} -t ${TMP} ${UNKNOWN" << i % 7
        << "} x" << i << "\n";
  }
  const auto t0 = std::chrono::steady_clock::now();
  size_t bytes = 0;
  for (int i = 0; i < count; ++i) {
    std::string out;
    MacroUsage u;
    exp.ExpandMacro(texts[static_cast<size_t>(i)], out, files[static_cast<size_t>(i)], u, nullptr, nullptr);
    bytes += out.size();
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("ExpandMacro  %d texts  %.1f ms  %.0f texts/s  (%zu bytes)\n", count, ms,
              ms > 0 ? count / ms * 1000 : 0.0, bytes);
  return 0;
}
