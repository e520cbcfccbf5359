// Opening a file at a line in the outside or the internal editor.
#include "kzanalyser/editor.h"

#include <sys/stat.h>

#include "kzsys/drives.h"
#include "kzsys/process.h"

namespace kzanalyser {

namespace {

// Continues behind the inserted text, so a replacement that contains from, as %f:: contains %f,
// does not loop forever. from must not be empty.
void replace_all(std::string& s, const std::string& from, const std::string& to) {
  for (size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
}

// Drops a leading quote and everything from the last remaining quote on, then keeps at most 259
// characters. A quoted path followed by other text therefore comes back as the path alone.
std::string unquoted(std::string p) {
  if (!p.empty() && p.front() == '"') p.erase(0, 1);
  size_t q = p.rfind('"');
  if (q != std::string::npos) p.resize(q);
  return p.substr(0, 259);
}

}  // namespace

// True means the process was started, not that the editor opened the file: nothing here waits for
// it. Its own process group keeps terminal signals such as Ctrl+C for the analyser from reaching
// it.
bool AnaLauncher::Start(const std::vector<std::string>& argv, const std::string& cwd) {
  kzsys::ProcessOptions o;
  o.cwd = cwd;
  o.new_process_group = true;
  o.close_other_fds = true;
  pid_t pid;
  if (!kzsys::spawn_process(argv, o, pid)) return false;
  kzsys::release_process(pid);
  return true;
}

std::string ExpandEditorWord(std::string w, const std::string& file, int32_t line, const std::string& folder) {
  replace_all(w, "%f", "%f::");
  replace_all(w, "%%", "%");
  replace_all(w, "%l", std::to_string(line));
  replace_all(w, "%x", folder);
  replace_all(w, "%f::", file);
  return w;
}

// Splits the template first and expands afterwards, so blanks in the file path or folder never
// break a word in two. Without a file the program stands alone and the template is ignored.
std::vector<std::string> BuildEditorArguments(const std::string& program, const std::string& command_line,
                                              const std::optional<std::string>& file, int32_t line,
                                              const std::string& folder) {
  std::vector<std::string> argv{program};
  if (!file) return argv;
  std::string tmpl = command_line.empty() ? "%f" : command_line;
  std::string word;
  bool in_word = false, quoted = false;
  for (char c : tmpl) {
    if (c == '"') {
      // Quotes switch splitting off and are not copied. Setting in_word lets an empty pair of
      // quotes yield an empty argument.
      quoted = !quoted;
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_word) argv.push_back(ExpandEditorWord(word, *file, line, folder));
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  // The last word has no blank behind it to end it; an unclosed quote also ends here.
  if (in_word) argv.push_back(ExpandEditorWord(word, *file, line, folder));
  return argv;
}

// No file means a new document. A named file must exist, or a message box appears and neither
// editor is started.
void OpenFileAtLine(const AnaState& state, bool use_external, const ExternalEditor& editor,
                    const std::optional<std::string>& file, int32_t line, AnaPrompts& prompts,
                    AnaLauncher& launcher, AnaEditorOpener& internal, const AnaTestView* test_view,
                    const std::function<std::string(int)>& text) {
  std::optional<std::string> native_file;
  if (file) {
    std::string path = unquoted(*file);
    std::string native = kzsys::to_native(path);
    struct stat sb;
    if (native.empty() || ::stat(native.c_str(), &sb) != 0) {
      const std::string shown = (!file->empty() && file->front() == '"') ? *file : "\"" + *file + "\"";
      std::string message = text ? text(kMsgFileMissing) : std::string();
      if (const size_t at = message.find("%s"); at != std::string::npos) message.replace(at, 2, shown);
      else message = shown;
      prompts.Box(0x30, kMsgFileMissing, message);
      return;
    }
    native_file = native;
  }
  if (use_external) {
    // Value of %x: the project's folder, or the tool root while no project folder is set.
    std::string folder = kzsys::to_native(state.project_folder.empty() ? state.tool_root : state.project_folder);
    std::vector<std::string> argv =
        BuildEditorArguments(kzsys::to_native(editor.path), editor.command_line, native_file, line, folder);
    const bool started = launcher.Start(argv, editor.dir.empty() ? std::string() : kzsys::to_native(editor.dir));
    if (test_view) {
      if (started) {
        // The command as a command line: the program quoted, words with
        // blanks quoted.
        std::string command = "\"" + argv[0] + "\"";
        for (size_t i = 1; i < argv.size(); ++i)
          command += " " + (argv[i].find(' ') != std::string::npos ? "\"" + argv[i] + "\"" : argv[i]);
        test_view->show(test_view->text(kMsgTestOutsideEditor) + " " + editor.name + "\r\n");
        test_view->show(command + "\r\n");
      } else {
        test_view->show(test_view->text(kMsgTestOutsideFailed) + "\r\n");
      }
    }
    return;
  }
  if (test_view) {
    const std::string shown =
        !file ? test_view->text(kMsgTestNewDocument) : (!file->empty() && file->front() == '"') ? *file : "\"" + *file + "\"";
    test_view->show(test_view->text(kMsgTestInternalEditor) + shown + "\r\n");
  }
  // The internal editor gets the unquoted Windows path, while the outside editor was given the
  // native one.
  internal.Open(file ? std::optional<std::string>(unquoted(*file)) : std::nullopt, line);
}

}  // namespace kzanalyser
