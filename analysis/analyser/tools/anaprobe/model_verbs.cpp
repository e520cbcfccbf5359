// anaprobe's verbs of the analysis model without windows: the databases
// ("model"), the call levels ("layout"), the text reports, the classes of a
// class record and the application state the reports and runs read.
#include <algorithm>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>
#include <fstream>
#include <cstdio>

#include "kzanalyser/argument_reports.h"
#include "kzanalyser/reports.h"
#include "probe.h"

namespace anaprobe {

// A report's text, one "| LINE" per line (split at LF, a CR before it
// removed).
static void print_document(const std::string& t) {
  size_t from = 0;
  while (from < t.size()) {
    size_t lf = t.find('\n', from);
    std::string line = t.substr(from, lf == std::string::npos ? std::string::npos : lf - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out({"| " + line});
    if (lf == std::string::npos) break;
    from = lf + 1;
  }
}

std::string Probe::report_verb(const std::vector<std::string>& w) {
  if (w.empty()) return "report: a kind is needed";
  ReportText text = [this](int id) { return text_of(id); };
  const std::string& k = w[0];
  if (w.size() == 1 && (k == "global" || k == "const")) {
    globals.FreeGlobalsIndex();
    globals.BuildGlobalsIndex(model);
    print_document(k == "global" ? BuildGlobalVariableReport(globals, text) : BuildConstCheckReport(globals, text));
    return {};
  }
  if (w.size() == 1 && k == "inline") {
    print_document(BuildInlineCheckReport(SelectInlineCandidates(model), inline_limit, text));
    return {};
  }
  if (w.size() == 1 && k == "static") {
    print_document(BuildStaticCheckReport(model, SelectStaticCandidates(model), text));
    return {};
  }
  if (w.size() == 1 && k == "dupfunc") {
    print_document(BuildDuplicateFunctionReport(model, text));
    return {};
  }
  // The summary and the cross reference of FUNC, or without it of the
  // selected function (as their documents take it).
  if ((w.size() == 1 || w.size() == 2) && (k == "xref" || k == "summary")) {
    std::string error;
    AnaFunction* f = w.size() == 2 ? find_function(w[1], error) : selected;
    if (f == nullptr) return "report " + k + ": " + (w.size() == 2 ? error : "no function is selected");
    if (k == "summary") {
      print_document(BuildFunctionSummary(*f, text));
      return {};
    }
    std::optional<CrossReference> x = BuildCrossReference(*f, text, prompts);
    if (!x) {
      out({"none"});
      return {};
    }
    const bool all[4] = {true, true, true, true};
    std::vector<TextRange> headings;
    const std::string shown = ShowCrossReference(*x, all, &headings);
    print_document(shown);
    // The heading lines (from 0), drawn in the heading format.
    for (const TextRange& h : headings)
      out({"heading " + std::to_string(std::count(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(h.start), '\n'))});
    return {};
  }
  const bool stop_check = w.size() == 2 && k == "argcheck" && w[1] == "stop";
  if ((w.size() == 1 && k == "argcheck") || stop_check || ((w.size() == 1 || w.size() == 3) && k == "arggraph")) {
    ArgScanSettings settings;
    settings.tool_root = kzsys::to_native(state.tool_root);
    settings.compiler_kind = stack.compiler_kind;
    settings.output_folder = model.output_folder();
    settings.show_commands = stack.show_commands;
    ArgumentReports reports(model, settings, sink, text);
    reports.set_start_observer([](const std::vector<std::string>& argv, const std::string&) {
      std::vector<std::string> f{"run"};
      f.insert(f.end(), argv.begin(), argv.end());
      out(f);
    });
    if (stop_check) {
      // The check as the view runs it, a job, stopped at once after its
      // start as the stop command would; its end comes back here as a
      // posted task.
      std::mutex mu;
      std::condition_variable cv;
      std::vector<std::function<void()>> posted;
      bool finished = false;
      std::string text_out;
      reports.StartArgumentCheck(
          [&](std::function<void()> task) {
            std::lock_guard<std::mutex> lock(mu);
            posted.push_back(std::move(task));
            cv.notify_all();
          },
          [&](std::string t) {
            text_out = std::move(t);
            finished = true;
          });
      reports.Stop();
      std::vector<std::function<void()>> tasks;
      {
        std::unique_lock<std::mutex> lock(mu);
        cv.wait(lock, [&] { return finished || !posted.empty(); });
        tasks.swap(posted);
      }
      for (auto& t : tasks) t();
      print_document(text_out);
      return {};
    }
    if (k == "argcheck") {
      print_document(reports.BuildArgumentCheck());
      return {};
    }
    if (w.size() == 1) {
      // The selected and the second function, ordered in place as the
      // document takes them: the caller becomes the selected one.
      if (!selected || !second) return "report arggraph: the selected and the second function are needed";
      if (OrderCallPair(selected, second) != 0)
        return "report arggraph: " + selected->name + " and " + second->name + " do not call each other";
      out({"order " + selected->name + " " + second->name});
      print_document(reports.BuildArgumentGraph(*selected, *second));
      return {};
    }
    std::string error;
    AnaFunction* a = find_function(w[1], error);
    AnaFunction* b = a ? find_function(w[2], error) : nullptr;
    if (!a || !b) return "report arggraph: " + error;
    if (OrderCallPair(a, b) != 0) return "report arggraph: " + w[1] + " and " + w[2] + " do not call each other";
    print_document(reports.BuildArgumentGraph(*a, *b));
    return {};
  }
  return "report: unknown kind or bad arguments: " + k;
}

std::string Probe::state_verb(const std::vector<std::string>& w) {
  for (const std::string& kv : w) {
    size_t eq = kv.find('=');
    if (eq == std::string::npos) return "state: KEY=VALUE expected: " + kv;
    std::string key = kv.substr(0, eq), value = kv.substr(eq + 1);
    int n = 0;
    const bool number = to_int(value, n);
    const bool flag = value == "0" || value == "1";
    if (key == "inline" && number && n >= 0) inline_limit = static_cast<uint32_t>(n);
    else if (key == "compiler" && number && n >= 0 && n <= 4) stack.compiler_kind = n;
    else if (key == "external" && flag) {
      show_external = n == 1;
      if (views) views->state.show_external = show_external;
    }
    else if (key == "toolview" && flag) stack.show_commands = n == 1;
    else if (key == "stack" && flag) stack.stack_analysis = n == 1;
    else if (key == "route" && number) stack.route_mode = static_cast<int16_t>(n);
    else if (key == "cpu") {
      stack.library = value != "-";
      stack.cpu = value == "-" ? std::string() : value;
    } else if (key == "model" && (value == "small" || value == "medium" || value == "compact" || value == "large")) {
      stack.memory_model = value == "small" ? 0 : value == "medium" ? 1 : value == "compact" ? 2 : 3;
    } else if (key == "ramconst" && flag) stack.ramconst = n == 1;
    else if (key == "classlib" && flag) stack.class_library = n == 1;
    else if (key == "cppmember" && flag) stack.has_cpp_member = n == 1;
    else if (key == "stackfiles") {
      stack.stack_files.clear();
      for (size_t from = 0; from <= value.size() && !value.empty();) {
        size_t semi = value.find(';', from);
        stack.stack_files.push_back(value.substr(from, semi == std::string::npos ? std::string::npos : semi - from));
        if (semi == std::string::npos) break;
        from = semi + 1;
      }
    } else if (key == "selected" || key == "second") {
      AnaFunction* f = nullptr;
      std::string error;
      if (value != "-" && !(f = find_function(value, error))) return "state: " + error;
      (key == "selected" ? selected : second) = f;
      if (views && key == "second") views->second = f;
      if (views && key == "selected") {
        // As another view would: the selection, then the call graph
        // takes it.
        views->state.selected = f;
        views->state.pending_scroll = true;
        if (views->graph()) views->list_host->GraphSelectionChanged();
      }
    } else {
      return "state: unknown key or bad value: " + kv;
    }
  }
  return {};
}

// A function by its display name, NAME@DB when two records share it (DB
// "-" for an external record); null with the error text set.
AnaFunction* Probe::find_function(const std::string& text, std::string& error) {
  std::vector<AnaFunction*> named;
  for (auto& f : model.functions())
    if (f->name == text) named.push_back(f.get());
  if (named.size() == 1) return named[0];
  size_t at = text.rfind('@');
  if (named.empty() && at != std::string::npos) {
    std::string name = text.substr(0, at), db = text.substr(at + 1);
    for (auto& f : model.functions())
      if (f->name == name && (f->file ? f->file->db_name : std::string("-")) == db) return f.get();
  }
  error = named.empty() ? "no function " + text : "ambiguous function " + text + " (use NAME@DB)";
  return nullptr;
}

std::string Probe::class_verb(const std::vector<std::string>& w) {
  int id = 0;
  if (!to_int(w[0], id)) return "class: bad id " + w[0];
  const auto cid = static_cast<uint32_t>(id);
  auto opt = [](const std::optional<std::string>& t) { return t ? *t : std::string("-"); };
  if (w[1] == "bases") {
    for (const BaseRow& b : classes.ExportBases(cid))
      out({"base", b.name, b.access, b.kind, b.file, std::to_string(b.level)});
  } else if (w[1] == "members") {
    for (const DataMemberRow& d : classes.ExportDataMembers(cid))
      out({"data", d.name, d.type_text, d.access, opt(d.file), d.class_file, std::to_string(d.line)});
    for (const MemberFunctionRow& f : classes.ExportMemberFunctions(cid))
      out({"function", f.name, f.access, f.attributes, f.special, opt(f.file), f.class_file, std::to_string(f.line)});
  } else if (w[1] == "friends") {
    for (const FriendRow& f : classes.ExportFriends(cid)) out({"friend", f.name, opt(f.kind), f.second});
  } else if (w[1] == "usages") {
    for (const UsageFileRow& f : classes.ExportUsageFiles(cid)) {
      out({"file", f.file, std::to_string(f.count), std::to_string(f.magic)});
      for (const UsageSiteRow& u : classes.ExportUsagesInFile(f.file, cid)) out({"site", u.text, std::to_string(u.line)});
    }
  } else {
    return "class: bases|members|friends|usages";
  }
  return {};
}

std::string Probe::layout_verb(const std::vector<std::string>& w) {
  if (w.size() < 2 || (w[0] != "graph" && w[0] != "tree")) return "layout: graph|tree START|- [external=0|1] [callers=0|1]";
  bool external = false, callers = false;
  for (size_t i = 2; i < w.size(); ++i) {
    if (w[i] == "external=0" || w[i] == "external=1") external = w[i].back() == '1';
    else if (w[i] == "callers=0" || w[i] == "callers=1") callers = w[i].back() == '1';
    else return "layout: bad option " + w[i];
  }
  AnaFunction* start = nullptr;
  if (w[1] != "-") {
    std::string error;
    if (!(start = find_function(w[1], error))) return "layout: " + error;
  }
  layout_target.show_callers = callers ? 1 : 0;
  int r = w[0] == "graph" ? layout.LayoutCallGraph(start, layout_target, 0, external)
                          : layout.LayoutCallTree(start, layout_target, 0, external);
  out({"result", std::to_string(r)});
  const int32_t width = callers ? std::max(layout_target.max_level_width, layout_target.caller_max_level_width)
                                : layout_target.max_level_width;
  out({"width", std::to_string(width), "levels", std::to_string(layout_target.level_count)});
  auto side = [&](const char* what, const std::vector<AnaLevel>* levels) {
    if (levels == nullptr) return;
    for (const AnaLevel& l : *levels) {
      std::vector<std::string> f{what, std::to_string(l.level)};
      for (const AnaLevelEntry& e : l.entries)
        f.push_back(e.hidden ? "(" + e.func->name + ")" : e.func->name + "@" + std::to_string(e.column));
      out(f);
    }
  };
  side("callee", layout_target.callee_levels);
  if (callers) side("caller", layout_target.caller_levels);
  std::vector<std::string> loops{"selfloop"};
  for (auto& f : model.functions())
    if (f->layout.self_loop) loops.push_back(f->name);
  out(loops);
  return {};
}

static std::string link_list(const std::vector<AnaFunction*>& links) {
  std::string s;
  for (size_t i = 0; i < links.size(); ++i) {
    if (i) s += '|';
    s += links[i]->name + "@" + (links[i]->file ? links[i]->file->db_name : std::string("-"));
  }
  return s;
}

std::string Probe::model_verb(const std::vector<std::string>& w) {
  if (w.empty()) return "model: a sub-command is needed";
  const std::string& s = w[0];
  if (s == "load" && w.size() >= 2) {
    std::vector<std::string> sources;
    for (size_t i = 2; i < w.size(); ++i) {
      if (w[i].size() > 1 && w[i][0] == '@') {
        std::ifstream in(w[i].substr(1), std::ios::binary);
        if (!in) return "model load: cannot read " + w[i].substr(1);
        std::string l;
        while (std::getline(in, l)) {
          if (!l.empty() && l.back() == '\r') l.pop_back();
          if (!l.empty()) sources.push_back(l);
        }
      } else {
        sources.push_back(w[i]);
      }
    }
    layout.FreeLayoutLevels();
    layout_target = LayoutTarget{};
    globals.FreeGlobalsIndex();
    model.FreeAnalysisDatabases();
    model.SetOutputFolder(kzsys::from_native(w[1]));
    model.SetDatabasePathsFromSources(sources);
    int r = model.LoadAnalysisDatabases();
    if (r == 0) {
      model.AppendParameterTexts();
      model.LinkFunctionCalls();
      model.BuildCallerLists();
    }
    out({"load", std::to_string(r)});
    return {};
  }
  if (s == "functions" && w.size() == 1) {
    for (auto& f : model.functions()) {
      char flags[16];
      std::snprintf(flags, sizeof flags, "%X", static_cast<unsigned>(f->flags));
      out({"function", f->name, std::string(f->raw_name), std::string("flags=") + flags,
           "db=" + (f->file ? f->file->db_name : std::string("-")), "source=" + std::string(f->source_name),
           "unit=" + (f->has_unit_source ? std::string(f->unit_source_name) : std::string("-")),
           "callees=" + link_list(f->callees), "callers=" + link_list(f->callers)});
    }
    return {};
  }
  if (s == "buckets" && w.size() == 1) {
    out({"buckets", std::to_string(model.buckets().size())});
    return {};
  }
  if (s == "hash" && (w.size() == 2 || w.size() == 3)) {
    int size = model.buckets().empty() ? 101 : static_cast<int>(model.buckets().size());
    if (w.size() == 3 && (!to_int(w[2], size) || size < 1)) return "model hash: bad size";
    out({"hash", std::to_string(HashFunctionName(w[1], size))});
    return {};
  }
  if (s == "reindex" && w.size() == 1) {
    out({"reindex", std::to_string(model.ReindexAnalysisDatabases())});
    return {};
  }
  if (s == "free" && w.size() == 1) {
    layout.FreeLayoutLevels();
    layout_target = LayoutTarget{};
    globals.FreeGlobalsIndex();
    model.FreeAnalysisDatabases();
    out({"free"});
    return {};
  }
  return "model: unknown sub-command or bad arguments: " + s;
}

}  // namespace anaprobe
