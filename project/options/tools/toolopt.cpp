// toolopt: shows the tool option model from the command line.
//   toolopt path-rel PATH BASE | path-full PATH BASE | append-bs PATH |
//           ident TEXT | compose TOOL TEXT
//   toolopt expand [--file PATH] [--config NAME] TEXT
//   toolopt toolcmd [--file PATH] [--line N] TEXT | argv TEXT
//   toolopt errscan [--syntax S]... LOG | errcheck SYNTAX
//   toolopt TOOL [--text T] [--extra T] [--kind N] [--common 0|1] [--abi N]
//           [--mode M]... [--cif PATH] ACTION [ARGS]
// TOOL cpl|asm|lnk|lib|cnv|dbg; ACTION load, stored, optfile, full, deptext,
// extra, cmdline SRC OPT, depline SRC DEPOPT OUT,
// template output|option|list N|tpi|info, value ID.
// Status 0; 1 when the operation answers 0; 2 on bad use.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kzopt/asm.h"
#include "kzopt/cnv.h"
#include "kzopt/cpl.h"
#include "kzopt/command.h"
#include "kzopt/dbg.h"
#include "kzopt/errjump.h"
#include "kzopt/family.h"
#include "kzopt/host.h"
#include "kzopt/lib.h"
#include "kzopt/paths.h"
#include "kzopt/toolcmd.h"
#include "fake_context.h"
#include "fake_host.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"
#include "kzsys/toolroot.h"

namespace {

using namespace kzopt;

// The tool root: KVTOOL, else build/kvtool beside this aid's folder.
std::string aid_tool_root() {
  const char* kv = std::getenv("KVTOOL");
  std::string r;
  if (kv && *kv) {
    r = kv;
  } else {
    std::string p = kzsys::program_path();
    const size_t slash = p.find_last_of('/');
    r = (slash == std::string::npos ? std::string(".") : p.substr(0, slash)) + "/../kvtool";
  }
  char real[4096];
  if (::realpath(r.c_str(), real)) r = real;
  if (r.empty() || r.back() != '/') r += '/';
  return r;
}

class AidHost : public Host {
 public:
  std::map<int, int> modes;
  std::string root = aid_tool_root();
  int manager_mode(int n) override {
    auto it = modes.find(n);
    return it == modes.end() ? 0 : it->second;
  }
  std::string env_value(const std::string& name) override {
    if (name == "PATH") return kzsys::from_native(root + "bin");
    return Host::env_value(name);
  }
  std::string tool_root() override { return root; }
};

// Arguments come in UTF-8 and become CP932 texts; results go back.
std::string in(const char* arg) {
  std::string out;
  return kzsys::utf8_to_sjis(arg, out) ? out : std::string(arg);
}
std::string out_text(const std::string& cp932) {
  std::string out;
  return kzsys::sjis_to_utf8(cp932, out) ? out : cp932;
}

int bad(const char* what) {
  std::fprintf(stderr, "toolopt: %s\n", what);
  return 2;
}

bool to_int(const char* s, int& v) {
  char* end = nullptr;
  const long n = std::strtol(s, &end, 10);
  if (!*s || *end) return false;
  v = static_cast<int>(n);
  return true;
}

std::unique_ptr<CTolOpt> make_tool(const std::string& tool) {
  if (tool == "cpl") return KzFamily::CreateToolOption(kToolCompiler);
  if (tool == "asm") return KzFamily::CreateToolOption(kToolAssembler);
  if (tool == "lnk") return KzFamily::CreateToolOption(kToolLinker);
  if (tool == "lib") return KzFamily::CreateToolOption(kToolLibrarian);
  if (tool == "cnv") return KzFamily::CreateToolOption(kToolConverter);
  if (tool == "dbg") return KzFamily::CreateToolOption(kToolDebug);
  return nullptr;
}

int path_action(const std::string& action, int argc, char** argv) {
  std::string out;
  if (action == "path-rel" || action == "path-full") {
    if (argc != 4) return bad("path-rel and path-full take PATH BASE");
    int r = 1;
    if (action == "path-rel")
      MakeRelativePath(in(argv[2]), out, in(argv[3]));
    else
      r = ResolveFullPath(in(argv[2]), out, in(argv[3]));
    std::printf("%s\n", out_text(out).c_str());
    return r ? 0 : 1;
  }
  if (action == "append-bs") {
    if (argc != 3) return bad("append-bs takes PATH");
    out = in(argv[2]);
    AppendBackslash(out);
    std::printf("%s\n", out_text(out).c_str());
    return 0;
  }
  if (action == "ident") {
    if (argc != 3) return bad("ident takes TEXT");
    std::printf("%d\n", FindInvalidIdentifierChar(in(argv[2])));
    return 0;
  }
  if (argc != 4) return bad("compose takes TOOL TEXT");
  auto obj = make_tool(argv[2]);
  if (!obj || !obj->item_table()) return bad("compose: no item table for that tool");
  OptionParser p;
  p.SetTable(obj->item_table(), obj->item_count());
  p.Reset();
  if (p.Parse(in(argv[3])) != 0) return 1;
  std::printf("%s\n", out_text(p.Compose()).c_str());
  return 0;
}

// A project whose active configuration has a name and no directories;
// TEMPFILE names are made in $TMP.
int command_action(const std::string& action, int argc, char** argv) {
  AidHost h;
  set_host(&h);
  FakeMacroContext ctx;
  ctx.config.cpu.clear();
  MacroExpander exp(ctx);
  std::string file;
  int line = 0;
  std::vector<std::string> syntaxes;
  int i = 2;
  for (; i + 1 < argc && std::string(argv[i]).rfind("--", 0) == 0; i += 2) {
    const std::string o = argv[i];
    if (o == "--file" && (action == "expand" || action == "toolcmd")) file = in(argv[i + 1]);
    else if (o == "--config" && action == "expand") ctx.config.name = in(argv[i + 1]);
    else if (o == "--line" && action == "toolcmd" && to_int(argv[i + 1], line)) {}
    else if (o == "--syntax" && action == "errscan") syntaxes.push_back(in(argv[i + 1]));
    else return bad(("bad option " + o).c_str());
  }
  if (i + 1 != argc) return bad((action + " takes one TEXT (or LOG) after its options").c_str());
  const std::string text = in(argv[i]);
  if (action == "expand") {
    std::string out;
    MacroUsage usage;
    exp.ExpandMacro(text, out, file, usage, nullptr, nullptr);
    std::printf("%s\n", out_text(out).c_str());
    return 0;
  }
  if (action == "toolcmd" || action == "argv") {
    std::string out = text;
    if (action == "toolcmd") {
      ToolCommands tc(exp, ctx);
      tc.ExpandToolCommand(text, out, file, line, nullptr, nullptr);
    }
    for (const auto& a : SplitCommandLine(out)) std::printf("%s\n", out_text(a).c_str());
    return 0;
  }
  if (action == "errcheck") {
    FakeHost quiet;  // records the message instead of showing it
    quiet.root = h.root;
    if (CheckErrJumpSyntax(text)) {
      std::printf("valid\n");
      return 0;
    }
    const std::vector<std::string> codes = quiet.codes();
    std::printf("%s\n", codes.empty() ? "invalid" : codes.front().c_str());
    return 1;
  }
  if (syntaxes.empty()) syntaxes = DefaultErrJumpSyntaxes();
  const bool read = ErrScanFile(argv[i], syntaxes, [](uint32_t n, int flags, const ErrScanResult& r) {
    std::printf("%u\t%d\t%s\t%u\t%s\n", n, flags, out_text(r.file).c_str(), r.line, out_text(r.help).c_str());
  });
  return read ? 0 : bad("errscan: cannot read the log");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return bad("usage: toolopt TOOL [options] ACTION, or a path action");
  const std::string first = argv[1];
  if (first == "path-rel" || first == "path-full" || first == "append-bs" || first == "ident" ||
      first == "compose")
    return path_action(first, argc, argv);

  if (first == "expand" || first == "toolcmd" || first == "argv" || first == "errscan" || first == "errcheck")
    return command_action(first, argc, argv);

  AidHost h;
  set_host(&h);
  auto obj = make_tool(first);
  if (!obj) return bad("unknown tool (cpl, asm, lib, cnv, dbg)");
  std::string text, extra, cif;
  int kind = first == "cpl" ? 1 : first == "asm" ? 2 : first == "lnk" ? 1 : 0;
  int common = 1;
  bool has_abi = false;
  int32_t abi = 0;
  int i = 2;
  for (; i < argc && std::string(argv[i]).rfind("--", 0) == 0; ++i) {
    const std::string o = argv[i];
    if (i + 1 >= argc) return bad(("missing value of " + o).c_str());
    const char* v = argv[++i];
    int n = 0;
    if (o == "--text") text = in(v);
    else if (o == "--extra") extra = in(v);
    else if (o == "--cif") cif = in(v);
    else if (o == "--kind" && to_int(v, n)) kind = n;
    else if (o == "--common" && to_int(v, n) && (n == 0 || n == 1)) common = n;
    else if (o == "--abi" && to_int(v, n)) has_abi = true, abi = n;
    else if (o == "--mode" && to_int(v, n)) h.modes[n] = 1;
    else return bad(("bad option " + o).c_str());
  }
  if (i >= argc) return bad("missing action");
  const std::string action = argv[i++];
  const int rest = argc - i;
  const int loaded = obj->LoadOptionText(text, extra, common, kind, has_abi ? &abi : nullptr);
  std::vector<char> buf(32768);
  auto print_line = [](const std::string& s) { std::printf("%s\n", out_text(s).c_str()); };
  auto print_text = [](const std::string& s) { std::fputs(out_text(s).c_str(), stdout); };

  if (action == "load" && rest == 0) {
    std::printf("%d\n", loaded);
    return loaded ? 0 : 1;
  }
  if ((action == "stored" || action == "optfile" || action == "full" || action == "deptext") && rest == 0) {
    if (action == "stored") print_text(obj->GetOptionText(1, 0, 0));
    else if (action == "optfile") print_text(obj->GetOptionText(0, 0, 0));
    else if (action == "full") print_text(obj->GetOptionText(0, 0, 1));
    else print_text(obj->GetDependencyOptionText());
    return 0;
  }
  if (action == "extra" && rest == 0) {
    print_line(obj->GetExtraOptions());
    return 0;
  }
  if (action == "cmdline" && rest == 2) {
    const int r = obj->GetCommandLine(in(argv[i]), in(argv[i + 1]), cif, buf.data(), "",
                                      static_cast<int>(buf.size()));
    print_line(buf.data());
    return r ? 0 : 1;
  }
  if (action == "depline" && rest == 3) {
    const int r = obj->GetDependencyCommandLine(in(argv[i]), in(argv[i + 1]), in(argv[i + 2]), cif, buf.data(),
                                                static_cast<int>(buf.size()));
    print_line(buf.data());
    return r ? 0 : 1;
  }
  if (action == "template" && rest >= 1) {
    const std::string which = argv[i];
    int r = 0;
    const int size = 260;
    buf[0] = '\0';
    int n = 0;
    if (which == "output" && rest == 1)
      r = obj->GetOutputFileTemplate(buf.data(), size, first == "cnv" ? 1 : 2, common);
    else if (which == "option" && rest == 1)
      r = obj->GetOutputFileTemplate(buf.data(), size, 4, common);
    else if (which == "list" && rest == 2 && to_int(argv[i + 1], n))
      r = obj->GetListFileTemplate(buf.data(), size, n);
    else if (which == "tpi" && rest == 1)
      r = obj->GetTpiFileTemplate(buf.data(), size);
    else if (which == "info" && rest == 1)
      r = obj->GetInfoFileTemplate(buf.data(), size);
    else
      return bad("template output|option|list N|tpi|info");
    print_line(buf.data());
    return r ? 0 : 1;
  }
  int id = 0;
  if (action == "value" && rest == 1 && to_int(argv[i], id)) {
    std::string v;
    const int r = obj->GetOptionValue(id, v);
    print_line(v);
    return r ? 0 : 1;
  }
  return bad(("bad action or arguments: " + action).c_str());
}
