#include "kzopt/toolcmd.h"

#include "kzopt/errjump.h"
#include "kzopt/host.h"
#include "kzopt/messages.h"
#include "kzopt/paths.h"

namespace kzopt {

void ToolCommands::ExpandToolCommand(const std::string& text, std::string& out, const std::string& file, int line,
                                     MacroConfig* config, void* folder_item) {
  std::string expanded;
  MacroUsage usage;
  exp_.ExpandMacro(text, expanded, file, usage, config, folder_item);
  if (!config) config = ctx_.current_config();
  const std::string target = config ? ctx_.target_file_path(config) : std::string();
  out.clear();
  TokenReader reader;
  bool quoted = false;
  while (!expanded.empty()) {
    if (expanded.find('%') == std::string::npos) {
      out += expanded;
      break;
    }
    // White space inside double quotes is kept as it stands.
    if (quoted && (expanded[0] == ' ' || expanded[0] == '\t')) {
      size_t n = 0;
      while (n < expanded.size() && (expanded[n] == ' ' || expanded[n] == '\t')) ++n;
      out += expanded.substr(0, n);
      expanded.erase(0, n);
      continue;
    }
    std::string t = reader.NextToken(expanded, false);
    if (t.empty()) t = NextLexeme(expanded);
    if (t == "\"") quoted = !quoted;
    if (t == "%f") out += file;
    else if (t == "%d") out += SplitPathParts(file, kPartDrive | kPartDir);
    else if (t == "%F") out += SplitPathParts(file, kPartName);
    else if (t == "%e") out += SplitPathParts(file, kPartExt);
    else if (t == "%a") out += target;
    else if (t == "%D") out += SplitPathParts(target, kPartDrive | kPartDir);
    else if (t == "%A") out += SplitPathParts(target, kPartName);
    else if (t == "%E") out += SplitPathParts(target, kPartExt);
    else if (t == "%x") out += config ? ctx_.project_dir_text(config) : std::string();
    else if (t == "%X") out += config ? SplitPathParts(ctx_.project_file_path(config), kPartName) : std::string();
    else if (t == "%l") out += std::to_string(line);
    else out += t;
  }
}

int ToolCommands::CheckEditorCommand(const std::string& text) {
  std::string s;
  MacroUsage u;
  exp_.ExpandMacro(text, s, "", u, nullptr, nullptr);
  bool file = u.File != 0, line = false;
  TokenReader r;
  while (!s.empty()) {
    const std::string t = r.NextToken(s, false);
    if (t.empty()) return 0;
    if (!r.percent_token) continue;
    if ((t == "%f" && file) || (t == "%l" && line)) {
      host().message_box(msg::kEditorDuplicate, "", "", false, kMbOk);
      return 0;
    }
    if (t == "%f") file = true;
    else if (t == "%l") line = true;
    else if (t != "%x") {
      host().message_box(msg::kEditorUndefined, "", "", false, kMbOk);
      return 0;
    }
  }
  if (!file) {
    host().message_box(msg::kEditorNoFile, "", "", false, kMbOk);
    return 0;
  }
  return 1;
}

int ToolCommands::check_directory(const std::string& text, bool editor) {
  std::string s;
  MacroUsage u;
  exp_.ExpandMacro(text, s, "", u, nullptr, nullptr);
  const int id = editor ? msg::kEditorUndefined : msg::kSyntaxToolUndefined;
  auto refuse = [&] {
    host().message_box(id, "", message_text(msg::kNotInWorkDir), false, kMbOk);
    return 0;
  };
  const uint32_t bad = kModFull | kModShortName | kModName | kModExt | kModShortFull | kModRelPath;
  if (u.TempFile || (u.File & bad) || (u.PrjFile & bad) || (u.LoadModuleFile & bad) || (u.OptDataFile & bad))
    return refuse();
  const uint32_t path = kModPath | kModShortPath;
  bool depends = u.Env || u.PrjPath || u.ObjPath || u.LstPath || u.AbsPath || u.OptPath || (u.File & path) ||
                 (u.PrjFile & path) || (u.LoadModuleFile & path) || (u.OptDataFile & path);
  TokenReader r;
  while (!s.empty()) {
    const std::string t = r.NextToken(s, false);
    if (t.empty()) return 0;
    if (!r.percent_token) continue;
    if (t == "%x" || (!editor && (t == "%d" || t == "%D"))) depends = true;
    else return refuse();
  }
  return depends ? 1 : 2;
}

int ToolCommands::CheckToolOptions(const std::string& text) {
  std::string s;
  MacroUsage u;
  exp_.ExpandMacro(text, s, "", u, nullptr, nullptr);
  // An unknown percent sequence is a tool text's own error (E4744W), not
  // the error-jump syntax's.
  TokenReader r;
  r.quiet = true;
  while (!s.empty()) {
    const std::string t = r.NextToken(s, false);
    if (t.empty() || (r.percent_token && (t == "%l" || t == "%h" || t == "%*" || t == "%["))) {
      host().message_box(msg::kSyntaxToolUndefined, "", "", false, kMbOk);
      return 0;
    }
  }
  return 1;
}

}  // namespace kzopt
