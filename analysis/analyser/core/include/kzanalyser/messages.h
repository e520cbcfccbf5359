// The analyser's interface strings by id (lib/strings/anaview.en.txt or
// .ja.txt of the tool root, Japanese texts held as code page 932) and the
// message list: a text with a list of lines, as a box or as dialog 726.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kzanalyser/editor.h"

namespace kzanalyser {

inline constexpr int kMessageListDialog = 726;

class AnaStrings {
 public:
  // Reads the table of the language; false (with error) when it cannot.
  bool Load(const std::string& native_tool_root, bool english, std::string* error = nullptr);
  // The text, or none after the box "Error Loading String" (no icon, OK).
  std::optional<std::string> LoadResString(int id, AnaPrompts& prompts) const;
  // The text with its one "%s" replaced by arg (printf-style).
  std::optional<std::string> Format(int id, const std::string& arg, AnaPrompts& prompts) const;

 private:
  std::map<uint32_t, std::string> texts_;
};

// The dialog of the message list (kind, the text's string id, text, joined
// lines, check box shown); the answer, and the check box's state when it was
// shown.
class AnaMessageListDialog {
 public:
  virtual ~AnaMessageListDialog() = default;
  virtual int Run(int kind, int id, const std::string& text, const std::string& lines, bool show_check, bool& checked) = 0;
};

// The lines joined (each followed by "\r\n"). With a do-not-show flag: 0 at
// once when set, else the dialog with its check box (its state stored on
// OK, Yes or No). Without: the dialog without check box above 10 lines,
// else a box of the kind (0x10, 0x30, 0x40 OK; 0x20 Yes/No) with the text,
// "\r\n" and the lines; another kind shows nothing and gives 0. id is the
// text's string id, the box's or the dialog's.
int ShowMessageList(int kind, int id, const std::string& text, const std::vector<std::string>& lines, int32_t* dont_show,
                    AnaPrompts& prompts, AnaMessageListDialog& dialog);

}  // namespace kzanalyser
