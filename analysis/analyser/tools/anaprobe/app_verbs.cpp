// anaprobe's verbs of the application: its start-up ("app start",
// "app register-types"), the find histories, the project ("project new,
// open, save, set, show, optset, compileopt"), the analysis and compile
// runs and the settings signature.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kzanalyser/argument_reports.h"
#include "kzanalyser/compiler.h"
#include "kzanalyser/paths.h"
#include "kzsettings/registry.h"
#include "kzsys/toolroot.h"
#include "probe.h"

namespace anaprobe {

static std::vector<std::string> split_list(const std::string& v, char sep) {
  std::vector<std::string> list;
  for (size_t from = 0; !v.empty() && from <= v.size();) {
    size_t at = v.find(sep, from);
    list.push_back(v.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return list;
}

std::string Probe::project_set(const std::vector<std::string>& w) {
  AnaProjectSettings& p = app.project;
  for (size_t i = 1; i < w.size(); ++i) {
    const std::string& kv = w[i];
    size_t eq = kv.find('=');
    if (eq == std::string::npos) return "project set: KEY=VALUE expected: " + kv;
    std::string key = kv.substr(0, eq), value = kv.substr(eq + 1);
    int n = 0;
    const bool number = to_int(value, n);
    CompilerOptionSet& set = p.sets[app.current_set];
    if (key == "compiler" && number && n >= 0 && n <= 4) SelectCompiler(app, n);
    else if (key == "warning" && number) p.warning_level = app.warning_level = n;
    else if (key == "stackcalc" && number) p.stackcalc = app.stackcalc = n;
    else if (key == "view" && number) p.default_view = n;
    else if (key == "model" && number) p.memory_model = n;
    else if (key == "ramconst" && number) p.ram_const = n;
    else if (key == "outdir") p.output_dir = win(value);
    else if (key == "cpu") SelectCpu(app, value);
    else if (key == "sources") {
      p.sources.clear();
      for (const std::string& e : split_list(value, ';')) {
        size_t star = e.rfind('*');
        int kind = -1;
        if (star != std::string::npos && !to_int(e.substr(star + 1), kind)) return "project set: bad kind in " + e;
        p.sources.emplace_back(win(e.substr(0, star)), kind);
      }
    } else if (key == "stacks" || key == "headers") {
      auto& list = key == "stacks" ? p.stacks : p.headers;
      list.clear();
      for (const std::string& e : split_list(value, ';')) list.push_back(win(e));
    } else if (key == "includes") set.IncludePaths = split_list(value, ';');
    else if (key == "macros") set.Macros = split_list(value, ';');
    else return "project set: unknown key or bad value: " + kv;
  }
  app.modified = true;
  return {};
}

std::string Probe::app_verb(const std::vector<std::string>& w) {
  if (w.empty()) return "app: a sub-command is needed";
  if (w[0] == "start") {
    // The program's own start-up input, of bin/anaview under the tool root.
    const AnaStartupInput in = MakeStartupInput(kzsys::to_native(state.tool_root) + "/bin/anaview",
                                                {w.begin() + 1, w.end()}, user_language, system_language,
                                                std::filesystem::current_path().string());
    application = AnaApplication{};
    std::string error;
    if (!StartAnalyzer(application, in, kzsettings::Registry::user(), prompts, error)) {
      out({"result", "0"});
      return {};
    }
    const AnaCommandLine& c = application.command_line;
    out({std::string("switches toolview=") + flag(c.tool_view) + " english=" + flag(c.english) +
         " d=" + flag(c.d_switch) + " hide=" + flag(c.hide) + " test=" + flag(c.test)});
    out({"project", c.project_given ? c.project_path : "-"});
    const AnaLanguage& l = application.language;
    out({std::string("language ui=") + (l.english_ui ? "en" : "ja") + " japanese-system=" + flag(l.japanese_system) +
         " english-texts=" + flag(l.english_texts) + " japanese-defaults=" + flag(l.japanese_defaults)});
    out({"installdir", application.install_dir});
    out({"toolroot", application.tool_root});
    for (const auto& [file, created] : application.keyword_results)
      out({"keyword", GetFileNameFromPath(file), created ? "created" : "kept"});
    return {};
  }
  if (w[0] == "register-types" && w.size() == 1) {
    for (const std::string& k :
         RegisterFileTypes(kzsettings::Registry::user(), application, [this](int id) { return text_of(id); }))
      out({"key", k});
    return {};
  }
  return "app: unknown sub-command or bad arguments: " + w[0];
}

std::string Probe::history_verb(const std::vector<std::string>& w) {
  if (w.size() < 2) return "history: KIND and a sub-command are needed";
  FindHistory::Kind kind;
  if (w[0] == "text") kind = FindHistory::kText;
  else if (w[0] == "type") kind = FindHistory::kType;
  else if (w[0] == "folder") kind = FindHistory::kFolder;
  else return "history: unknown kind " + w[0];
  if (w[1] == "add" && w.size() == 3) {
    application.histories.Add(kind, w[2]);
    return {};
  }
  int n = 0, size = 0;
  if (w[1] == "get" && w.size() == 4 && to_int(w[2], n) && to_int(w[3], size) && size >= 0 && size <= 4096) {
    std::vector<char> buffer(static_cast<size_t>(size) + 1, 'x');
    const int32_t r = application.histories.Get(kind, n, buffer.data(), size);
    out({"result", std::to_string(r), size > 0 ? std::string(buffer.data()) : std::string()});
    return {};
  }
  if (w[1] == "list" && w.size() == 2) {
    for (const std::string& e : application.histories.entries(kind)) out({"entry", e});
    return {};
  }
  return "history: unknown sub-command or bad arguments: " + w[1];
}

AnaRunSetup Probe::run_setup() {
  AnaState base = state;
  kzsettings::Profile profile(kzsettings::Registry::user(), kAnalyserProfileKey);
  for (int k = 0; k < kCompilerKinds; ++k) InitCompilerSet(base, profile, k);
  std::string include;
  GetDefaultIncludeFolder(base, include, app.compiler);
  base.analyser_include = include;
  AnaRunSetup setup = MakeRunSetup(app, base);
  setup.show_commands = stack.show_commands;
  return setup;
}

// Forwards the run's lines; cancels the run at a line holding a text.
class RunSink : public AnaMessageSink {
 public:
  RunSink(AnaMessageSink& to, std::string cancel_at) : to_(to), cancel_at_(std::move(cancel_at)) {}
  std::function<void()> cancel;
  void append_line(const ToolOutputLine& l) override {
    to_.append_line(l);
    if (!cancel_at_.empty() && l.text.find(cancel_at_) != std::string::npos && cancel) cancel();
  }

 private:
  AnaMessageSink& to_;
  std::string cancel_at_;
};

std::string Probe::run_verb(const std::vector<std::string>& w) {
  if (w.empty()) return "run: analysis or compile is needed";
  int stop_at = 0;
  std::string cancel_at;
  std::vector<std::string> rest;
  for (size_t i = 1; i < w.size(); ++i) {
    if (w[i].rfind("stop=", 0) == 0 && to_int(w[i].substr(5), stop_at)) continue;
    if (w[i].rfind("cancel=", 0) == 0) {
      cancel_at = w[i].substr(7);
      continue;
    }
    rest.push_back(w[i]);
  }
  AnaRunSetup setup = run_setup();
  RunSink run_sink(sink, cancel_at);
  int started = 0;
  std::function<void()> request_stop;
  AnaRunHooks hooks;
  hooks.started = [&](const std::vector<std::string>& argv) {
    std::vector<std::string> f{"run"};
    f.insert(f.end(), argv.begin(), argv.end());
    out(f);
    if (++started == stop_at && request_stop) request_stop();
  };
  hooks.database = [](const std::string& db) { out({"database", db}); };
  if (w[0] == "analysis") {
    if (rest.empty()) return "run analysis: all, selected or single is needed";
    if (rest[0] == "selected" && rest.size() == 2) {
      std::vector<CSourcePathInfo> chosen;
      for (const std::string& p : split_list(rest[1], ';'))
        for (const CSourcePathInfo& s : setup.sources)
          if (EqualNoCaseMb(s.full_path, win(p))) chosen.push_back(s);
      setup.sources = chosen;
    } else if (!(rest[0] == "all" && rest.size() == 1) && !(rest[0] == "single" && rest.size() == 3)) {
      return "run analysis: bad arguments";
    }
    AnalysisRun run(setup, run_sink, [this](int id) { return text_of(id); }, hooks);
    request_stop = [&run] { run.RequestStop(); };
    run_sink.cancel = [&run] { run.Cancel(); };
    const bool ok = rest[0] == "single" ? run.StartSingle(CSourcePathInfo(win(rest[1]), -1), win(rest[2]))
                                        : run.Start();
    const int r = ok ? run.Wait() : 0;
    for (const std::string& u : run.unchanged()) out({"unchanged", u});
    out({"failed", flag(run.tool_failed())});
    out({"result", std::to_string(r)});
    return {};
  }
  if (w[0] == "compile" && rest.empty()) {
    CompileRun run(setup, run_sink, prompts, [this](int id) { return text_of(id); }, hooks);
    request_stop = [&run] { run.RequestStop(); };
    run_sink.cancel = [&run] { run.Cancel(); };
    ProjectFolderCompileOptions options(app.folder, setup.kind);
    const bool ok = run.Start(options);
    if (ok) run.Wait();
    out({"failed", flag(run.tool_failed())});
    out({"result", flag(ok)});
    return {};
  }
  return "run: unknown kind or bad arguments: " + w[0];
}

std::string Probe::signature_verb(const std::vector<std::string>& w) {
  const std::vector<uint8_t> s = BuildSettingsSignature(run_setup());
  if (w.empty()) {
    static const char hex[] = "0123456789ABCDEF";
    std::string h;
    for (uint8_t b : s) {
      h += hex[b >> 4];
      h += hex[b & 15];
    }
    out({"signature", h});
  } else if (w.size() == 1 && w[0] == "diff") {
    out({"differ", flag(SignaturesDiffer(last_signature, s))});
  } else if (w.size() == 2 && w[0] == "write") {
    out({"result", std::to_string(WriteSignatureFile(s, w[1], prompts, [this](int id) { return text_of(id); }))});
  } else {
    return "signature: bad arguments";
  }
  last_signature = s;
  return {};
}

std::string Probe::project_verb(const std::vector<std::string>& w) {
  if (w.empty()) return "project: a sub-command is needed";
  const std::string& c = w[0];
  if ((c == "new" || c == "open") && w.size() == 2) {
    const std::string path = win(w[1]);
    int r = c == "new" ? NewAnalyzerProject(app, path, project_prompts) : OpenProjectCommand(app, path, project_prompts);
    out({c == "new" ? "result" : "import", std::to_string(r)});
    return {};
  }
  if (c == "save" && w.size() == 1) {
    out({"result", std::to_string(SaveAnalyzerProject(app, project_prompts))});
    return {};
  }
  if (c == "set" && w.size() >= 2) return project_set(w);
  if (c == "show" && w.size() == 1) {
    const AnaProjectSettings& p = app.project;
    out({"compiler", std::to_string(p.compiler)});
    out({"warning", std::to_string(p.warning_level)});
    out({"stackcalc", std::to_string(p.stackcalc)});
    out({"view", std::to_string(p.default_view)});
    out({"format", std::to_string(p.format_version)});
    for (const CSourcePathInfo& s : p.sources) out({"source", std::to_string(s.kind), s.full_path});
    for (const std::string& s : p.stacks) out({"stack", s});
    for (const std::string& s : p.headers) out({"header", s});
    out({"cpu", app.cpu_name});
    out({"chip", app.chip_name});
    out({"cpumacro", app.cpu_macro});
    out({"chipindex", std::to_string(app.chip_index)});
    out({"language", std::to_string(app.message_language)});
    return {};
  }
  int k = 0;
  if ((c == "optset" || c == "compileopt") && w.size() == 2 && to_int(w[1], k) && k >= 0 && k <= 4) {
    for (const std::string& f : c == "optset" ? ListOptionSetFields(app.project.sets[k], k)
                                              : ListCompileOptionFields(app.compile_options[k]))
      out({f});
    return {};
  }
  return "project: unknown sub-command or bad arguments: " + c;
}

}  // namespace anaprobe
