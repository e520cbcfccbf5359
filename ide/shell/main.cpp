// benchshell: the IDE's program. Everything lives in kz_shell.
#include <cstdio>
#include <cstdlib>

#include "kzshell/shell.h"
#include "kzsys/version.h"
#include "kzui/endsignals.h"

KZ_VERSION_INFO(60, 07, 00, 1, "60, 07, 00, 1", "VELTRIX", "benchshell", "Korvane", "Copyright (C) Korvane");

int main(int argc, char** argv) {
  // Ended by a signal: by that signal again, once the exit has destroyed
  // the modules' own objects (an add-in's bus endpoint lives until then),
  // all made after this registration.
  std::atexit([] {
    if (kzui::end_signal() == 0) return;
    std::fflush(nullptr);
    kzui::raise_end_signal();
  });
  return kzshell::run_benchshell(argc, argv);
}
