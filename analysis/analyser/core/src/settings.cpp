// Moving the analyser's settings between its profile and the state.
#include "kzanalyser/settings.h"

#include "kzanalyser/compiler.h"
#include "kzsettings/profile.h"

namespace kzanalyser {

namespace {

const char* const kPage1 = "IntEditor\\PAGE1";
const char* const kPage2 = "IntEditor\\PAGE2";

struct IntValue {
  const char* name;
  int32_t IntEditorSettings::*member;
};
const IntValue kIntEditor[] = {
    {"AutoIndent", &IntEditorSettings::auto_indent}, {"DispEOF", &IntEditorSettings::disp_eof},
    {"DispNumber", &IntEditorSettings::disp_number}, {"DispNewline", &IntEditorSettings::disp_newline},
    {"DispRuler", &IntEditorSettings::disp_ruler},   {"DispSpace", &IntEditorSettings::disp_space},
    {"DispTab", &IntEditorSettings::disp_tab},       {nullptr, nullptr},  // TabSize, 16-bit
    {"DispCKey", &IntEditorSettings::disp_ckey},     {"ColorCKey", &IntEditorSettings::color_ckey},
    {"DispAKey", &IntEditorSettings::disp_akey},     {"ColorAKey", &IntEditorSettings::color_akey},
    {"DispEKey", &IntEditorSettings::disp_ekey},     {"ColorEKey", &IntEditorSettings::color_ekey},
    {"DispComment", &IntEditorSettings::disp_comment}, {"ColorFind", &IntEditorSettings::color_find},
};

struct MarkValue {
  const char* page;
  const char* flag;
  const char* colour;
  EditorDisplaySettings::Mark EditorDisplaySettings::*member;
};
const MarkValue kMarks[] = {
    {kPage1, "bEOF", "colEOF", &EditorDisplaySettings::eof},
    {kPage1, "bLine", "colLine", &EditorDisplaySettings::line},
    {kPage1, "bReturn", "colReturn", &EditorDisplaySettings::ret},
    {kPage1, "bRuler", "colRuler", &EditorDisplaySettings::ruler},
    {kPage1, "bWideSpace", "colWideSpace", &EditorDisplaySettings::wide_space},
    {kPage1, "bComment", "colComment", &EditorDisplaySettings::comment},
    {kPage1, "bTab", "colTab", &EditorDisplaySettings::tab},
    {kPage2, "bCKey", "colCKey", &EditorDisplaySettings::ckey},
    {kPage2, "bCppKey", "colCppKey", &EditorDisplaySettings::cppkey},
    {kPage2, "bAsmKey", "colAsmKey", &EditorDisplaySettings::asmkey},
    {kPage2, "bExtKey", "colExtKey", &EditorDisplaySettings::extkey},
    {kPage2, "bUserFunc", "colUserFunc", &EditorDisplaySettings::userfunc},
};

}  // namespace

int32_t ColourFromText(const std::string& text) {
  std::string t = text.substr(0, 99);
  size_t i = 0;
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
  int64_t v = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9' && v <= INT32_MAX) v = v * 10 + (t[i++] - '0');
  if (v > INT32_MAX) v = INT32_MAX;
  return static_cast<int32_t>(neg ? -v : v);
}

void LoadAnalyzerSettings(AnaState& s, kzsettings::Profile& p) {
  s.directory = p.get_string_cp932("Options", "Directory", "");
  s.inline_level = p.get_int("Options", "Inline", 3);
  s.warning_level = p.get_int("Options", "Warning", 2);
  s.ext_editor = p.get_int("Environment", "ExtEditor", 0);
  s.ext_editor_path = p.get_string_cp932("Environment", "ExtEditorPath", "");
  IntEditorSettings defaults;
  for (const IntValue& v : kIntEditor) {
    if (v.name == nullptr) {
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
  for (int k = 0; k < kCompilerKinds; ++k)
    p.write_string_cp932(std::string("Options\\") + FamilyCode(k), "CompilerDir", s.compilers[k].compiler_dir.c_str());
}

void LoadExtEditorList(ExtEditorList& list, kzsettings::Profile& p) {
  list = ExtEditorList{};
  list.use = p.get_int("ExtEditor", "Use", 0);
  list.selected = p.get_int("ExtEditor", "SelectedEditor", 0);
  int32_t n = p.get_int("ExtEditor", "Num", 0);
  if (n <= 0) {
    list.use = 0;
    list.selected = 0;
    return;
  }
  for (int32_t i = 0; i < n && i < 1000; ++i) {
    std::string sec = "ExtEditor\\Editor" + std::to_string(i);
    list.entries.push_back({p.get_string_cp932(sec, "Name"), p.get_string_cp932(sec, "Path"),
                            p.get_string_cp932(sec, "Dir"), p.get_string_cp932(sec, "CommandLine")});
  }
}

void SaveExtEditorList(const ExtEditorList& list, kzsettings::Profile& p) {
  p.write_int("ExtEditor", "Use", list.use);
  p.write_int("ExtEditor", "SelectedEditor", list.selected);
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

void LoadEditorColors(EditorDisplaySettings& rec, kzsettings::Profile& p) {
  const EditorDisplaySettings d;
  for (const MarkValue& m : kMarks) {
    (rec.*m.member).colour = ColourFromText(p.get_string(m.page, m.colour, std::to_string((d.*m.member).colour)));
    (rec.*m.member).show = p.get_int(m.page, m.flag, (d.*m.member).show);
  }
  rec.error_tag = ColourFromText(p.get_string(kPage1, "colErrorTag", std::to_string(d.error_tag)));
  rec.search_result = ColourFromText(p.get_string(kPage2, "colSearchResult", std::to_string(d.search_result)));
  rec.automatic = p.get_int(kPage1, "bAuto", 0);
  rec.tab_count = p.get_int(kPage1, "nTabNum", 2);
}

void SaveEditorColors(const EditorDisplaySettings& rec, kzsettings::Profile& p) {
  p.write_int(kPage1, "nTabNum", rec.tab_count);
  p.write_int(kPage1, "bAuto", rec.automatic);
  for (const MarkValue& m : kMarks)
    if (m.page == kPage1) p.write_int(m.page, m.flag, (rec.*m.member).show);
  for (const MarkValue& m : kMarks)
    if (m.page == kPage2) p.write_int(m.page, m.flag, (rec.*m.member).show);
  for (const MarkValue& m : kMarks)
    if (m.page == kPage1) p.write_string(m.page, m.colour, std::to_string((rec.*m.member).colour).c_str());
  p.write_string(kPage1, "colErrorTag", std::to_string(rec.error_tag).c_str());
  for (const MarkValue& m : kMarks)
    if (m.page == kPage2 && m.member != &EditorDisplaySettings::userfunc)
      p.write_string(m.page, m.colour, std::to_string((rec.*m.member).colour).c_str());
  p.write_string(kPage2, "colSearchResult", std::to_string(rec.search_result).c_str());
  p.write_string(kPage2, "colUserFunc", std::to_string(rec.userfunc.colour).c_str());
}

}  // namespace kzanalyser
