// ideprobe's script runner: one verb per line over a ShellApp. Verbs live in
// one table (probe.cpp) so that later parts of the IDE add theirs beside.
#pragma once

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include <QFont>
#include <QDialog>
#include <QWidget>
#include <QStringList>

#include "kzshell/shell.h"
#include "kzsys/module.h"

namespace kzui {
class ModalLimit;
}

namespace ideprobe {

// One argument of a call: an integer, a text, null, an in/out integer or a
// buffer (optionally with fields of a fixed width).
struct Arg {
  enum Kind { integer, text, null, out, buf, table } kind = integer;
  long long value = 0;
  std::string str;
  std::vector<char> bytes;
  int width = 0;
  int32_t i32 = 0;
  intptr_t iptr = 0;
  uint32_t u32 = 0;
};

class Probe {
 public:
  Probe(kzshell::ShellApp& app, std::string program, std::string shots);
  // Runs a script; the exit status (0, or 1 after a failed line).
  int run(std::FILE* script);
  // Quoting of texts: window texts (UTF-8 kept) and byte texts.
  static std::string quote(const std::string& s, bool bytes);
  // A script's text (UTF-8) as the product holds such texts (code page
  // 932), and back: the one place where texts cross to and from the product.
  static std::string to_product(const std::string& script_text);
  static std::string from_product(const std::string& product_text);
  std::deque<int>& answers() { return answers_; }
  // Paths for the next file dialogs (else they are cancelled).
  std::deque<std::string>& file_answers() { return file_answers_; }
  // Runs one script line (echoed first); false after a failed line.
  bool execute(const std::string& line);

  using Verb = std::function<bool(Probe&, const std::vector<std::string>& words, std::string& error)>;
  // Adds or replaces a verb.
  static void add_verb(const std::string& name, Verb verb);

  kzshell::ShellApp& app() { return app_; }
  const std::string& shots() const { return shots_; }
  bool ensure_started();
  void drain(int max_ms = 5000);
  // Gives a control the keyboard focus as a user's click would: its window
  // is made active first (on a real display that comes later than the
  // request), so that the focus-out of the control before it is delivered.
  void focus(QWidget* control);
  void out(const std::string& line);
  bool startup(const std::vector<std::string>& args);
  bool call(const std::vector<std::string>& words, std::string& error);
  // The time a modal dialog may stay unanswered (ms; 0: no limit).
  void set_modal_limit(int ms) { modal_limit_ms_ = ms; }

 private:
  int modal_limit_ms_ = 10000;
  kzui::ModalLimit* modal_limit_ = nullptr;
  kzshell::ShellApp& app_;
  std::string program_;
  std::string shots_;
  bool started_ = false;
  std::deque<int> answers_;
  std::deque<std::string> file_answers_;
  int status_ = 0;
};

// A whole integer word (decimal, 0x hex or 0 octal).
bool parse_int(const std::string& w, long long& v);
// The host's verbs (host_verbs.cpp).
void add_host_verbs();
// The answers to boxes, choosers and help while a script runs, and their
// verbs (answers.cpp): "help", "answer folder", "answer colour"; a box
// button by its name (OK, CANCEL, ...; 0: none).
class ScriptAnswers {
 public:
  explicit ScriptAnswers(Probe& probe);
  ~ScriptAnswers();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};
void add_answer_verbs();
int button_of_name(const std::string& name);
// The verbs of the debugger module (debug_verbs.cpp).
void add_debug_verbs();
// The verbs of the debugger's commands (dbgcmd_verbs.cpp).
void add_dbgcmd_verbs();
// The verbs of the debugger windows (window_verbs.cpp).
void add_window_verbs();
void add_cmdwin_verbs();  // the command window's verbs (cmdwin_verbs.cpp)
// The verbs of the cell-buffer windows (view_verbs.cpp).
void add_view_verbs();
// The verbs of the menu side (menuverbs.cpp).
void add_menu_verbs();
// The verbs of the docking bars and toolbars (barverbs.cpp).
void add_bar_verbs();
// The verbs of the project manager's bars and menus (prjverbs.cpp).
void add_project_bar_verbs();
// The verbs of the common dialogs (dialogverbs.cpp): "answer font",
// "answer files" and the queued answers the dialog services take.
void add_dialog_verbs();
// An entry of the debugger module (slot 6); null while it is not loaded.
template <class F>
F debugger_entry(Probe& p, const char* name) {
  const kzsys::ModuleHandle* m = p.app().slot(6);
  return m ? m->function<F>(name) : nullptr;
}
// Prints a text line by line (at '\n').
void out_lines(Probe& p, const std::string& text);
// A script line's words (steps.cpp): split at blanks outside double quotes,
// the quotes kept in the words.
std::vector<std::string> split_words(const std::string& line);
// The steps of a verb (steps.cpp): separated by ';' outside quotes, each
// split into words as a script line is (a quoted text one word, quotes kept);
// from the words of a line (those from `from` on), or from a text.
std::vector<std::vector<std::string>> step_list(const std::string& text);
std::vector<std::vector<std::string>> step_list(const std::vector<std::string>& words, size_t from);
// A key as the scripts name it ("Ctrl+Shift+A", "Return", "F5"): its Qt
// key code (0 for none) and modifiers (steps.cpp).
struct KeyText {
  int code = 0;
  Qt::KeyboardModifiers mods;
};
KeyText parse_key_text(std::string s);
// A step's words joined by blanks.
std::string step_text(const std::vector<std::string>& step);
// A word without the double quotes around it (no escapes taken).
std::string strip_quotes(const std::string& w);
// A whole decimal word as an int (dialogverbs.cpp).
bool to_int(const std::string& s, int& v);
std::optional<QFont> take_font_answer(Probe& probe, const QFont& initial, bool fixed_pitch_only = true);
bool take_files_answer(QStringList& paths);
// The queued answers of "prjdlg colour" and "prjdlg folder" (dialogverbs.cpp).
std::optional<uint32_t> take_colour_answer(Probe& probe);
std::optional<QString> take_folder_answer(Probe& probe);
// The verb of the tools page (toolverbs.cpp).
void add_tool_verbs();
// The verbs of cmnmod's editor windows (editorverbs.cpp).
void add_editor_verbs();
void add_vartree_verbs();  // the variable windows' verb (vartree_verbs.cpp)
// The debugger dialogs' steps (type, check, pick, page) and the modeless
// verb (dbgdlg_verbs.cpp): true when the step was one of them.
bool run_extra_dialog_step(Probe& probe, QWidget* dialog, const std::vector<std::string>& step);
void add_dbgdlg_verbs();
// The verbs of the debugger's workspace page and of builds (wspage_verbs.cpp).
void add_wspage_verbs();
// The break sheet's verb (brk_verbs.cpp).
void add_brk_verbs();
// The verbs of the project window (prjwin_verbs.cpp) and its dialog steps
// (checks, checkline, lines): true when the step was one of them.
void add_prjwin_verbs();
// The verb of the tool option dialog (optdlg_verbs.cpp).
void add_optdlg_verbs();
bool run_prjwin_dialog_step(Probe& probe, QWidget* dialog, const std::vector<std::string>& step);
// The debdialog steps ("a; b; c", a quoted text one word) on a shown dialog.
void run_debug_dialog_steps(Probe& probe, QDialog* dialog, const std::string& steps);
// The same steps on a window's form view (no OK or Cancel of its own).
void run_debug_form_steps(Probe& probe, QWidget* form, const std::string& steps);
// Shell dialogs run the steps of the dialog verb (else they are cancelled).
void install_dialog_runner(Probe& probe);
// The queued dialog steps on a dialog shown (menuverbs.cpp).
void run_queued_dialog_steps(Probe& probe, QDialog* dialog, int id);
// The modal-dialog and source-bench verbs (posdlg_verbs.cpp).
void add_posdlg_verbs();
// The analysis windows' verbs (analysis_verbs.cpp).
void add_analysis_verbs();
void add_rtos_verbs();
// The DDE server's verbs (ipc_verbs.cpp).
void add_ipc_verbs();
void add_addin_verbs();
// The language check of the texts drawn (texts_verbs.cpp): the verb, and
// the dialog step "foreign" over one dialog.
void add_texts_verbs();
void foreign_texts(Probe& probe, QWidget* dialog);

}  // namespace ideprobe
