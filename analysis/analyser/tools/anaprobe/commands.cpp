// anaprobe's dispatch of a script line and its plain verbs, which need no
// window: paths, tool output, strings, messages, settings, compiler sets,
// the IDE's macros and environment, the outside editor, the call depths.
#include <climits>
#include <cstdio>
#include <string>
#include <vector>
#include <QEventLoop>
#include <QTimer>

#include "kzanalyser/compiler.h"
#include "kzanalyser/editor.h"
#include "kzanalyser/paths.h"
#include "kzanalyser/text_search.h"
#include "kzsettings/registry.h"
#include "kzsys/files.h"
#include "probe.h"

namespace anaprobe {

// "" when the line ran; else the error text.
std::string Probe::run(std::vector<std::string> w) {
  const std::string verb = w[0];
  w.erase(w.begin());
  auto need = [&](size_t n) { return w.size() >= n; };
  {
    bool taken = false;
    std::string e = class_window_verb(verb, w, taken);
    if (taken) return e;
    e = graph_verb(verb, w, taken);
    if (taken) return e;
    e = window_verb(verb, w, taken);
    if (taken) return e;
  }
  if (verb == "answer" && w.size() == 3 && w[0] == "name") {
    dialogs.name_folder = win(w[1]);
    dialogs.name_name = w[2];
    return {};
  }
  if (verb == "answer" && w.size() >= 3 && w[0] == "files") {
    if (!to_int(w[1], dialogs.kind)) return "answer files K PATH...";
    dialogs.files.clear();
    for (size_t i = 2; i < w.size(); ++i) dialogs.files.push_back(win(w[i]));
    dialogs.given = true;
    return {};
  }
  if (verb == "wrapper") return wrapper_verb(w);
  if (verb == "opt") {
    // The editor side's verbs first, then the option sets'.
    bool opt_taken = false;
    std::string e = EditorOptVerb(frame.get(), w, opt_taken);
    if (opt_taken) return e;
    return opt_verb(w);
  }
  if (verb == "dialog" && !w.empty()) {
    queue_dialog_steps(w);
    return {};
  }
  if (verb == "search" && (w.size() == 4 || (w.size() == 5 && w[4] == "case")) && (w[0] == "fwd" || w[0] == "back")) {
    int pos = 0;
    if (!to_int(w[3], pos)) return "search fwd|back TEXT PATTERN POS [case]";
    int64_t at = pos;
    const bool match_case = w.size() == 5;
    const int r = w[0] == "fwd" ? SearchForward(w[1], w[2], at, match_case) : SearchBackward(w[1], w[2], at, match_case);
    out({std::string(r ? "found " : "none ") + std::to_string(at)});
    return {};
  }
  if (verb == "answer" && w.size() == 2 && w[0] != "choose" && w[0] != "file" && w[0] != "second") {
    int a = 0, id = 0;
    if (!to_int(w[0], a) || !to_int(w[1], id)) return "answer N ID";
    prompts.by_id[id] = a;
    return {};
  }
  if (verb == "barstate" && w.empty()) {
    kzsettings::Profile p(kzsettings::Registry::user(), kAnalyserProfileKey);
    const int32_t count = p.get_int("BarState\\BS-Summary", "Bars", -1);
    if (count < 0) return out({"none"}), std::string();
    for (int32_t n = 0; n < count; ++n) {
      const std::string section = "BarState\\BS-Bar" + std::to_string(n);
      std::vector<std::string> f{"bs " + std::to_string(n) + " " + std::to_string(p.get_int(section, "BarID", 0))};
      for (const char* key : {"Visible", "Floating", "XPos", "YPos", "Bars"}) {
        const int32_t v = p.get_int(section, key, INT32_MIN);
        if (v != INT32_MIN) f.back() += std::string(" ") + key + "=" + std::to_string(v);
      }
      const int32_t bars = p.get_int(section, "Bars", 0);
      for (int32_t i = 0; i < bars; ++i)
        f.back() += " Bar#" + std::to_string(i) + "=" + std::to_string(p.get_int(section, "Bar#" + std::to_string(i), 0));
      out(f);
    }
    return {};
  }
  if (verb == "profile" && w.size() == 3) {
    kzsettings::Profile p(kzsettings::Registry::user(), kAnalyserProfileKey);
    if (!p.write_string(w[0], w[1].c_str(), w[2].c_str())) return "profile: cannot write";
    return {};
  }
  if (verb == "profile" && w.size() == 2) {
    kzsettings::Profile p(kzsettings::Registry::user(), kAnalyserProfileKey);
    const std::string v = p.get_string(w[0], w[1], "\x01none");
    if (v == "\x01none") out({"none"});
    else out({"value", v});
    return {};
  }
  if (verb == "path") return path(w);
  if (verb == "layout") return layout_verb(w);
  if (verb == "report") return report_verb(w);
  if (verb == "stack" && w.size() == 2 && w[0] == "run") {
    AnaFunction* f = nullptr;
    std::string error;
    if (w[1] != "-" && !(f = find_function(w[1], error))) return "stack run: " + error;
    StackRunSettings settings = stack;
    settings.tool_root = kzsys::to_native(state.tool_root);
    StackRun run(model, settings, sink, prompts, [this](int id) { return text_of(id); });
    run.set_start_observer([](const std::vector<std::string>& argv) {
      std::vector<std::string> f{"run"};
      f.insert(f.end(), argv.begin(), argv.end());
      out(f);
    });
    ResetStackResults(model);
    out({"result", std::to_string(run.RunStackAnalysis(f))});
    for (auto& g : model.functions())
      if (g->stack_bytes != -1 || g->stack_incomplete)
        out({"stack", g->name, std::to_string(g->stack_bytes), std::to_string(g->stack_flags),
             g->max_route_caller ? g->max_route_caller->name : std::string("-")});
    return {};
  }
  if (verb == "state" && need(1)) return state_verb(w);
  if (verb == "classes" && w.empty()) {
    out({"build", std::to_string(classes.last_build_result())});
    for (const ClassSummaryRecord& r : classes.ExportClasses()) {
      const ClassNode* c = classes.FindClassById(r.id);
      auto ids = [](const std::vector<uint32_t>& v) {
        std::string t;
        for (size_t i = 0; i < v.size(); ++i) (t += i ? "," : "") += std::to_string(v[i]);
        return t;
      };
      out({"class", std::to_string(r.id), c->name, "level=" + std::to_string(r.level), "file=" + c->definition_file,
           "line=" + std::to_string(r.line), "keys=" + std::to_string(c->keys.size()), "bases=" + ids(r.base_ids),
           "derived=" + ids(r.derived_ids), "template=" + std::to_string(r.template_flag),
           "hidden=" + std::to_string(r.hidden)});
    }
    return {};
  }
  if (verb == "class" && w.size() == 2) return class_verb(w);
  if (verb == "namespaces" && w.empty()) {
    for (int32_t id : namespaces.ExportNamespaceIds())
      out({"namespace", std::to_string(id), namespaces.GetNamespaceDisplayName(id),
           "members=" + std::to_string(namespaces.ExportNamespaceMembers(id).size())});
    return {};
  }
  if (verb == "globals" && w.empty()) {
    globals.FreeGlobalsIndex();
    globals.BuildGlobalsIndex(model);
    for (const GlobalVariable& g : globals.entries()) {
      std::string fns;
      for (size_t i = 0; i < g.function_names.size(); ++i) (fns += i ? "|" : "") += g.function_names[i];
      out({"global", std::string(g.name), std::string(g.type_text), "written=" + std::to_string(g.written),
           "flags=" + std::to_string(g.flag3) + "," + std::to_string(g.flag4) + "," + std::to_string(g.flag2),
           "counts=" + std::to_string(g.kind3_count) + "," + std::to_string(g.kind1_count) + "," +
               std::to_string(g.kind2_count),
           "functions=" + fns});
    }
    return {};
  }
  // "filewrite PATH TEXT": another program replaces the file (native path).
  if (verb == "filewrite" && w.size() == 2) {
    if (!kzsys::write_file_atomic(w[0], w[1])) return "filewrite: cannot write " + w[0];
    return {};
  }
  if (verb == "fileerror" && w.size() == 2 && (w[1] == "first" || w[1] == "export")) {
    int cause = 0;
    if (!to_int(w[0], cause)) return "fileerror: bad cause " + w[0];
    out({"id", std::to_string(FileErrorTextId(cause, w[1] == "export"))});
    return {};
  }
  if (verb == "fileerror" && w.size() == 3 && w[1] == "box") {
    int cause = 0;
    if (!to_int(w[0], cause)) return "fileerror: bad cause " + w[0];
    ReportFileException(cause, w[2], prompts, [this](int id) { return text_of(id); });
    return {};
  }
  if (verb == "string" && w.size() == 1) {
    int id = 0;
    if (!to_int(w[0], id)) return "string: bad id " + w[0];
    std::optional<std::string> t = prompts.strings.LoadResString(id, prompts);
    if (t) out({*t});
    return {};
  }
  if (verb == "toolout" && w.size() == 1) {
    int32_t state = 0;
    SplitResult r = SplitToolOutput(w[0], state);
    for (const std::string& l : r.lines)
      out({"line", std::to_string(MakeOutputLine(l).jump), std::to_string(l.size()), l});
    out({"rest", std::to_string(MakeOutputLine(r.rest).jump), std::to_string(r.rest.size()), r.rest});
    return {};
  }
  if (verb == "append" && need(1) && w.size() <= 2) {
    if (w.size() == 2 && w[1] != "keep") return "append: the second word is keep";
    collector.AppendToolOutput(w[0], w.size() == 2);
    out({"pending", collector.pending()});
    return {};
  }
  if (verb == "model") return model_verb(w);
  if (verb == "editor" && w.size() == 5) {
    // editor PROGRAM TEMPLATE DIR|- FILE|- LINE: the program's opening
    // through the outside editor, the start printed instead of made.
    int line = 0;
    if (!to_int(w[4], line)) return "editor: bad line " + w[4];
    struct PrintLauncher : AnaLauncher {
      bool Start(const std::vector<std::string>& argv, const std::string& cwd) override {
        std::vector<std::string> f = argv;
        f.insert(f.begin(), "start");
        if (!cwd.empty()) f.push_back("cwd=" + cwd);
        out(f);
        return true;
      }
    } launcher;
    struct PrintOpener : AnaEditorOpener {
      void Open(const std::optional<std::string>& f, int32_t l) override {
        out({"internal", f.value_or("-"), std::to_string(l)});
      }
    } internal;
    const ExternalEditor outside{"", w[0], w[2] == "-" ? std::string() : w[2], w[1]};
    const std::optional<std::string> file = w[3] == "-" ? std::nullopt : std::optional<std::string>(w[3]);
    OpenFileAtLine(state, true, outside, file, line, prompts, launcher, internal, nullptr,
                   [this](int id) { return text_of(id); });
    return {};
  }
  if (verb == "options" && need(1)) return options_verb(w);
  if (verb == "projectfile" && w.size() == 1) {
    state.project_file = kzsys::from_native(w[0]);
    return {};
  }
  if (verb == "settings" && need(1)) return settings_verb(w);
  if (verb == "project") {
    std::string e = project_verb(w);
    if (e.empty() && frame && w.size() == 1 && w[0] == "show") {
      // The window's view of the project.
      out({"open", flag(frame->project_open())});
      out({"modified", flag(app.modified)});
      out({"file", app.project.project_file.empty() ? "-" : app.project.project_file});
      for (const CSourcePathInfo& src : app.project.sources)
        if (src.kind == 0 || src.kind == 1) {
          std::string folder = app.project.output_dir;
          if (!folder.empty() && folder.back() != '\\') folder += '\\';
          out({"database", folder + RemoveExtension(src.file_name) + ".q"});
        }
    }
    return e;
  }
  if (verb == "app") return app_verb(w);
  if (verb == "history") return history_verb(w);
  if (verb == "run") return run_verb(w);
  if (verb == "signature") return signature_verb(w);
  if (verb == "answer" && w.size() == 2 && w[0] == "second") {
    second_function = w[1];
    return {};
  }
  if (verb == "answer" && w.size() == 2 && (w[0] == "choose" || w[0] == "file")) {
    (w[0] == "choose" ? project_prompts.choose : project_prompts.file) = w[1];
    return {};
  }
  if (verb == "answer" && w.size() == 1) {
    if (!to_int(w[0], prompts.answer)) return "answer: bad number " + w[0];
    return {};
  }
  if (verb == "tick" && w.size() == 1) {
    // tick MS: the event loop runs MS milliseconds, for the program's own
    // timers where no event tells that they fired (wait on an event where
    // there is one).
    int ms = 0;
    if (!to_int(w[0], ms) || ms < 0 || ms > 60000) return "tick MS (0 to 60000)";
    ensure_qt();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return {};
  }
  if (verb == "msglist" && w.size() >= 4) {
    // msglist KIND ID TEXT FLAG|- LINE...
    int kind = 0, text_id = 0;
    char* end = nullptr;
    long k = std::strtol(w[0].c_str(), &end, 0);
    if (w[0].empty() || *end) return "msglist: bad kind " + w[0];
    kind = static_cast<int>(k);
    if (!to_int(w[1], text_id)) return "msglist: bad id " + w[1];
    int32_t flag = 0;
    int32_t* flag_ptr = nullptr;
    if (w[3] != "-") {
      int f = 0;
      if (!to_int(w[3], f)) return "msglist: bad flag " + w[3];
      flag = f;
      flag_ptr = &flag;
    }
    std::vector<std::string> lines(w.begin() + 4, w.end());
    int r = ShowMessageList(kind, text_id, w[2], lines, flag_ptr, prompts, prompts);
    out({"result", std::to_string(r)});
    if (flag_ptr) out({"flag", std::to_string(flag)});
    return {};
  }
  if (verb == "ide" && w.size() == 2) {
    ide.project_file = kzsys::from_native(w[0]);
    ide.configuration = w[1];
    return {};
  }
  if ((verb == "macro" && (w.size() == 1 || w.size() == 2)) || (verb == "env" && w.empty())) {
    IdeContext c = ide;
    c.tool_root = state.tool_root;
    IdeEnvironment env(kzsettings::Registry::user(), c);
    if (verb == "macro") return one(env.ExpandIdeMacros(w[0], w.size() == 2 ? w[1] : std::string()));
    for (uint32_t i = 0, n = env.GetIdeEnvironmentCount(); i < n; ++i) {
      std::string name, value;
      env.GetIdeEnvironmentEntry(i, name, value);
      out({"env", name + "=" + value});
    }
    return {};
  }
  if (verb == "compiler" && need(1)) return compiler_verb(w);
  if (verb == "depth" && w.empty()) {
    ResetCallDepths(model);
    for (auto& f : model.functions()) {
      int32_t callees = CountCallees(*f);
      f->depth = ComputeCallDepth(model, *f);
      out({"depth", f->name, "callees=" + std::to_string(callees), "callers=" + std::to_string(CountCallers(*f)),
           "depth=" + std::to_string(f->depth), "reached=" + std::to_string(f->reached_count)});
    }
    return {};
  }
  if (verb == "pathinfo" && need(1) && w.size() <= 2) {
    int kind = -1;
    if (w.size() == 2 && !to_int(w[1], kind)) return "pathinfo: bad kind " + w[1];
    CSourcePathInfo info(w[0], kind);
    out({"kind", std::to_string(info.kind), "name", info.file_name, "base", info.GetBaseName()});
    return {};
  }
  if (verb == "demangle" && need(1) && w.size() <= 2) {
    int size = 1024;
    if (w.size() == 2 && (!to_int(w[1], size) || size < 0)) return "demangle: bad size " + w[1];
    DemangleResult r = DemangleName(w[0], static_cast<uint32_t>(size));
    out({"text", r.text});
    out({"error", std::to_string(r.error), "overflow", std::to_string(r.overflow), "required",
         std::to_string(r.required)});
    return {};
  }
  return "unknown command or bad arguments: " + verb;
}

static std::vector<std::string> list_of(const std::string& v) {
  std::vector<std::string> l;
  size_t at = 0;
  while (!v.empty() && at <= v.size()) {
    size_t semi = v.find(';', at);
    if (semi == std::string::npos) semi = v.size();
    l.push_back(v.substr(at, semi - at));
    at = semi + 1;
  }
  return l;
}

std::string Probe::options_verb(const std::vector<std::string>& w) {
  int kind;
  if (!kind_of(w[0], kind)) return "options: bad kind " + w[0];
  OptionSet& o = state.options[kind];
  for (size_t i = 1; i < w.size(); ++i) {
    size_t eq = w[i].find('=');
    if (eq == std::string::npos) return "options: FIELD=VALUE expected: " + w[i];
    std::string f = w[i].substr(0, eq), v = w[i].substr(eq + 1);
    int n = 0;
    if (f == "includes") o.includes = list_of(v);
    else if (f == "defines") o.defines = list_of(v);
    else if (f == "predefined") o.predefined = list_of(v);
    else if (f == "mode" && to_int(v, n)) o.language_mode = n;
    else if (f == "linecomment" && to_int(v, n)) o.line_comment = n;
    else return "options: unknown field or bad value: " + w[i];
  }
  return {};
}

// The settings of the profile, as SECTION\NAME=VALUE lines.
std::string Probe::settings_verb(const std::vector<std::string>& w) {
  kzsettings::Profile profile(kzsettings::Registry::user(), kAnalyserProfileKey);
  if (w[0] == "load" && w.size() == 1) {
    LoadAnalyzerSettings(state, profile);
    LoadEditorColors(state.colours, profile);
    return {};
  }
  if (w[0] == "save" && w.size() == 1) {
    SaveAnalyzerSettings(state, profile);
    return {};
  }
  if (w[0] == "color" && w.size() == 2) return one(std::to_string(ColourFromText(w[1])));
  if (w[0] == "show" && w.size() == 1) {
    const AnaState& s = state;
    auto line = [](const std::string& k, const std::string& v) { out({k + "=" + v}); };
    line("Options\\Directory", s.directory);
    line("Options\\Inline", std::to_string(s.inline_level));
    line("Options\\Warning", std::to_string(s.warning_level));
    line("Environment\\ExtEditor", std::to_string(s.ext_editor));
    line("Environment\\ExtEditorPath", s.ext_editor_path);
    line("IntEditor\\TabSize", std::to_string(s.int_editor.tab_size));
    line("IntEditor\\ColorFind", std::to_string(s.int_editor.color_find));
    line("IntEditor\\PAGE1\\colEOF", std::to_string(s.colours.colEOF));
    line("IntEditor\\PAGE1\\nTabNum", std::to_string(s.colours.nTabNum));
    line("IntEditor\\PAGE2\\colSearchResult", std::to_string(s.colours.colSearchResult));
    return {};
  }
  return "settings: unknown sub-command or bad arguments: " + w[0];
}

std::string Probe::compiler_verb(const std::vector<std::string>& w) {
  const std::string& s = w[0];
  int kind = 0;
  if (s == "cpumacro" && w.size() == 2) return one(MakeCpuMacro(w[1]));
  if (s == "cpulist" && w.size() >= 2) {
    int sel = 0;
    if (!to_int(w[1], sel) || sel < 0) return "compiler cpulist: bad index";
    std::optional<std::string> m = MakeCpuMacroFromList({w.begin() + 2, w.end()}, static_cast<size_t>(sel));
    return one(m ? *m : "(none)");
  }
  if ((s == "mapkind" || s == "maplist") && w.size() == 2) {
    int k = 0;
    if (!to_int(w[1], k)) return "compiler " + s + ": bad kind";
    return one(std::to_string(MapCompilerKind(k, s == "mapkind")));
  }
  if (s == "macrotext" && w.size() == 4) {
    int mode = 0;
    if (!to_int(w[2], mode) || mode < 0 || mode > 2) return "compiler macrotext: bad mode";
    std::string label = w[3];
    return one(w[1] == "c" ? MakeCMacroListText(mode, label) : MakeCppMacroListText(mode, label));
  }
  if (w.size() < 2 || !kind_of(w[1], kind)) return "compiler: a sub-command and a kind are needed";
  if (s == "macro" && w.size() == 2) return one(MakeCompilerMacro(kind));
  if (s == "set" && w.size() == 2) {
    kzsettings::Profile profile(kzsettings::Registry::user(), kAnalyserProfileKey);
    InitCompilerSet(state, profile, kind);
    for (const std::string& e : state.compilers[kind].tool_env) out({"env", e});
    out({"folder", state.compilers[kind].compiler_dir});
    out({"include", state.compilers[kind].default_include});
    return {};
  }
  if (s == "includes" && w.size() <= 3) return one(MakeIncludeOptions(state, kind, w.size() == 3 && w[2] == "analyser"));
  if (s == "macros" && w.size() == 4) return one(MakeMacroOptions(state, kind, w[2] == "1", w[3] == "1"));
  if (s == "msgfile" && w.size() == 4)
    return one(MakeMessageFileOption(state, kind, w[2] == "en", w[3] == "compile"));
  if (s == "defaults" && w.size() == 3) {
    std::FILE* fp = std::fopen(w[2].c_str(), "wb");  // made empty first, as the main frame does
    if (fp == nullptr) return "compiler defaults: cannot create " + w[2];
    std::fclose(fp);
    out({"result", std::to_string(WriteDefaultOptions(state, kind, w[2], nullptr))});
    return {};
  }
  return "compiler: unknown sub-command or bad arguments: " + s;
}

std::string Probe::path(const std::vector<std::string>& w) {
  if (w.empty()) return "path: a sub-command is needed";
  const std::string& s = w[0];
  auto arg = [&](size_t i) -> const std::string& { return w[i]; };
  size_t n = w.size();
  if (s == "ext" && n == 2) return one(GetFileExtension(arg(1)));
  if (s == "name" && n == 2) return one(GetFileNameFromPath(arg(1)));
  if (s == "noext" && n == 2) return one(RemoveExtension(arg(1)));
  if (s == "chext" && n == 3) return one(ChangeExtension(arg(1), arg(2)));
  if (s == "relative" && n == 3) return one(MakeRelativePathIde(arg(1), arg(2)));
  if (s == "trailbs" && n == 2) return one(std::to_string(HasTrailingBackslash(arg(1))));
  if (s == "normalize" && n == 2) {
    std::string p = arg(1);
    NormalizePath(p);
    return one(p);
  }
  int a = 0, b = 0;
  if (s == "inside" && n == 3) {
    if (!to_int(arg(2), a) || a < 0) return "path inside: bad position";
    return one(std::to_string(IsInsideDoubleByteChar(arg(1), static_cast<size_t>(a))));
  }
  if (s == "findlb" && n >= 2) {
    std::vector<std::string> entries(w.begin() + 2, w.end());
    return one(std::to_string(FindListBoxEntryByName(entries, arg(1))));
  }
  if (s == "shorten" && n == 3) {
    if (!to_int(arg(2), a)) return "path shorten: bad width";
    std::string r;
    bool cut = ShortenNameToWidth(r, arg(1), a);
    out({cut ? "1" : "0", r});
    return {};
  }
  if (s == "fmtfunc" && n == 3) {
    if (!to_int(arg(2), a)) return "path fmtfunc: bad width";
    std::string r;
    FormatFunctionDisplayName(r, arg(1), a);
    return one(r);
  }
  if (s == "wrap" && n == 4) {
    if (!to_int(arg(2), a) || !to_int(arg(3), b) || a < 1 || b < 0) return "path wrap: bad width or step";
    for (const std::string& p : WrapSignatureText(arg(1), a, b)) out({"piece", p});
    return {};
  }
  if (s == "split" && n == 3) {
    if (!to_int(arg(2), a) || a < 1) return "path split: bad width";
    for (const std::string& p : SplitTextToWidth(arg(1), a)) out({"piece", p});
    return {};
  }
  return "path: unknown sub-command or bad arguments: " + s;
}

std::string Probe::one(const std::string& r) {
  out({r});
  return {};
}

}  // namespace anaprobe
