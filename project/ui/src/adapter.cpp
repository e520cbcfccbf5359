// The KZ family adapter and the family information kinds.
#include "kzprjmod/adapter.h"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <new>

#include "kzbld/settings.h"
#include "kzprj/workspace.h"
#include "kzprjmod/controller.h"
#include "kzprjmod/member_lists.h"
#include "kzprjmod/module.h"
#include "kzprjmod/services.h"
#include "kzprjmod/strings.h"
#include "kzprj/kinds.h"
#include "kzsettings/profile.h"

namespace kzprjmod {

CFamilyAdapter::~CFamilyAdapter() = default;

// The base answers no conversion; the caller then gives the defaults.
bool CFamilyAdapter::ConvertOldOptions(const std::string&, std::vector<std::string>&) { return false; }

int CFamilyAdapter::GetFileKindByExt(const std::string& ext) const { return kzprj::GetFileKindFromExtension(ext); }

namespace {
// GetDsuTypeList hands this array out as a bare pointer, and kind 5 of FillFamilyInfo passes the
// same pointer on as an integer, so no length travels with it. Static storage keeps it valid for
// the whole run.
constexpr int32_t kDsuTypes[] = {4, 1, 2, 3, 4};
// Indexed directly by type number, so type 4 gives 8611. GetDsuTypeNameId bounds its index with a
// literal 5, which has to follow any change of length here.
constexpr int32_t kDsuNameIds[] = {8379, 8380, 8381, 8382, 8611};
// The null entry is inside the index range GetFamilyName accepts, so a caller can count up from 0
// and stop at the first null.
constexpr const char* kFamilyNames[] = {"KZ", "KZ80", nullptr};
// Tool numbers 0 to 3, in the same order as the first four default options below. Tools 4 and 5
// have options but no program, and GetToolProgramName answers "" for them.
constexpr const char* kToolPrograms[] = {"ccdrive.exe", "objasm.exe", "objlink.exe", "objlib.exe"};
const char* const kDefaultOptions[6] = {
    "-O 0 -K LONGADDRESS -w 1 -g -Xdof -K NOUNROLL -K NOSCHEDULE -K A1 -K SARG",
    "-O 0 -linf ON -lsrc ON -lsec ON -lcros OFF -linc ON -lexp OBJ -pl 0 -pw 100 -tab 8 -w 2 -g -Xdof",
    "-AL 0 -m -pl 0 -pw 132 -na -Xals -w 1 -g -Xdof",
    "-dt s,d,r,a -pl 0 -pw 132 -g -Xdof",
    "-Xdof",
    "",
};
}  // namespace

// The defaults are copied per adapter, so SetDefaultOption changes this object only and the
// constants stay as they are. Both lists hold six entries, and their sizes are the bounds the
// getters and setters check.
CKzFamilyAdapter::CKzFamilyAdapter() : defaults_(kDefaultOptions, kDefaultOptions + 6), seconds_(6) {}

const int32_t* CKzFamilyAdapter::GetDsuTypeList() const { return kDsuTypes; }

// Gives a pointer rather than the id itself so that null can mean an unknown type.
const int32_t* CKzFamilyAdapter::GetDsuTypeNameId(int type) const {
  return type >= 0 && type < 5 ? &kDsuNameIds[type] : nullptr;
}

const char* CKzFamilyAdapter::GetFamilyName(int index) const {
  return index >= 0 && index < 3 ? kFamilyNames[index] : nullptr;
}

std::string CKzFamilyAdapter::GetDefaultOption(int tool) const {
  return tool >= 0 && tool < static_cast<int>(defaults_.size()) ? defaults_[tool] : "";
}

// Returns 0 when stored. For a tool outside the list nothing changes and the list's size (6) comes
// back, which is nonzero and so tells failure from success.
int CKzFamilyAdapter::SetDefaultOption(int tool, const std::string& text) {
  if (tool < 0 || tool >= static_cast<int>(defaults_.size())) return static_cast<int>(defaults_.size());
  defaults_[tool] = text;
  return 0;
}

std::string CKzFamilyAdapter::GetSecondDefault(int tool) const {
  return tool >= 0 && tool < static_cast<int>(seconds_.size()) ? seconds_[tool] : "";
}

int CKzFamilyAdapter::SetSecondDefault(int tool, const std::string& text) {
  if (tool < 0 || tool >= static_cast<int>(seconds_.size())) return static_cast<int>(seconds_.size());
  seconds_[tool] = text;
  return 0;
}

std::string CKzFamilyAdapter::GetToolProgramName(int tool) const {
  return tool >= 0 && tool < 4 ? kToolPrograms[tool] : "";
}

namespace {
// An old project file's sections and keys (letter case ignored).
class OldProject {
 public:
  // The stream is binary, so the carriage returns of Windows line ends are stripped by hand. A
  // file that cannot be opened leaves the map empty, and every lookup then gives "" or 0.
  explicit OldProject(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string section;
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
      if (line.empty()) continue;
      if (line[0] == '[') {
        const size_t e = line.find(']');
        // For "[CC]" the bracket is at 3, so two characters from position 1 give "cc". Without a
        // closing bracket the rest of the line is the name.
        section = lower(line.substr(1, e == std::string::npos ? std::string::npos : e - 1));
        continue;
      }
      const size_t eq = line.find('=');
      // Section and key are joined by a newline, which cannot occur inside a line, so two
      // different pairs never share a map key. The split is at the first '=', which lets a value
      // contain more of them. A repeated key keeps its last value.
      if (eq != std::string::npos) values_[section + "\n" + lower(line.substr(0, eq))] = line.substr(eq + 1);
    }
  }
  std::string text(const char* section, const std::string& key) const {
    auto it = values_.find(lower(section) + "\n" + lower(key));
    return it == values_.end() ? "" : it->second;
  }
  // Decimal; a missing key or no digits count as 0.
  long number(const char* section, const std::string& key) const {
    return std::strtol(text(section, key).c_str(), nullptr, 10);
  }
  std::string num(const char* section, const std::string& key) const { return std::to_string(number(section, key)); }

 private:
  static std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }
  std::map<std::string, std::string> values_;
};
}  // namespace

// Builds one option text per tool from the old settings. Each piece ends with its own space, so
// pieces can be appended without looking at what came before. Keys the file lacks count as 0 or
// "", which selects the corresponding branch below.
bool CKzFamilyAdapter::ConvertOldOptions(const std::string& old_file, std::vector<std::string>& texts) {
  const OldProject f(old_file);
  const bool V = f.number("RUNSET", "VERSION") != 0, G = f.number("RUNSET", "DBGINFO") != 0;
  std::string D;
  // The count comes from the file, so the loop is also capped at 10000 rounds.
  for (long i = 0, n = f.number("MacroDefine", "Index"); i < n && i < 10000; ++i) {
    const std::string t = f.text("MacroDefine", "Name" + std::to_string(i));
    // A leading 'U' yields two switches: "UFOO=1" becomes "-DFOO=1 -UFOO ", the second without the
    // value. Other names only get a dash, so "DBAR=2" becomes "-DBAR=2 ".
    if (!t.empty() && t[0] == 'U') {
      std::string r = t.substr(1);
      D += "-D" + r + " ";
      const size_t eq = r.rfind('=');
      if (eq != std::string::npos) r = r.substr(0, eq);
      D += "-U" + r + " ";
    } else {
      D += "-" + t + " ";
    }
  }
  // Gives the switch with its trailing space, or nothing at all, so an unset option leaves no
  // stray blank.
  auto on = [](bool b, const char* s) { return b ? std::string(s) + " " : std::string(); };
  std::string cc = on(V, "-V") + on(G, "-g") + D;
  const long item = f.number("CC", "OptItem");
  cc += item == 1 ? "-K SPEED " : item == 2 ? "-K SIZE " : "";
  cc += "-O " + f.num("CC", "OptLevel") + " ";
  // Only the value 1 means long addresses. CodeArea=1 with DataArea=0 gives "-K LONGADDRESS=CODE
  // -K SHORTADDRESS=DATA "; when both agree, a single switch without an area is enough.
  const bool C = f.number("CC", "CodeArea") == 1, Da = f.number("CC", "DataArea") == 1;
  cc += C && Da   ? "-K LONGADDRESS "
        : C       ? "-K LONGADDRESS=CODE -K SHORTADDRESS=DATA "
        : Da      ? "-K LONGADDRESS=DATA -K SHORTADDRESS=CODE "
                  : "-K SHORTADDRESS ";
  cc += "-w " + f.num("CC", "Warning") + " ";
  cc += on(f.number("CC", "Itron") == 1, "-K KERNIVA") + on(f.number("CC", "XDefOpt") == 1, "-Xdof");
  // The free text goes last because it is added without a trailing space; a switch appended after
  // it would need its own separator.
  cc += f.text("CC", "OtherOpt");

  std::string as = on(V, "-V") + on(G, "-g") + D;
  as += "-O " + f.num("ASM", "OptLevel") + " -w " + f.num("ASM", "Warning") + " ";
  as += on(f.number("ASM", "Listing") != 0, "-lf");
  static const struct {
    const char *sw, *key;
  } lists[] = {{"-linf", "ListInfo"}, {"-lsrc", "ListSrc"}, {"-lsec", "ListSect"}, {"-lcros", "ListCross"}, {"-linc", "ListInc"}};
  // Each listing switch is written out as ON or OFF, so a key missing from the file becomes an
  // explicit OFF.
  for (const auto& l : lists) as += std::string(l.sw) + (f.number("ASM", l.key) == 1 ? " ON " : " OFF ");
  // 0, 1 and 2 select OFF, ON and OBJ; another number writes no -lexp switch.
  const long mac = f.number("ASM", "ListMacro");
  as += mac == 0 ? "-lexp OFF " : mac == 1 ? "-lexp ON " : mac == 2 ? "-lexp OBJ " : "";
  as += f.number("ASM", "ListPage") == 1 ? "-pl 0 " : "-pl " + f.num("ASM", "ListLine") + " ";
  as += "-pw " + f.num("ASM", "ListColum") + " -tab 8 ";
  as += on(f.number("ASM", "XdefOpt") == 1, "-Xdof") + f.text("ASM", "OtherOpt");

  std::string ln = on(V, "-V") + on(G, "-g") + "-w " + f.num("LNK", "Warning") + " ";
  if (f.number("LNK", "Listing") != 0) {
    ln += "-m " + on(f.number("LNK", "LongName") == 1, "-dt");
    ln += f.number("LNK", "ListPage") == 1 ? "-pl 0 " : "-pl " + f.num("LNK", "ListLine") + " ";
    ln += "-pw " + f.num("LNK", "ListColum") + " ";
  } else {
    ln += "-Xm ";
  }
  ln += on(f.number("LNK", "LibSch") == 1, "-nl") + on(f.number("LNK", "LibDef") == 1, "-nd") + "-Xdof ";
  ln += on(f.number("LST", "LstExt") == 1, "-xlf") + on(f.number("LST", "LstLocal") == 1, "-slf") +
        on(f.number("LST", "LstSect") == 1, "-mlf");
  // One memory area per round. "0x1000,0x1FFF,RAM,RAM_1" becomes "-ra RAM_1=0x1000/0x1FFF ", and a
  // third field other than exactly "RAM" selects -ro.
  for (long k = 0, n = f.number("MemMap", "MemNum"); k < n && k < 10000; ++k) {
    const std::string a = f.text("MemMap", "Area" + std::to_string(k));
    std::vector<std::string> parts;
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
      // The fourth field does not look for a comma and takes the whole rest of the line.
      const size_t c = i < 3 ? a.find(',', pos) : std::string::npos;
      parts.push_back(pos <= a.size() ? a.substr(pos, c == std::string::npos ? std::string::npos : c - pos) : "");
      // After the last field pos is moved past the end, so the size check above yields "" for the
      // missing ones. For "A,B" pos becomes 4 with a size of 3. Without that check substr would
      // throw, and parts must always reach four entries for the indexing below.
      pos = c == std::string::npos ? a.size() + 1 : c + 1;
    }
    ln += (parts[2] == "RAM" ? "-ra " : "-ro ") + parts[3] + "=" + parts[0] + "/" + parts[1] + " ";
    const long sn = f.number("MemMap", "Sect" + std::to_string(k) + "_Num");
    // Two sections CODE and CONST in area ROM_1 give "-sc CODE+CONST=ROM_1 ". An area without
    // sections gets no -sc switch.
    if (sn > 0) {
      std::string secs;
      for (long j = 0; j < sn && j < 10000; ++j)
        secs += (j ? "+" : "") + f.text("MemMap", "Sect" + std::to_string(k) + "_" + std::to_string(j));
      ln += "-sc " + secs + "=" + parts[3] + " ";
    }
  }
  ln += "-Xals -na -AL 0 " + f.text("LNK", "OtherOpt");

  const std::string lb = on(V, "-V") + on(G, "-g") + "-pl 60 -pw 70 -Xdof ";
  const std::string cv = on(V, "-V") + "-Xdof " + f.text("CNV", "OtherOpt");
  // The position is the tool number: the first four match kToolPrograms, and the fifth is built
  // from the CNV section.
  texts = {cc, as, ln, lb, cv};
  return true;
}

void CKzFamilyAdapter::InitFamilyFlags(kzsettings::Profile& p) {
  extended_rora_ = kzbld::XSetRoRaOptionFlag(p, p.registry());
}

const uint32_t* CKzFamilyAdapter::GetNumberList() const {
  static const uint32_t numbers[] = {0, 1, 2};
  return numbers;
}

void CKzFamilyAdapter::WriteDefaultEnvironment(kzsettings::Profile& p) { kzbld::WriteDefaultEnvironment(p); }

// Fills a request, lets one of two dialog seams answer it, and adds the chosen files at the chosen
// position. The result is 0 on every path, so it does not tell whether anything was added.
int CFamilyAdapter::RunMemberFileDialog(void* parent, kzprj::CPrjFileItem* below) {
  FileChooserRequest r;
  r.open = true;
  r.multi = true;
  r.title = ModuleText(8356, "ﾒﾝﾊﾞの追加");
  r.filter = ModuleText(8577, "ｿｰｽﾌｧｲﾙ(*.cpp;*.cc;*.cxx;*.c;*.asm)|*.cpp;*.cc;*.cxx;*.c;*.asm|すべて(*.*)|*.*||");
  r.folder = GetCommonDlgDir(5);
  r.parent = parent;
  for (const MemberKindEntry& k : MemberKindEntries()) r.member_kinds.emplace_back(k.text, k.kind);
  r.positions = InsertPositionEntries();
  r.position = DefaultInsertPosition(below);
  FileChooserAnswer a;
  // Preset so that a dialog which leaves the position alone still answers with the default one.
  a.position = r.position;
  // The member dialog takes precedence when it is set; cancelling it ends the call and does not
  // fall back to the plain file chooser.
  if (Seams().member_file_dialog) {
    if (!Seams().member_file_dialog(r, a)) return 0;
  } else if (!Seams().choose_file || !Seams().choose_file(r, a, nullptr)) {
    return 0;
  }
  // A dialog that fills only the single path is brought to the list form used below.
  if (a.paths.empty() && !a.path.empty()) a.paths.push_back(a.path);
  // Nothing is added without a position (no project in the workspace).
  kzprj::CPrjProject* project = nullptr;
  kzprj::CPrjFolder* folder = nullptr;
  if (a.position.empty() || !ParseInsertPosition(a.position, project, folder)) return 0;
  AddSelectedFiles(a.paths, a.member_kind, project, folder);
  return 0;
}

int CFamilyAdapter::RunSettingDialog() {
  if (Seams().setting_dialog) Seams().setting_dialog();
  return 0;
}

int CKzFamilyAdapter::RunSettingTargetDialog() {
  return Seams().setting_target_dialog ? Seams().setting_target_dialog() : 2;
}

int CKzFamilyAdapter::RunToolOptionDialog() {
  (void)ModuleText(8367, "名前を付けて保存");
  return 0;
}

int CKzFamilyAdapter::RunChipSetupSheet(void* parent, const std::vector<kzprj::CPrjConfig*>& configs) {
  if (!Seams().chip_setup_sheet) return 2;
  // With a list given, the copies belong to the caller, so nothing is committed here.
  if (!configs.empty()) return Seams().chip_setup_sheet(parent, configs);
  // Without a list (no MCU page with its edited copies): the current
  // configuration's stored items, edited on a fresh copy and kept on OK.
  kzprj::CPrjWorkspace* w = CManagerModule::instance().model().GetWorkspace();
  kzprj::CPrjConfig* c = w ? w->GetConfigAt() : nullptr;
  // Without a workspace or current configuration the sheet still runs, with an empty list.
  if (!c) return Seams().chip_setup_sheet(parent, {});
  // The copy has to be made before the sheet edits it, and only result 1 commits it; after another
  // result the stored items stay as they were.
  ApplyToConfig(nullptr, c);
  const int r = Seams().chip_setup_sheet(parent, {c});
  if (r == 1) CommitConfigChipInfo(c);
  return r;
}

void* CKzFamilyAdapter::CreateToolOptionSheet() {
  return Seams().tool_option_sheet ? Seams().tool_option_sheet() : nullptr;
}

CFamilyAdapter* CreateFamilyAdapter() { return new (std::nothrow) CKzFamilyAdapter(); }

// value is the output, but kind 6 also reads it as input. An unknown kind leaves it untouched.
void FillFamilyInfo(const CFamilyAdapter& a, int kind, intptr_t* value) {
  if (!value) return;
  switch (kind) {
    case 1: *value = a.GetVectorCount(); break;
    case 2: *value = a.GetFirstVector(); break;
    case 3: *value = a.GetAddressBits(); break;
    case 4: *value = a.GetIoAreaLimit(); break;
    case 5: *value = reinterpret_cast<intptr_t>(a.GetDsuTypeList()); break;
    case 6: {
      // The type number comes in through value and is replaced by its name id: 4 becomes 8611, and
      // a type outside 0 to 4 becomes 0.
      const int32_t* id = a.GetDsuTypeNameId(static_cast<int>(*value));
      *value = id ? *id : 0;
      break;
    }
    case 7: {
      // The highest address: 24 bits give 0xFFFFFF. Shifting a 32-bit 1 by 32 or more is
      // undefined, so those widths answer -1, whose low 32 bits are all set.
      const int bits = a.GetAddressBits();
      *value = bits >= 32 ? -1 : static_cast<intptr_t>((1u << bits) - 1u);
      break;
    }
    case 8: *value = a.GetInfo8Value(); break;
    default: break;
  }
}

}  // namespace kzprjmod
