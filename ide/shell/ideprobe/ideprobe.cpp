// ideprobe: runs the IDE's host in-process from a script, as
// KVTOOL/bin/benchshell, offscreen unless QT_QPA_PLATFORM or DISPLAY say
// otherwise.
//   ideprobe [--root KVTOOL] [--registry DIR] [--lang en|ja] [--shots DIR] [--modal-limit MS] SCRIPT
// A modal dialog that no step answers within the limit (10 s; 0: none) is
// closed, named on standard error and fails its line.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "kzsettings/registry.h"
#include "kzsys/toolroot.h"
#include "kztest/aid_root.h"
#include "kzui/strings.h"
#include "probe.h"
#include "probe_root.h"

namespace {

int usage(const std::string& why) {
  std::fprintf(stderr, "ideprobe: %s\nusage: ideprobe [--root KVTOOL] [--registry DIR] [--lang en|ja] [--shots DIR] [--modal-limit MS] SCRIPT\n",
               why.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string root, registry, lang, shots, script;
  int modal_limit = 10000;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (a == "--root") {
      if (!value(root)) return usage("--root needs a folder");
    } else if (a == "--registry") {
      if (!value(registry)) return usage("--registry needs a folder");
    } else if (a == "--lang") {
      if (!value(lang) || (lang != "en" && lang != "ja")) return usage("--lang takes en or ja");
    } else if (a == "--shots") {
      if (!value(shots)) return usage("--shots needs a folder");
    } else if (a == "--modal-limit") {
      std::string ms;
      char* end = nullptr;
      if (!value(ms) || (modal_limit = int(std::strtol(ms.c_str(), &end, 10)), *end != 0) || modal_limit < 0 || ms.empty())
        return usage("--modal-limit takes milliseconds");
    } else if (a.size() > 1 && a[0] == '-') {
      return usage("unknown option " + a);
    } else if (script.empty()) {
      script = a;
    } else {
      return usage("one script only");
    }
  }
  if (script.empty()) return usage("no script");
  std::FILE* in = script == "-" ? stdin : std::fopen(script.c_str(), "r");
  if (!in) return usage("cannot read " + script);
  root = kztest::aid_tool_root(root);
  const std::string strings = kztest::aid_string_folder("ideprobe", root);
  if (strings.empty()) return 2;
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qapp(argc, argv);
  kzui::set_string_table_folder(strings);
  std::unique_ptr<kzsettings::Registry> reg;
  kzshell::ShellConfig config;
  if (!registry.empty()) {
    reg = std::make_unique<kzsettings::Registry>(registry);
    config.registry = reg.get();
  }
  config.program_path = root + "bin/benchshell";
  // The modules with the probe's entries: the aids' builds beside ideprobe,
  // in place of the modules of the tool root they were built beside.
  const std::string self = kzsys::program_path();
  const ideprobe::ProbeRoot probe_root(self.substr(0, self.rfind('/') + 1) + "proberoot/", kztest::aid_own_root());
  config.module_file = [&probe_root](const std::string& path) { return probe_root.module_file(path); };
  if (lang == "en") config.language_override = 0x0409;
  if (lang == "ja") config.language_override = 0x0411;
  kzshell::ShellApp app(config);
  ideprobe::Probe probe(app, config.program_path, shots);
  probe.set_modal_limit(modal_limit);
  const int status = probe.run(in);
  if (in != stdin) std::fclose(in);
  return status;
}
