// stackcalc runs and their results on the function records.
#include "kzanalyser/stack_run.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kzanalyser/paths.h"
#include "kzsys/drives.h"

namespace kzanalyser {

int SamePath(std::string_view a, std::string_view b) {
  // No short path forms on this system: the case-insensitive comparison
  // is the whole test.
  return EqualNoCaseMb(a, b) ? 0 : 1;
}

int IsLibraryName(std::string_view text) {
  if (text.size() < 4) return 1;
  std::string_view tail = text.substr(text.size() - 4);
  return EqualNoCaseMb(tail, ".LIB") ? 0 : 1;
}

void ResetStackResults(AnalysisModel& model) {
  for (auto& f : model.functions()) {
    f->stack_bytes = -1;
    f->stack_flags = 0;
    f->stack_incomplete = 0;
    f->max_route_caller = nullptr;
  }
}

void MarkMaxRouteCallers(AnalysisModel& model) {
  for (auto& gp : model.functions()) {
    AnaFunction* g = gp.get();
    if (!g->stack_flags) continue;
    for (AnaFunction* p : g->callers) {
      if (!p->stack_flags) continue;
      AnaFunction* largest = nullptr;
      for (AnaFunction* c : p->callees)
        if (c->stack_flags && (largest == nullptr || c->stack_bytes > largest->stack_bytes)) largest = c;
      if (largest == g) {
        g->max_route_caller = p;
        break;
      }
    }
  }
}

namespace {

// The function text passed to stackcalc: "main" for main and main(...).
std::string target_text(const AnaFunction& f) {
  if (f.name == "main" || f.name.rfind("main(", 0) == 0) return "main";
  return f.raw_name.empty() ? f.name : std::string(f.raw_name);
}

std::string native_or_same(const std::string& path) {
  std::string n = kzsys::to_native(path);
  return n.empty() ? path : n;
}

}  // namespace

std::vector<std::string> StackRun::CommandArgs(const AnaFunction* f, std::string_view source) const {
  const StackRunSettings& s = settings_;
  std::vector<std::string> a{s.tool_root + "/bin/stackcalc", "-va", "-info", "-fileinf"};
  if (!s.japanese) a.push_back("-lang=a");
  const std::string text = f ? target_text(*f) : std::string();
  const bool max_route = s.route_mode == 2;
  if (text.empty()) {
    a.push_back(max_route ? "-maxroute" : "-all");
  } else if (max_route) {
    a.insert(a.end(), {"-maxfunc", "_" + text, native_or_same(std::string(source))});
  } else {
    a.insert(a.end(), {"-func", "_" + text});
  }
  if (s.library) {
    a.insert(a.end(), {"-cpu", s.cpu});
    if (s.compiler_kind == 1) {
      static const char* models[] = {"small", "medium", "compact", "large"};
      const int m = std::clamp(s.memory_model, 0, 3);
      a.insert(a.end(), {"-model", models[m]});
      if (m <= 1 && s.ramconst) a.push_back("-ramconst");
    }
  }
  if (s.has_cpp_member) a.push_back(s.class_library ? "-Lp" : "-Le");
  for (const std::string& file : s.stack_files) a.push_back(native_or_same(file));
  return a;
}

std::string StackRun::CommandText(const AnaFunction* f, std::string_view source) const {
  const StackRunSettings& s = settings_;
  std::string t = "\"" + kzsys::from_native(s.tool_root) + "\\bin\\stackcalc.exe\" -va -info -fileinf ";
  if (!s.japanese) t += "-lang=a ";
  const std::string text = f ? target_text(*f) : std::string();
  const bool max_route = s.route_mode == 2;
  if (text.empty()) t += max_route ? " -maxroute " : " -all ";
  else if (max_route) t += " -maxfunc _" + text + " \"" + std::string(source) + "\" ";
  else t += " -func _" + text + " ";
  if (s.library) {
    t += "-cpu " + s.cpu + " ";
    if (s.compiler_kind == 1) {
      static const char* models[] = {"small", "medium", "compact", "large"};
      const int m = std::clamp(s.memory_model, 0, 3);
      t += std::string("-model ") + models[m] + " ";
      if (m <= 1 && s.ramconst) t += "-ramconst ";
    }
  }
  if (s.has_cpp_member) t += s.class_library ? "-Lp " : "-Le ";
  for (const std::string& file : s.stack_files) t += "\"" + file + "\" ";
  return t;
}

void StackRun::Echo(const std::string& text) {
  ToolOutputCollector c(sink_);
  c.AppendToolOutput(text, false);
}

bool StackRun::Begin(AnaFunction* f, std::function<void(int)> on_end) {
  out_ = std::make_unique<AnaTempFile>("skcl");
  if (!out_->ok()) return false;
  // One run with the source path (there are no short path forms here).
  std::string_view source = f ? f->source_name : std::string_view();
  std::vector<std::string> argv = CommandArgs(f, source);
  if (settings_.show_commands) Echo(text_(kMsgCommandEcho) + CommandText(f, source) + "\r\n");
  if (on_start_) on_start_(argv);
  kzsys::ProcessOptions o;
  o.stdout_path = out_->path();
  if (!job_.Start(argv, o, std::move(on_end))) {
    if (settings_.show_commands) Echo(text_(kMsgCommandNotStarted) + "\r\n");
    out_.reset();
    return false;
  }
  return true;
}

int StackRun::Finish(AnaFunction* f, int status) {
  if (settings_.show_commands) {
    char code[48];
    std::snprintf(code, sizeof code, ": ExitCode=%ld\r\n", static_cast<long>(status));
    Echo(text_(kMsgCommandEnd) + code);
  }
  // A signal or a failed wait is a failure, not a run.
  if (status != 0 && status != 259) {
    out_.reset();
    prompts_.Box(0x40, kMsgStackFailed, text_(kMsgStackFailed));
    return 1;
  }
  bool error = false;
  std::vector<StackResult> results = ParseStackCalculatorOutput(out_->path(), error);
  out_.reset();
  if (!results.empty()) {
    AttachStackResults(results, f);
    if (settings_.route_mode == 2) MarkMaxRouteCallers(model_);
  }
  return 0;
}

int StackRun::RunStackAnalysis(AnaFunction* f) {
  if (!settings_.stack_analysis) return -1;
  if (!Begin(f, {})) return 2;
  return Finish(f, job_.Wait());
}

bool StackRun::StartStackAnalysis(AnaFunction* f, Post post, std::function<void(int)> done) {
  if (!settings_.stack_analysis) return false;
  return Begin(f, [this, f, post = std::move(post), done = std::move(done)](int status) {
    post([this, f, status, done] {
      const int r = Finish(f, status);
      if (done) done(r);
    });
  });
}

std::vector<StackResult> StackRun::ParseStackCalculatorOutput(const std::string& native_path, bool& error) {
  error = false;
  std::vector<StackResult> results;
  FILE* in = std::fopen(native_path.c_str(), "r");
  if (in == nullptr) return results;
  ToolOutputCollector messages(sink_);
  std::string file;
  char line[1025];
  while (std::fgets(line, sizeof line, in)) {
    std::string_view l(line);
    std::string_view body = l.substr(0, l.find_first_of("\r\n"));
    if (l[0] == '!' || l[0] == '@') {
      file = std::string(body.substr(1));
      if (file.size() >= 2 && file[0] == '\\' && file[1] == '\\') file.insert(0, "\\");
      continue;
    }
    if (l[0] == '#') continue;
    if (l.rfind("***", 0) == 0) {
      // The severity letter: two places after the first ")", else the
      // fifth character.
      const size_t close = body.find(')');
      const size_t at = close == std::string_view::npos ? 4 : close + 2;
      if (at < body.size() && (body[at] == 'E' || body[at] == 'F')) error = true;
      messages.AppendToolOutput(std::string(body) + "\r\n", true);
      continue;
    }
    int bytes = 0;
    char flags[1025] = "", name[1025] = "";
    if (std::sscanf(line, "%d %1024s %1024[0-9_a-zA-Z]", &bytes, flags, name) != 3) continue;
    StackResult r;
    r.file = file;
    r.func = name[0] == '_' ? std::string(name + 1) : std::string(name);
    r.incomplete = std::strchr(flags, '?') != nullptr;
    r.bytes = r.incomplete ? -bytes : bytes;
    r.on_max_route = std::strchr(flags, 'M') != nullptr ? 1 : 0;
    results.push_back(std::move(r));
  }
  std::fclose(in);
  if (!messages.pending().empty()) messages.AppendToolOutput("\n", false);
  if (error) {
    prompts_.Box(0x40, kMsgStackErrors, text_(kMsgStackErrors));
    results.clear();
  }
  return results;
}

void StackRun::AttachStackResults(const std::vector<StackResult>& results, AnaFunction* f) {
  std::vector<const StackResult*> attach;
  if (f && settings_.route_mode != 2) {
    // One function: its own result only.
    if (results.empty()) return;
    std::string_view own_file = f->source_name.empty() ? std::string_view(results.front().file) : f->source_name;
    for (const StackResult& r : results)
      if (SamePath(r.file, own_file) == 0 && r.func == f->raw_name) {
        attach.push_back(&r);
        break;
      }
  } else {
    for (const StackResult& r : results) attach.push_back(&r);
  }
  const auto& index = model_.buckets();
  if (index.empty()) return;
  for (const StackResult* r : attach) {
    const NameBucket& b = index[HashFunctionName(r->func, static_cast<int32_t>(index.size()))];
    std::vector<AnaFunction*> walk;
    if (b.first) walk.push_back(b.first);
    walk.insert(walk.end(), b.chain.begin(), b.chain.end());
    const bool library = IsLibraryName(r->file) == 0;
    for (AnaFunction* g : walk) {
      if (g->raw_name.empty() || g->raw_name != r->func) continue;
      if (library) {
        g->stack_bytes = r->bytes;
        g->stack_incomplete = r->incomplete;
        g->stack_flags = r->on_max_route;
        break;
      }
      if (SamePath(g->source_name, r->file) == 0) {
        g->stack_bytes = r->bytes;
        g->stack_incomplete = r->incomplete;
        g->stack_flags |= r->on_max_route;
        break;
      }
    }
  }
}

}  // namespace kzanalyser
