// The librarian's run, in order: message table, deferred-message file,
// options, banner and help, the library's commands, the new library, the
// listing, and the end with the completion line and exit status. Ctrl-C
// at any check point ends the run with status 3 and no message, leaving the
// old library and removing every partial output.
#include <cstdlib>
#include <cstring>

#include "kvomf/omf.h"
#include "kzcpuinfo/cpuinfo.h"
#include "kzobjlib/objlib.h"
#include "kzsys/datetime.h"
#include "kzsys/signals.h"
#include "kzsys/toolroot.h"
#include "librarian.h"

namespace kzobjlib {

std::string library_stamp(std::time_t t) { return kzsys::format_time(t, "%Y%m%e%H%M%S"); }

std::string backup_name(const std::string& library) {
  size_t slash = library.rfind('/');
  size_t dot = library.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return library + ".bak";
  return library.substr(0, dot) + ".bak";
}

Librarian::Librarian() : msg(kzumsg::kUMsgLibrarian) {}

Librarian::~Librarian() {
  omf_term();
  roze_term();
}

void Librarian::check_interrupt() const {
  if (kzsys::interrupted()) throw Interrupted{};
}

namespace {

int run(Librarian& lib, int argc, char** argv) {
  kzsys::install_interrupt_handler();
  lib.start = std::time(nullptr);
  lib.run_stamp = library_stamp(lib.start);
  lib.root = kzsys::tool_root();
  omf_init(0, 0, 0, 0);

  if (!lib.msg.load_table(lib.root) || lib.msg.highest >= 3) return lib.msg.highest;
  const char* tmp = std::getenv("TMP");
  std::string folder = tmp ? tmp : "";
  if (!lib.msg.reserve_deferred(folder)) {
    std::string name = folder.empty() ? "__XXXXXX" : folder + (folder.back() == '/' ? "" : "/") + "__XXXXXX";
    lib.report_str(60000, name);
    return lib.msg.highest;
  }
  bool keep = false;
  struct DeferredCleanup {
    Librarian& lib;
    bool& keep;
    ~DeferredCleanup() { lib.msg.remove_deferred(keep); }
  } cleanup{lib, keep};

  if (argc <= 1) {
    lib.msg.print_help();
    return lib.msg.highest;
  }
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "-cif") == 0) {
      lib.opt.cif = argv[i + 1];
      break;
    }
  bool options_ok = lib.read_options(argc, argv);
  keep = lib.opt.flags & kNoCutTmp;
  if (lib.opt.flags & kBanner) {
    lib.print_banner();
    if (argc == 2) return lib.msg.highest;
  }
  if (lib.opt.help) {
    lib.msg.highest = 0;
    lib.msg.print_help();
    return 0;
  }
  lib.msg.replay_deferred(keep);
  bool ok = options_ok;
  if (ok && !lib.opt.library.empty()) {
    ok = lib.load_and_apply();
    lib.check_interrupt();
    if (ok) ok = lib.write_library();
    lib.check_interrupt();
    if (ok && (lib.opt.flags & kMap)) lib.write_listing();
    lib.check_interrupt();
  }
  if (lib.opt.flags2 & kCompletion)
    std::printf(lib.msg.highest == 0 ? "objlib completed, found no error.\n" : "objlib completed, found error.\n");
  if (lib.opt.flags & kExecTime)
    std::printf("time = %u sec\n", static_cast<uint32_t>(std::time(nullptr) - lib.start));
  return lib.msg.highest;
}

}  // namespace

int objlib_run(int argc, char** argv) {
  Librarian lib;
  int status;
  try {
    status = run(lib, argc, argv);
  } catch (const Interrupted&) {
    status = 3;
  } catch (const std::bad_alloc&) {
    lib.report(936);
    status = 3;
  }
  std::fflush(stdout);
  return status;
}

}  // namespace kzobjlib
