// Interface strings by id and the message list.
#include "kzanalyser/messages.h"

#include "kzsys/files.h"
#include "kzsys/string_table.h"
#include "kzsys/text.h"

namespace kzanalyser {

// Looks up interface strings by id and shows messages that carry a list of lines. Load fills
// texts_, which LoadResString searches and Format builds on, so it has to run before either can
// find a string. Load empties the table first, so a file that cannot be read leaves no strings at
// all.
bool AnaStrings::Load(const std::string& root, bool english, std::string* error) {
  texts_.clear();
  std::string path = root + "/lib/strings/anaview." + (english ? "en" : "ja") + ".txt", data;
  if (!kzsys::read_file(path, data)) {
    if (error) *error = path + ": cannot be read";
    return false;
  }
  return kzsys::parse_string_table(
      data, path,
      [&](uint32_t id, const std::string& text) {
        std::string held;
        // Japanese text is held as Shift-JIS; text that fails to convert stays in UTF-8.
        if (english || !kzsys::utf8_to_sjis(text, held)) held = text;
        // emplace keeps the first text of a repeated id and reports the repeat to the parser as
        // false.
        return texts_.emplace(id, held).second;
      },
      error);
}

std::optional<std::string> AnaStrings::LoadResString(int id, AnaPrompts& prompts) const {
  auto it = texts_.find(static_cast<uint32_t>(id));
  if (it != texts_.end()) return it->second;
  prompts.Box(0, 0, "Error Loading String");
  return std::nullopt;
}

std::optional<std::string> AnaStrings::Format(int id, const std::string& arg, AnaPrompts& prompts) const {
  std::optional<std::string> t = LoadResString(id, prompts);
  if (!t) return t;
  size_t at = t->find("%s");
  // Only the first "%s" is filled; a text without one comes back unchanged.
  if (at != std::string::npos) t->replace(at, 2, arg);
  return t;
}

int ShowMessageList(int kind, int id, const std::string& text, const std::vector<std::string>& lines, int32_t* dont_show,
                    AnaPrompts& prompts, AnaMessageListDialog& dialog) {
  std::string joined;
  for (const std::string& l : lines) joined += l + "\r\n";
  auto dialog_text = [&] {
    std::string t;
    for (char c : text) {
      if (c == '\n') t += "\r\n";
      else t += c;
    }
    return t;
  };
  if (dont_show) {
    if (*dont_show != 0) return 0;
    bool checked = false;
    int r = dialog.Run(kind, id, dialog_text(), joined, true, checked);
    // Other results leave *dont_show at 0, so the dialog appears again next time.
    if (r == 1 || r == 6 || r == 7) *dont_show = checked ? 1 : 0;
    return r;
  }
  // Ten lines still go to the plain box, eleven need the dialog.
  if (lines.size() > 10) {
    bool checked = false;
    return dialog.Run(kind, id, dialog_text(), joined, false, checked);
  }
  if (kind != 0x10 && kind != 0x30 && kind != 0x40 && kind != 0x20) return 0;
  return prompts.Box(kind, id, text + "\r\n" + joined);
}

}  // namespace kzanalyser
