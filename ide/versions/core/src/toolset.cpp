// Slot numbers and what they imply, the suite's product list, the tools of a
// folder, uninstall entries, program versions and install media.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "kzipc/bus.h"
#include "kzsettings/ini.h"
#include "kzsys/trusted.h"
#include "kzsys/version.h"
#include "kzversions/runner.h"
#include "kzversions/toolset.h"
#include "snapshot_util.h"

namespace kzver {

namespace {
using kzsettings::Root;
using kzsettings::Value;
using kzsettings::ValueType;

// One row covers the slots from first up to the next row's first. code is matched against
// family_index and the install media, suffix extends the registry key, and version is what
// CheckInstallMedia expects.
struct Block {
  int first;
  const char* code;
  const char* suffix;
  const char* version;
};
constexpr Block kBlocks[] = {{20, "352", "", "V3"},    {40, "733", "", "V3"},    {60, "604", "", "V3"},
                             {80, "604", "\\50", "V5"}, {100, "817", "\\50", "V5"}, {120, "604", "\\60", "V6"},
                             {140, "817", "\\60", "V6"}, {160, "604", "\\70", "V7"}, {180, "817", "\\70", "V7"}};

// The last row that starts at or below the slot wins, so kBlocks must stay in ascending order.
// Slot 85 passes 20, 40, 60 and 80 and ends at the row of 80: code 604, version V5. Slots below 20
// or from kSlotCount up give null.
const Block* block_of(int slot) {
  const Block* found = nullptr;
  for (const Block& b : kBlocks)
    if (slot >= b.first) found = &b;
  return slot < kSlotCount ? found : nullptr;
}
// Accepts just the starting number of a row: 80 is found, 85 is not. Callers that hold any other
// slot need block_of.
const Block* block_exactly(int first) {
  for (const Block& b : kBlocks)
    if (b.first == first) return &b;
  return nullptr;
}

// Family index by product code.
int family_index(const std::string& code) {
  static const char* codes[] = {"352", "733", "604", "817"};
  for (int i = 0; i < 4; ++i)
    if (code == codes[i]) return i;
  return -1;
}

// Program names per kind and family (352, 733, 604, 817).
const char* const kPrograms[5][4] = {{"ccdrive352", "ccdrive733", "ccdrive", "ccdrive817"},
                                     {"objasm352", "objasm733", "objasm", "objasm817"},
                                     {"objlink352", "objlink733", "objlink", "objlink817"},
                                     {"objlib352", "objlib733", "objlib604", "objlib817"},
                                     {"benchshell352", "benchshell733", "benchshell", "benchshell817"}};
}  // namespace

// Built on the first call and returned by reference, so a program can put its own functions in
// place of these. The defaults write messages to stderr and list the bus windows that have a
// title.
Host& host() {
  static Host h{[](const std::string& text) { std::fprintf(stderr, "vermgr: %s\n", text.c_str()); },
                [] {
                  std::vector<Window> out;
                  kzipc::Bus bus;
                  for (const auto& e : bus.find_all())
                    if (!e.title.empty()) out.push_back({e.title, e.cls});
                  return out;
                },
                {},
                {}};
  return h;
}

void show_message(const std::string& text, const std::string& extra) {
  const std::string t = extra.empty() ? text : text + "(" + extra + ")";
  if (host().message) host().message(t);
}

// A text from the host takes precedence; an empty one falls back to the built-in wording. An id
// known to neither gives an empty text.
std::string text_of(int id) {
  if (host().text) {
    std::string t = host().text(id);
    if (!t.empty()) return t;
  }
  switch (id) {
    case kStrSaveFolderFailed: return "Folder creation for save failed.";
    case kStrRunconNotFound: return "runcon file not found";
    case kStrToolRunning:
      return "A tool of a different button cannot start during activation of a tool, and please finish a tool in "
             "activation once.";
    case kStrNameNotSaved: return "Registry name not saved";
    case kStrChangedNotSaved: return "File changed by another program, not saved";
    case kStrSetupFailed: return "The setup program did not install (status %d)";
    case kStrNotTrusted: return "Not a trusted program";
    case kStrRunProgram: return "Run %s?";
  }
  return "";
}

// Replaces the first %s or, if there is none, the first %d, so "Run %s?" with "objasm" becomes
// "Run objasm?". The value is inserted as plain text and not used as a format, so percent signs in
// it do no harm. Without a placeholder the value is dropped.
std::string text_of(int id, const std::string& value) {
  std::string t = text_of(id);
  size_t at = t.find("%s");
  if (at == std::string::npos) at = t.find("%d");
  if (at != std::string::npos) t.replace(at, 2, value);
  return t;
}

// With no one to answer, the question goes to stderr and the refusing answer comes back, so an
// unattended run does not go ahead by itself.
int ask(const std::string& text, int kind) {
  if (host().ask) return host().ask(text, kind);
  std::fprintf(stderr, "vermgr: %s\n", text.c_str());
  return kind == kAskYesNo ? kAnswerNo : kAnswerCancel;
}

// The whole word has to match, ignoring case. The codes are 16 times the family index plus the
// version digit, if one is named: KZ(V5) is 2 * 16 + 5 = 37. These are not the 0 to 3 that
// LaunchOptions holds in family.
int GetFamilyCode(const std::string& word) {
  static const std::pair<const char*, int> words[] = {
      {"HALD8L", 0},  {"HALD16", 16}, {"KZ", 32},   {"KZ(V3)", 35},   {"KZ(V5)", 37},   {"KZ(V6)", 38},
      {"KZ(V7)", 39}, {"KZ-V", 48},   {"KZ-V(V5)", 53}, {"KZ-V(V6)", 54}, {"KZ-V(V7)", 55}};
  for (const auto& [w, code] : words)
    if (equal_nocase(word, w)) return code;
  return -1;
}

std::string GetProductCode(int slot) {
  const Block* b = block_of(slot);
  return b ? b->code : "";
}

// Slots below 80 have no suffix and share the root key itself, as do slots outside the table.
std::string GetProductRegistryKey(int slot) {
  const Block* b = block_of(slot);
  return std::string(kProductRoot) + (b ? b->suffix : "");
}

// Slot 85 in "/opt/t" gives "/opt/t/lib/604". A slot without a row leaves the path ending in
// "lib/".
std::string GetProductLibFolder(int slot, const std::string& folder) {
  return AddTrailingSeparator(folder) + "lib/" + GetProductCode(slot);
}

// kind is a row of kPrograms, 0 to 4, and block the starting slot of a row in kBlocks. Kind 1 with
// block 80 in "/opt/t" gives "/opt/t/bin/objasm". Anything out of range gives an empty path.
std::string GetToolProgramPath(const std::string& root, int kind, int block) {
  const Block* b = block_exactly(block);
  if (!b || kind < 0 || kind > 4) return "";
  // The index needs no check here, because each code in kBlocks is also in the list of
  // family_index.
  return AddTrailingSeparator(root) + "bin/" + kPrograms[kind][family_index(b->code)];
}

// Turns family and version into the starting slot of a block: family 2 with version 50 gives 80.
// Failures are negative and also stored in o.error, -2 for the family and -1 for a pair without a
// block. Valid bases start at 20, so the sign tells the two apart.
int GetToolsetBase(LaunchOptions& o) {
  o.error = 0;
  if (o.family < 0 || o.family > 3) return o.error = -2, -2;
  // Rows: family; columns: 30, 50, 60, 70.
  static const int table[4][4] = {{20, -1, -1, -1}, {40, -1, -1, -1}, {60, 80, 120, -1}, {-1, 100, 140, -1}};
  const int col = o.version == 30 ? 0 : o.version == 50 ? 1 : o.version == 60 ? 2 : o.version == 70 ? 3 : -1;
  const int base = col < 0 ? -1 : table[o.family][col];
  if (base < 0) return o.error = -1, -1;
  return base;
}

// Adds the id, 0 to 3, to the base: family 3, version 50 and id 2 give 100 + 2 = 102, which
// block_of leads back to code 817. An error of GetToolsetBase is passed on before the id is looked
// at.
int GetToolsetId(LaunchOptions& o) {
  const int base = GetToolsetBase(o);
  if (base < 0) return base;
  if (o.id < 0 || o.id > 3) return o.error = -3, -3;
  return base + o.id;
}

std::vector<Product> ProductList(const std::string& path, int family) {
  std::vector<Product> out;
  std::ifstream in(path, std::ios::binary);
  if (!in) return out;
  static const char* kinds[] = {"Pro", "WB", "CC", "ASM", "KERNIVA"};
  // Compared as prefixes, unlike the words in GetFamilyCode, and a bare "KZ-V" stands for 53 here,
  // not for 48.
  static const std::pair<const char*, int> families[] = {{"HALD8L", 0},  {"HALD16", 16}, {"KZ(V3)", 35},
                                                         {"KZ(V5)", 37}, {"KZ(V6)", 38}, {"KZ-V(V6)", 54},
                                                         {"KZ-V", 53}};
  int kind = -1, current = -1;
  bool taking = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.size() > 1023) line.resize(1023);
    if (!line.empty() && line[0] == '#') {
      const std::string h = line.substr(1);
      // A header is a kind, one separating character and a family, such as "#CC KZ(V5)". If it
      // names no known family, the previous one stays in force, so "#ASM" after that line goes on
      // with 37. A CR at the end does no harm, since the family is matched by its beginning.
      int k = -1;
      for (int i = 0; i < 5; ++i) {
        const size_t n = std::strlen(kinds[i]);
        if (h.size() >= n && equal_nocase(h.substr(0, n), kinds[i])) {
          k = i;
          break;
        }
      }
      if (k >= 0) {
        const std::string fam = h.size() > std::strlen(kinds[k]) + 1 ? h.substr(std::strlen(kinds[k]) + 1) : "";
        // "KZ-V(V6)" is tried before "KZ-V".
        for (const auto& [w, code] : families)
          if (fam.compare(0, std::strlen(w), w) == 0) {
            current = code;
            break;
          }
      }
      taking = current == family;
      // The kind is updated for sections of the wanted family alone; entries of other sections are
      // skipped anyway.
      if (taking && k >= 0) kind = k;
      continue;
    }
    if (!taking) continue;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Product p{kind, current, line, ""};
    // The part before the slash loses its first and last character to become the key, the part
    // after it gets the kind in front. Under "#CC" the line "(abc)/Tool 1" gives the key "abc" and
    // the label "CC : Tool 1". A key part shorter than two characters gives an empty key.
    const size_t slash = line.find('/');
    if (slash != std::string::npos) {
      const std::string key = line.substr(0, slash);
      p.key = key.size() >= 2 ? key.substr(1, key.size() - 2) : "";
      p.label = std::string(kind >= 0 ? kinds[kind] : "") + " : " + line.substr(slash + 1);
    }
    out.push_back(p);
  }
  return out;
}

// filter is -1 for all families or 16 times the family index. Programs of one family are joined by
// slashes behind one version, as in "V5CCKZ/ASMKZ", and the families are joined in the same way.
std::string DescribeToolsInFolder(const std::string& folder, int filter) {
  static const char* tags[4][4] = {{"WB8L", "CC8L", "ASM8L", "Pro8L"},
                                   {"WB16", "CC16", "ASM16", "Pro16"},
                                   {"WBKZ", "CCKZ", "ASMKZ", "ProKZ"},
                                   {"WBKZV", "CCKZV", "ASMKZV", "ProKZV"}};
  const std::string root = AddTrailingSeparator(folder) + "bin/";
  // Major 30 gives 3, 31 to 49 give 31, 50 to 59 give 5, and 60 or more gives 6.
  auto generation = [](int major) { return major < 31 ? 3 : major < 50 ? 31 : major < 60 ? 5 : 6; };
  std::string out;
  for (int f = 0; f < 4; ++f) {
    if (filter != -1 && filter != f * 16) continue;
    std::string text;
    int bits = 0, asm_major = 0;
    const int kinds[3] = {4, 0, 1};
    for (int i = 0; i < 3; ++i) {
      const std::string path = root + kPrograms[kinds[i]][f];
      if (!FileExists(path)) continue;
      const int major = GetProgramMajorVersion(path);
      // A program with major version 0 is treated as if it were not there.
      if (major == 0) continue;
      if (text.empty())
        text = "V" + std::to_string(generation(major));
      else
        text += "/";
      text += tags[f][i];
      bits |= 1 << i;
      if (i == 2) asm_major = major;
    }
    // Bits 1, 2 and 4 mark the three programs. At 7 the set is complete and one tag replaces the
    // list, with the version taken from the assembler: major 50 gives "V5ProKZ".
    if (bits == 7) text = "V" + std::to_string(generation(asm_major)) + tags[f][3];
    if (!text.empty()) out += (out.empty() ? "" : "/") + text;
  }
  return out;
}

// Adds the braces, so guid has to come without them.
std::string uninstall_key(const std::string& guid) { return std::string(kUninstallRoot) + "\\{" + guid + "}"; }

namespace {
// A key that cannot be read and a value that is not text both give an empty string, so callers
// cannot tell them apart.
std::string text_value(kzsettings::Registry& reg, const std::string& key, const char* name) {
  Value v;
  if (reg.get(Root::local_machine, key, name, v) != kzsettings::Status::ok) return "";
  return v.type == ValueType::sz || v.type == ValueType::expand_sz ? v.data : "";
}
}  // namespace

std::string GetProductDisplayName(kzsettings::Registry& reg, const std::string& guid) {
  return text_value(reg, uninstall_key(guid), "DisplayName");
}

void GetProductUninstallData(kzsettings::Registry& reg, const std::string& guid, std::string& uninstall,
                             std::string& log_file) {
  uninstall = text_value(reg, uninstall_key(guid), "UninstallString");
  log_file = text_value(reg, uninstall_key(guid), "LogFile");
}

// The key is created as soon as the file opens, even if no line in it holds a value. A value that
// cannot be set is reported and the next line is still tried, so an import can end up partly done.
void ImportValueFile(kzsettings::Registry& reg, const std::string& key, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  reg.create_key(Root::local_machine, key);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 5) continue;
    std::string name;
    Value v;
    // The first five characters of the line are a prefix that ParseRegValueLine does not expect;
    // it would take them as part of the name.
    if (!ParseRegValueLine(line.substr(5), name, v)) continue;
    if (reg.set(Root::local_machine, key, name, v) != kzsettings::Status::ok) show_message(reg.error());
  }
}

// Reads the .rgd files in the folder ID plus slot number, such as ID85. The file name up to its
// first dot becomes the key below kUninstallRoot: "abc.rgd" fills the key "abc". No braces are
// added here, unlike in uninstall_key, so the file name has to contain them.
int RestoreUninstallEntries(kzsettings::Registry& reg, const std::string& dir, int slot) {
  std::error_code ec;
  const std::string folder = std::filesystem::absolute(dir + "/ID" + std::to_string(slot), ec).string();
  std::vector<std::string> names;
  ListFiles(folder + "/*.rgd", names);
  for (const auto& n : names) {
    const size_t dot = n.find('.');
    if (dot == std::string::npos) continue;
    // Only files no other user can have put there.
    if (!kzsys::trusted_file(folder + "/" + n)) continue;
    ImportValueFile(reg, std::string(kUninstallRoot) + "\\" + n.substr(0, dot), folder + "/" + n);
  }
  return 0;
}

// ---- Versions -------------------------------------------------------------

void ReadVersionResource(const std::string& path, VersionInfoRecord& r) {
  // Reset first, so that a record used before keeps nothing of the previous program if this one
  // has no version data.
  r = VersionInfoRecord{};
  r.path = path;
  kzsys::VersionInfo info;
  if (!kzsys::read_version_info(path, info) || !info.present) return;
  // The 040904b0 block is asked when the 041104b0 block has no value, separately for each name.
  auto query = [&](const char* name) {
    std::string v = info.query(std::string("\\StringFileInfo\\041104b0\\") + name);
    if (v.empty()) v = info.query(std::string("\\StringFileInfo\\040904b0\\") + name);
    return v;
  };
  const std::string pv = query("ProductVersion");
  if (!pv.empty() && std::sscanf(pv.c_str(), "%d, %d, %d, %d", &r.major, &r.minor, &r.revision, &r.build) != 4)
    r.major = r.minor = r.revision = r.build = -1;
  r.product_name = query("ProductName");
  r.internal_name = query("InternalName");
}

// Version 5, 0, 2 gives "V05L00R02"; with revision 0 the R part is left out. The long form puts
// the product name in front, padded to 35 characters so that the versions line up in a list.
std::string VersionText(const VersionInfoRecord& r, bool short_form) {
  char b[256];
  if (short_form) {
    if (r.revision != 0)
      std::snprintf(b, sizeof b, "V%02dL%02dR%02d", r.major, r.minor, r.revision);
    else
      std::snprintf(b, sizeof b, "V%02dL%02d", r.major, r.minor);
  } else if (r.revision != 0) {
    std::snprintf(b, sizeof b, "%-35s(V%02dL%02dR%02d)", r.product_name.c_str(), r.major, r.minor, r.revision);
  } else {
    std::snprintf(b, sizeof b, "%-35s(V%02dL%02d)", r.product_name.c_str(), r.major, r.minor);
  }
  return b;
}

int FormatResourceVersion(const std::string& path, std::string& text, size_t limit, bool short_form) {
  text.clear();
  if (!FileExists(path)) return 0;
  VersionInfoRecord r;
  ReadVersionResource(path, r);
  // Without a product name the file counts as having no version data, and text stays empty.
  if (r.product_name.empty()) return 0;
  text = VersionText(r, short_form);
  if (text.size() > limit) text.resize(limit);
  return 1;
}

// Runs the program with -V and takes the first line of its output. The return value says that the
// file exists, not that a version was found: if the temporary file cannot be created, it is 1 with
// an empty text.
int FormatBannerVersion(const std::string& path, std::string& text, size_t size, bool short_form) {
  text.clear();
  if (!FileExists(path)) return 0;
  char temp[] = "./_vermgr_XXXXXX";
  // Creates the file under a unique name in the current folder. The descriptor is not needed, as
  // the command is given the name.
  const int fd = ::mkstemp(temp);
  if (fd < 0) return 1;
  ::close(fd);
  RunConsoleCommand({path, "-V"}, temp, "\"" + path + "\" -V");
  std::string line;
  {
    std::ifstream in(temp, std::ios::binary);
    std::getline(in, line);
    // What getline dropped was the line feed; a CR before it goes too.
    if (!line.empty() && line.back() == '\r') line.pop_back();
  }
  ::unlink(temp);
  if (line.size() > size) line.resize(size);
  if (short_form) {
    // "objasm V5.00 (x)" has its bracket at 13, so cutting to 12 also drops the blank before it.
    // What follows the last remaining blank is the version, "V5.00".
    const size_t paren = line.rfind('(');
    if (paren != std::string::npos) line.resize(paren > 0 ? paren - 1 : 0);
    const size_t blank = line.rfind(' ');
    if (blank != std::string::npos) line = line.substr(blank + 1);
  }
  text = line;
  return 1;
}

int GetProgramMajorVersion(const std::string& path) {
  if (!FileExists(path)) return 0;
  VersionInfoRecord r;
  ReadVersionResource(path, r);
  return r.major;
}

// Expects a first line such as "ID= KZ604A_V5_R01" and splits what follows into product KZ604A,
// version V5 and revision R01. The four results are written on success only, so a return of 0
// leaves them as they were.
int ReadVersionIni(const std::string& root, std::string& product, std::string& code, std::string& version,
                   std::string& revision) {
  const std::string path = AddTrailingSeparator(root) + "version.ini";
  if (!FileExists(path)) return 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  // Only the first 49 characters are read: a longer line has no line feed
  // among them.
  char buf[50] = {};
  in.read(buf, 49);
  std::string line(buf, size_t(in.gcount()));
  const size_t nl = line.find('\n');
  if (nl == std::string::npos) return 0;
  line.resize(nl);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const size_t eq = line.find('=');
  if (eq == std::string::npos || eq + 2 > line.size()) return 0;
  // Skips the equals sign and the one character after it, whatever that is.
  const std::string rest = line.substr(eq + 2);
  const size_t u1 = rest.find('_'), u2 = u1 == std::string::npos ? u1 : rest.find('_', u1 + 1);
  if (u2 == std::string::npos) return 0;
  product = rest.substr(0, u1);
  version = rest.substr(u1 + 1, u2 - u1 - 1);
  revision = rest.substr(u2 + 1);
  // Takes the three characters before the last one: "KZ604A" gives "604". A product shorter than
  // four characters has no code.
  code = product.size() >= 4 ? product.substr(product.size() - 4, 3) : "";
  return 1;
}

// Identifies the media by the first program name it finds, trying the patterns in order. kinds
// ties each pattern to its row in kPrograms. The exact comparison is needed because a pattern also
// lets longer names through.
int ScanMediaPrograms(const std::string& root, std::string& code, std::string& version) {
  static const char* patterns[] = {"benchshell*", "ccdrive*", "objasm*", "objlink*", "objlib*"};
  static const int kinds[] = {4, 0, 1, 2, 3};
  static const char* codes[] = {"352", "733", "604", "817"};
  const std::string bin = AddTrailingSeparator(root) + "bin";
  for (int step = 0; step < 5; ++step) {
    std::vector<std::string> names;
    ListFiles(bin + "/" + patterns[step], names);
    for (const auto& n : names)
      for (int f = 0; f < 4; ++f)
        if (n == kPrograms[kinds[step]][f]) {
          code = codes[f];
          std::string text;
          // For the first pattern the version is read from the file's resource. For the others the
          // program on the media is started to print it.
          if (step == 0)
            FormatResourceVersion(bin + "/" + n, text, 1024, true);
          else
            FormatBannerVersion(bin + "/" + n, text, 1024, true);
          version = text.substr(0, 2);
          return 1;
        }
  }
  return 0;
}

// A Setup.ini that does not load gives an empty text; a longer value is cut to 1024 characters.
std::string ReadSetupProductGuid(const std::string& root) {
  kzsettings::IniFile ini;
  if (!ini.load(AddTrailingSeparator(root) + "Setup.ini")) return "";
  std::string g = ini.read_string("Startup", "ProductGUID");
  if (g.size() > 1024) g.resize(1024);
  return g;
}

// The programs are scanned only if version.ini gives no result; -1 means that both failed. Block
// 80 expects 604 and V5: media with code 817 returns -2 and found "817", and a different version
// returns -3. A block that is no starting slot skips the comparison and returns 0 for any media
// recognised.
int CheckInstallMedia(const std::string& root, int block, std::string& found) {
  std::string product, code, version, revision;
  if (!ReadVersionIni(root, product, code, version, revision) && !ScanMediaPrograms(root, code, version)) return -1;
  if (const Block* b = block_exactly(block)) {
    if (code != b->code) return found = code, -2;
    if (version != b->version) return found = version, -3;
  }
  return 0;
}

}  // namespace kzver
