// anaprobe's "opt" verbs of the compiler option sets: the call tree lines
// and the relation dialog over a model of their own, the option dialog of
// the frame's project, the sets' fields, data files, switches and macros,
// and the preprocessor sheet of the analysis options.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "kzanalyser/compopt_dialogs.h"
#include "kzanalyser/compiler.h"
#include "kzanalyser/frame_dialogs.h"
#include "kzui/dialog.h"
#include "probe.h"

namespace anaprobe {

// Carries out one "opt" command line: the first word and the word count pick a branch, which reads
// or changes state, prints through out and returns an empty string, or an error text. The call
// tree, relation and member branches work without a frame, on call_model and tree_lines that last
// from line to line, so "func" lines must come before the "relation" that names them. The later
// branches need the frame and a family number F, which picks both an option set and the project's
// block of the same number. Two static tables of member pointers serve the set's printing and
// writing alike.
AnaFunction* Probe::model_function(const std::string& name) {
  auto& f = call_model[name];
  if (!f) {
    f = std::make_unique<AnaFunction>();
    f->name = name;
  }
  return f.get();
}

// The head comes by value so it can grow into the output line: head, count, then items. Macros A
// and B print as macros, 2, A, B; an empty list still prints its 0.
static void put_list(std::vector<std::string> head, const std::vector<std::string>& list) {
  head.push_back(std::to_string(list.size()));
  head.insert(head.end(), list.begin(), list.end());
  out(head);
}

// Reverses Probe::opt_text, which prints a missing value as "-". A text that is really "-"
// therefore cannot be entered, while an empty word stays a present, empty value.
static std::optional<std::string> opt_word(const std::string& w) {
  return w == "-" ? std::nullopt : std::optional<std::string>(w);
}

// The set's integer fields in the table's order.
struct SetField {
  // Null marks the place of the two string lists, which have no integer member; loops must test it
  // before using either field.
  const char* name;
  int32_t CCompOptSet::*field;
};

// The order here is the print order of "opt set", and the names are the words "opt put" accepts.
static const std::vector<SetField>& set_fields() {
  static const std::vector<SetField> k = {
      {"cpuIndex", &CCompOptSet::cpuIndex}, {"memoryModel", &CCompOptSet::memoryModel},
      {"warningLevel", &CCompOptSet::warningLevel}, {"optimizeLevel", &CCompOptSet::optimizeLevel},
      {"execMode", &CCompOptSet::execMode}, {"debugInfo", &CCompOptSet::debugInfo},
      {"defaultOptionFile", &CCompOptSet::defaultOptionFile}, {"stackInfo", &CCompOptSet::stackInfo},
      {"language", &CCompOptSet::language}, {nullptr, nullptr},  // includePaths, macros
      {"signChar", &CCompOptSet::signChar}, {"signBit", &CCompOptSet::signBit},
      {"langLevel", &CCompOptSet::langLevel}, {"intLib", &CCompOptSet::intLib},
      {"volatileOpt", &CCompOptSet::volatileOpt}, {"itron", &CCompOptSet::itron},
      {"cComment", &CCompOptSet::cComment}, {"asmList", &CCompOptSet::asmList},
      {"sortVars", &CCompOptSet::sortVars}, {"autoInstantiation", &CCompOptSet::autoInstantiation},
      {"templateMode", &CCompOptSet::templateMode}, {"oldForInit", &CCompOptSet::oldForInit},
      {"alternativeTokens", &CCompOptSet::alternativeTokens}, {"vtblMode", &CCompOptSet::vtblMode},
      {"divergenceLabel", &CCompOptSet::divergenceLabel}, {"align", &CCompOptSet::align},
      {"boundary", &CCompOptSet::boundary}, {"splitSection", &CCompOptSet::splitSection},
      {"commentIn", &CCompOptSet::commentIn}, {"cppComment", &CCompOptSet::cppComment},
  };
  return k;
}

struct LevelField {
  const char* name;
  int32_t CCompOptLevel::*field;
};

// Unlike set_fields, this table has no null entry, so its loops use every row unchecked.
static const std::vector<LevelField>& level_fields() {
  static const std::vector<LevelField> k = {
      {"codeAddress", &CCompOptLevel::codeAddress}, {"dataAddress", &CCompOptLevel::dataAddress},
      {"staticData", &CCompOptLevel::staticData}, {"param", &CCompOptLevel::param},
      {"floating", &CCompOptLevel::floating}, {"eopt", &CCompOptLevel::eopt}, {"alias", &CCompOptLevel::alias},
      {"schedule", &CCompOptLevel::schedule}, {"gs", &CCompOptLevel::gs}, {"unroll", &CCompOptLevel::unroll},
      {"inlineStdFunc", &CCompOptLevel::inlineStdFunc}, {"inlineFunc", &CCompOptLevel::inlineFunc},
      {"inlineAllFunc", &CCompOptLevel::inlineAllFunc}, {"inlineLine", &CCompOptLevel::inlineLine},
      {"specifyLine", &CCompOptLevel::specifyLine}, {"paramArea", &CCompOptLevel::paramArea},
      {"predicate", &CCompOptLevel::predicate}, {"swpl", &CCompOptLevel::swpl}, {"ne", &CCompOptLevel::ne},
  };
  return k;
}

// Conditions test the word count and numbers together, so a malformed line falls through to a
// later error: with a frame and F 1, "calltree 1 2" passes the family check and never reaches its
// own branch.
std::string Probe::opt_verb(const std::vector<std::string>& w) {
  if (w.empty()) return "opt: a sub-command is needed";
  const std::string& c = w[0];
  int f = 0, n = 0;
  if (c == "calltree" && w.size() == 4 && to_int(w[1], f) && to_int(w[2], n)) {
    // The root is made once and kept, so later lines add to the same tree. It holds the address of
    // tree_lines, which Probe declares earlier and so destroys later.
    if (!tree_root) tree_root = std::make_unique<CallTreeTextNode>(&tree_lines);
    CallTreeTextNode& node = tree_root->AddChild();
    // Taken before AppendLine, which gets a pointer to the counter and may move it.
    const int k = tree_counter;
    node.AppendLine(f, w[3], n, &tree_counter);
    // Each number stands for two entries of tree_lines, the first being printed: number 3 reads
    // index 6.
    out({"line", std::to_string(k), std::to_string(2 * k), tree_lines[static_cast<size_t>(2 * k)]});
    return {};
  }
  if (c == "member" && w.size() == 3 && to_int(w[1], f) && to_int(w[2], n)) {
    out({"member", std::to_string(IsSourceMember(f, n))});
    return {};
  }
  if (c == "func" && w.size() >= 3 && to_int(w[2], n)) {
    AnaFunction* fn = model_function(w[1]);
    // A repeated "func" replaces the flags but appends to the links, so naming B twice leaves it
    // twice in callees. The map owns the functions through unique_ptr, which keeps these raw
    // pointers valid as it grows.
    fn->flags = n;
    for (size_t i = 3; i < w.size(); ++i) {
      AnaFunction* callee = model_function(w[i]);
      fn->callees.push_back(callee);
      callee->callers.push_back(fn);
    }
    return {};
  }
  if (c == "relation" && w.size() >= 3 && to_int(w[2], n)) {
    // Looked up with count, since model_function would create the missing name.
    if (!call_model.count(w[1])) return "opt relation: no function " + w[1];
    ensure_qt();
    CFuncRelationDlg dlg(frame.get());
    dlg.current = call_model[w[1]].get();
    dlg.show_bit4 = n != 0;
    auto steps = split_steps(std::vector<std::string>(w.begin() + 3, w.end()), ';');
    // Registered before do_modal, which runs the dialog; the steps are captured by value because
    // the hook is stored.
    kzui::push_modal_hook_for(721, [steps](QDialog* d) { run_dialog(d, steps, StepForm::option); });
    dlg.do_modal();
    out({"chosen", dlg.chosen ? dlg.chosen->name : "-"});
    return {};
  }
  // The branches below use references into the frame's project.
  if (!frame) return "no frame: run frame first";
  AnaOptionSets& sets = frame->option_sets();
  AnaProjectApp& pa = frame->project_app();
  if (c == "compopt") {
    auto steps = split_steps(std::vector<std::string>(w.begin() + 1, w.end()), ';');
    opt_prompts = &prompts;
    // As a person meets it: only while the command is enabled.
    if (!frame->router().query(32787).enabled()) return out({"disabled"}), std::string();
    // Shared with the stored hook, to tell afterwards whether a dialog really opened.
    auto seen = std::make_shared<bool>(false);
    kzui::push_modal_hook([steps, seen](QDialog* d) {
      *seen = true;
      run_dialog(d, steps, StepForm::option);
    });
    const bool handled = frame->router().execute(32787);
    // Lets a dialog that the command posted rather than opened directly appear before seen is
    // tested.
    QApplication::processEvents();
    if (!*seen) {
      // An unused hook would otherwise wait and run these steps on a later, unrelated dialog.
      kzui::drop_last_modal_hook();
      out({handled ? "no dialog" : "unhandled"});
    }
    return {};
  }
  if (c == "datafile" && (w.size() == 3 || w.size() == 4) && (w[1] == "write" || w[1] == "read")) {
    CCompOptSet* set = to_int(w[2], f) ? sets[f] : nullptr;
    if (!set) return "opt datafile write|read F [PATH]";
    // PATH holds for this one call: the set's own path is put back afterwards, whatever the result
    // code, which is printed and not treated as an error.
    const std::string kept = set->dataFilePath;
    if (w.size() == 4) set->dataFilePath = win(w[3]);
    const int r = w[1] == "write" ? set->WriteDataFile() : set->ReadDataFile();
    set->dataFilePath = kept;
    out({"datafile", w[1], std::to_string(r)});
    return {};
  }
  // Every branch from here on takes the family as its second word, and f indexes the arrays below
  // as 0 to 4.
  if (w.size() < 2 || !to_int(w[1], f) || f < 0 || f > 4) return "opt " + c + " F ...";
  // May be null. The branches on the block alone still run then, and "macroswitches" and
  // "commandtext" pass the pointer on as it is; the rest wait for the check further down.
  CCompOptSet* set = sets[f];
  CompilerOptionSet& block = pa.project.sets[f];
  if (c == "block" && w.size() == 2) {
    // The printed words and member names cross over: "chips" and chipIndex show CpuList and
    // SelectedCpu, "cpus" and cpuIndex show ChipList and ChipIndex. Each index belongs to the list
    // printed just before it.
    put_list({"chips"}, block.CpuList);
    out({"chipIndex", std::to_string(block.SelectedCpu)});
    put_list({"cpus"}, block.ChipList);
    out({"cpuIndex", std::to_string(block.ChipIndex)});
    out({"langLevel", std::to_string(block.LangLevel)});
    out({"cppComment", std::to_string(block.CppComment)});
    put_list({"predefined"}, block.PredefinedMacros);
    put_list({"includePaths"}, block.IncludePaths);
    put_list({"macros"}, block.Macros);
    return {};
  }
  if (c == "prepro") {
    // As button 919 of dialog 705 opens it, over that dialog's working
    // copy of the block.
    CompilerOptionSet copy = block;
    // An index outside the list gives an empty text, so an unselected -1 is accepted.
    auto at = [](const std::vector<std::string>& l, int i) {
      return i >= 0 && static_cast<size_t>(i) < l.size() ? l[static_cast<size_t>(i)] : std::string();
    };
    const int level = f == kKindANSI ? 2 : std::max(0, copy.LangLevel);
    auto steps = split_steps(std::vector<std::string>(w.begin() + 2, w.end()), ';');
    opt_prompts = &prompts;
    kzui::push_modal_hook([steps](QDialog* d) { run_dialog(d, steps, StepForm::option); });
    // The number is raised to 0 but the text lookup uses the raw index: a ChipIndex of -1 passes 0
    // together with an empty name.
    RunAnalysisCompilerOptions(*frame, frame.get(), f, copy, level, std::max(0, copy.ChipIndex), at(copy.ChipList, copy.ChipIndex),
                               at(copy.CpuList, copy.SelectedCpu));
    // Shows the dialog's effect on the copy, which is then dropped; the project's block keeps its
    // values.
    out({"cppComment", std::to_string(copy.CppComment)});
    put_list({"includePaths"}, copy.IncludePaths);
    put_list({"macros"}, copy.Macros);
    return {};
  }
  if (c == "env" && w.size() == 2) {
    put_list({"env"}, application.state.compilers[f].tool_env);
    return {};
  }
  if (c == "cpumacro" && w.size() == 3) {
    // The macro stays in the project application, where a later "predefined" reads it.
    UpdateCpuMacro(f, w[2], pa.cpu_macro);
    out({"cpumacro", pa.cpu_macro});
    return {};
  }
  if (c == "predefined" && w.size() == 3) {
    // Works on the project's own block, so a later "block" prints the new list.
    FillPredefinedMacros(block, f, pa.cpu_macro, w[2]);
    put_list({"predefined"}, block.PredefinedMacros);
    return {};
  }
  if (c == "macroswitches" && w.size() == 2) {
    out({"macroswitches", MakeMacroSwitches(block, set, f)});
    return {};
  }
  if (c == "commandtext" && w.size() == 5 && to_int(w[3], n)) {
    int b = 0;
    if (!to_int(w[4], b)) return "opt commandtext F CHIP LANG B";
    CompilerOptionSet copy = block;
    // B goes into a copy, so trying a value leaves the project's CppComment alone.
    copy.CppComment = b;
    CommandTextInput in{&application.state, f, w[2], n, pa.project.memory_model};
    out({"commandtext", BuildCommandText(in, copy, set)});
    return {};
  }
  if (!set) return "opt: no option set of family " + w[1];
  if (c == "set" && w.size() == 2) {
    for (const SetField& sf : set_fields()) {
      if (!sf.name) {
        put_list({"includePaths"}, set->includePaths);
        put_list({"macros"}, set->macros);
        continue;
      }
      out({sf.name, std::to_string(set->*sf.field)});
    }
    out({"otherOptions", set->otherOptions});
    for (size_t i = 0; i < set->sections.size(); ++i) {
      const CCompOptSection& s = set->sections[i];
      // The number is the position in the vector, the same one "put F section I" takes.
      out({"section", std::to_string(i), s.kind, opt_text(s.name), opt_text(s.type_text), opt_text(s.address),
           std::to_string(s.type)});
    }
    for (const CCompOptLevel& l : set->levels) {
      // Prints the level's stored index, whereas "put F level I" counts positions in the vector.
      std::vector<std::string> line{"level", std::to_string(l.index)};
      for (const LevelField& lf : level_fields()) line.push_back(std::string(lf.name) + "=" + std::to_string(l.*lf.field));
      out(line);
      put_list({"functions"}, l.functions);
    }
    out({"dataFilePath", set->dataFilePath});
    return {};
  }
  if (c == "put" && w.size() >= 4) {
    const std::string& name = w[2];
    // A position out of range fails this condition and ends in the "no field level" error below.
    if (name == "level" && w.size() == 6 && to_int(w[3], n) && n >= 0 && static_cast<size_t>(n) < set->levels.size()) {
      int v = 0;
      if (!to_int(w[5], v)) return "opt put F level I NAME V";
      for (const LevelField& lf : level_fields())
        if (w[4] == lf.name) return set->levels[static_cast<size_t>(n)].*lf.field = v, std::string();
      return "opt put: no level field " + w[4];
    }
    if (name == "functions" && to_int(w[3], n) && n >= 0 && static_cast<size_t>(n) < set->levels.size()) {
      set->levels[static_cast<size_t>(n)].functions.assign(w.begin() + 4, w.end());
      return {};
    }
    if (name == "section" && w.size() == 8 && to_int(w[3], n) && n >= 0 && static_cast<size_t>(n) < set->sections.size()) {
      int t = 0;
      if (!to_int(w[7], t)) return "opt put F section I NAME TYPE ADDR T";
      CCompOptSection& s = set->sections[static_cast<size_t>(n)];
      s.name = opt_word(w[4]);
      s.type_text = opt_word(w[5]);
      s.address = opt_word(w[6]);
      // Keeps the low eight bits: 256 is stored as 0 and -1 as 255.
      s.type = static_cast<uint8_t>(t);
      return {};
    }
    if (name == "includePaths" || name == "macros") {
      (name == "macros" ? set->macros : set->includePaths).assign(w.begin() + 3, w.end());
      return {};
    }
    if (name == "otherOptions" && w.size() == 4) return set->otherOptions = w[3], std::string();
    for (const SetField& sf : set_fields()) {
      // The null test comes first, since comparing a string with a null pointer is undefined.
      if (!sf.name || name != sf.name) continue;
      int v = 0;
      if (w.size() != 4 || !to_int(w[3], v)) return "opt put F NAME VALUE";
      set->*sf.field = v;
      return {};
    }
    return "opt put: no field " + name;
  }
  if (c == "save" && w.size() == 2) {
    // "put" writes to the set alone, so its edits need this separate step toward the project.
    set->SaveToProject();
    return {};
  }
  if (c == "switches" && w.size() == 2) {
    out({"switches", set->BuildSwitches()});
    return {};
  }
  if (c == "switchfile" && w.size() == 2) {
    std::string text, path;
    const bool ok = set->BuildSwitches(text, true, &path);
    out({"switchfile", ok ? path : "failed"});
    // Printed even when the file failed, with whatever text was built.
    out({"switches", text});
    return {};
  }
  // Also reached by known sub-commands with a wrong word count.
  return "opt: unknown sub-command or bad arguments: " + c;
}

}  // namespace anaprobe
