// Moving the analyser's settings between its profile and the state.
#include "kzanalyser/settings.h"

#include "kzanalyser/compiler.h"
#include "kzsettings/profile.h"

namespace kzanalyser {

namespace {

// Copies settings between a kzsettings::Profile and the analyser's state, its colour record and
// its list of external editors. The tables kIntEditor and kEditorPairs drive both directions, so a
// key and its member stay matched. SaveAnalyzerSettings writes everything, including colours and
// editors, while LoadAnalyzerSettings reads only a part and leaves those two to their own load
// functions. The caller has to fill the state before saving, because a save writes whatever the
// state holds.
const char* const kPage1 = "IntEditor\\PAGE1";
const char* const kPage2 = "IntEditor\\PAGE2";

struct IntValue {
  const char* name;
  // The member pointer lets one loop read and another write the same field, so a new row is both
  // loaded and saved.
  int32_t IntEditorValues::*member;
};
// The row without a name stands for TabSize, whose 16-bit field an int32_t member pointer cannot
// address; both loops test for it before using the member.
const IntValue kIntEditor[] = {
    {"AutoIndent", &IntEditorValues::auto_indent}, {"DispEOF", &IntEditorValues::disp_eof},
    {"DispNumber", &IntEditorValues::disp_number}, {"DispNewline", &IntEditorValues::disp_newline},
    {"DispRuler", &IntEditorValues::disp_ruler},   {"DispSpace", &IntEditorValues::disp_space},
    {"DispTab", &IntEditorValues::disp_tab},       {nullptr, nullptr},  // TabSize, 16-bit
    {"DispCKey", &IntEditorValues::disp_ckey},     {"ColorCKey", &IntEditorValues::color_ckey},
    {"DispAKey", &IntEditorValues::disp_akey},     {"ColorAKey", &IntEditorValues::color_akey},
    {"DispEKey", &IntEditorValues::disp_ekey},     {"ColorEKey", &IntEditorValues::color_ekey},
    {"DispComment", &IntEditorValues::disp_comment}, {"ColorFind", &IntEditorValues::color_find},
};

}  // namespace

// Reads a decimal number as far as it goes: leading blanks, one sign, then digits up to the first
// other character. Text without digits gives 0.
int32_t ColourFromText(const std::string& text) {
  std::string t = text.substr(0, 99);
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  int64_t v = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9' && v <= INT32_MAX) v = v * 10 + (t[i++] - '0');
  // The loop stops once v passes the limit, so the 64-bit value cannot overflow. "4294967295" ends
  // as 2147483647, and the same digits with a minus sign as -2147483647.
  if (v > INT32_MAX) v = INT32_MAX;
  return static_cast<int32_t>(neg ? -v : v);
}

void LoadAnalyzerSettings(AnaState& s, kzsettings::Profile& p) {
  s.directory = p.get_string_cp932("Options", "Directory", "");
  s.inline_level = p.get_int("Options", "Inline", 3);
  s.warning_level = p.get_int("Options", "Warning", 2);
  s.ext_editor = p.get_int("Environment", "ExtEditor", 0);
  s.ext_editor_path = p.get_string_cp932("Environment", "ExtEditorPath", "");
  // A missing key falls back to a fresh record, not to the value s held before.
  IntEditorValues defaults;
  for (const IntValue& v : kIntEditor) {
    if (v.name == nullptr) {
      // Only the low 16 bits are kept, so a stored 65540 is loaded as 4.
      s.int_editor.tab_size = static_cast<int16_t>(p.get_int("IntEditor", "TabSize", defaults.tab_size));
      continue;
    }
    s.int_editor.*v.member = p.get_int("IntEditor", v.name, defaults.*v.member);
  }
}

void SaveAnalyzerSettings(const AnaState& s, kzsettings::Profile& p) {
  p.write_string_cp932("Options", "Directory", s.directory.c_str());
  p.write_string_cp932("Options", "Option", s.option_text.c_str());
  p.write_int("Options", "SelectDir", s.select_dir);
  p.write_int("Options", "Lang", s.lang);
  p.write_int("Options", "Stackcalc", s.stackcalc);
  p.write_int("Options", "SelectTool", s.select_tool);
  p.write_int("Options", "Inline", s.inline_level);
  p.write_int("Options", "Warning", s.warning_level);
  p.write_int("Environment", "ExtEditor", s.ext_editor);
  p.write_string_cp932("Environment", "ExtEditorPath", s.ext_editor_path.c_str());
  for (const IntValue& v : kIntEditor) {
    if (v.name == nullptr) p.write_int("IntEditor", "TabSize", s.int_editor.tab_size);  // sign-extended
    else p.write_int("IntEditor", v.name, s.int_editor.*v.member);
  }
  SaveEditorColors(s.colours, p);
  SaveExtEditorList(s.editors, p);
  // Each compiler kind has its own section, named by FamilyCode.
  for (int k = 0; k < kCompilerKinds; ++k)
    p.write_string_cp932(std::string("Options\\") + FamilyCode(k), "CompilerDir", s.compilers[k].compiler_dir.c_str());
}

void LoadExtEditorList(ExtEditorList& list, kzsettings::Profile& p) {
  // Resetting first keeps entries of an earlier load from mixing with the new ones.
  list = ExtEditorList{};
  list.use = p.get_int("ExtEditor", "Use", 0);
  list.selected = p.get_int("ExtEditor", "SelectedEditor", 0);
  int32_t n = p.get_int("ExtEditor", "Num", 0);
  // Without entries there is nothing to use or select, so stored values of both are ignored.
  if (n <= 0) {
    list.use = 0;
    list.selected = 0;
    return;
  }
  // The limit of 1000 keeps a damaged Num from causing a very long run of reads.
  for (int32_t i = 0; i < n && i < 1000; ++i) {
    std::string sec = "ExtEditor\\Editor" + std::to_string(i);
    // The four values fill ExtEditorEntry by position, so their order must follow the order of its
    // fields.
    list.entries.push_back({p.get_string_cp932(sec, "Name"), p.get_string_cp932(sec, "Path"),
                            p.get_string_cp932(sec, "Dir"), p.get_string_cp932(sec, "CommandLine")});
  }
}

void SaveExtEditorList(const ExtEditorList& list, kzsettings::Profile& p) {
  p.write_int("ExtEditor", "Use", list.use);
  p.write_int("ExtEditor", "SelectedEditor", list.selected);
  // Num tells the loader where to stop. Sections left from a longer list are not removed here, but
  // they lie beyond Num and are not read.
  p.write_int("ExtEditor", "Num", static_cast<int32_t>(list.entries.size()));
  for (size_t i = 0; i < list.entries.size(); ++i) {
    std::string sec = "ExtEditor\\Editor" + std::to_string(i);
    const ExtEditorEntry& e = list.entries[i];
    p.write_string_cp932(sec, "Name", e.name.c_str());
    p.write_string_cp932(sec, "Path", e.path.c_str());
    p.write_string_cp932(sec, "Dir", e.dir.c_str());
    p.write_string_cp932(sec, "CommandLine", e.command_line.c_str());
  }
}

void LoadEditorColors(IntEditorSettings& rec, kzsettings::Profile& p) {
  const IntEditorSettings d;
  for (const EditorPair& m : kEditorPairs) {
    const char* page = m.page == 1 ? kPage1 : kPage2;
    // Colours are stored as decimal text, so the default is turned into text and parsed back the
    // same way.
    rec.*m.value = ColourFromText(p.get_string(page, m.colour, std::to_string(d.*m.value)));
    rec.*m.show = p.get_int(page, m.flag, d.*m.show);
  }
  // These two colours are read without a show flag, so they stand outside the table loop.
  rec.colErrorTag = ColourFromText(p.get_string(kPage1, "colErrorTag", std::to_string(d.colErrorTag)));
  rec.colSearchResult = ColourFromText(p.get_string(kPage2, "colSearchResult", std::to_string(d.colSearchResult)));
  // The fallbacks for bAuto and nTabNum are fixed here and not taken from d.
  rec.bAuto = p.get_int(kPage1, "bAuto", 0);
  rec.nTabNum = p.get_int(kPage1, "nTabNum", 2);
}

// Writes the flags of both pages before the colours. The order only decides the sequence of
// writes, as loading finds each value by page and key.
void SaveEditorColors(const IntEditorSettings& rec, kzsettings::Profile& p) {
  p.write_int(kPage1, "nTabNum", rec.nTabNum);
  p.write_int(kPage1, "bAuto", rec.bAuto);
  for (int page = 1; page <= 2; ++page)
    for (const EditorPair& m : kEditorPairs)
      if (m.page == page) p.write_int(page == 1 ? kPage1 : kPage2, m.flag, rec.*m.show);
  for (const EditorPair& m : kEditorPairs)
    if (m.page == 1) p.write_string(kPage1, m.colour, std::to_string(rec.*m.value).c_str());
  p.write_string(kPage1, "colErrorTag", std::to_string(rec.colErrorTag).c_str());
  // colUserFunc is passed over here because it is written last, after colSearchResult.
  for (const EditorPair& m : kEditorPairs)
    if (m.page == 2 && m.value != &IntEditorSettings::colUserFunc)
      p.write_string(kPage2, m.colour, std::to_string(rec.*m.value).c_str());
  p.write_string(kPage2, "colSearchResult", std::to_string(rec.colSearchResult).c_str());
  p.write_string(kPage2, "colUserFunc", std::to_string(rec.colUserFunc).c_str());
}

}  // namespace kzanalyser
