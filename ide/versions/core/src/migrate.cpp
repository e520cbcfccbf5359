// The settings converter: options, the key table and its copy rules.
#include "kzversions/migrate.h"

#include <cctype>
#include <filesystem>

#include "kzsettings/registry.h"
#include "snapshot_util.h"

namespace kzver {

namespace {
using kzsettings::Root;
using kzsettings::Status;
using kzsettings::Value;
using kzsettings::ValueType;

enum Rule { kOne = 0, kFrom0 = 1, kFrom1 = 2, kInit = 3, kFile = 4 };
struct Entry {
  std::string key;
  bool numbered;
  std::vector<std::pair<std::string, Rule>> values;
};

std::vector<Entry> table() {
  static const char* steps[] = {"Asm", "Cc", "Lnk", "Lib", "Cnv", "Config"};
  std::vector<Entry> t;
  t.push_back({"Manager", false, {{"Init", kInit}}});
  std::vector<std::string> build;
  for (const char* s : steps)
    for (const char* w : {" Before", " After"}) build.push_back(std::string("Manager\\Customize Build\\") + s + w);
  for (const auto& b : build) t.push_back({b, false, {{"Count", kOne}}});
  // The build steps' tools also have "FileData-" values; the tools of
  // the Tool menu do not.
  const std::vector<std::pair<std::string, Rule>> tool = {
      {"AddOptDialog", kOne}, {"AddOption", kOne},     {"Directory", kOne}, {"Disable", kOne}, {"ExeName", kOne},
      {"FileDataCount", kOne}, {"Option", kOne},       {"Title", kOne},     {"UseOutput", kOne}};
  std::vector<std::pair<std::string, Rule>> step_tool = tool;
  step_tool.insert(step_tool.begin() + 5, {"FileData-", kFrom0});
  for (const auto& b : build) t.push_back({b + "\\Tool-", true, step_tool});
  t.push_back({"Manager\\Editor", false, {{"Count", kOne}, {"Current", kOne}}});
  t.push_back({"Manager\\Editor\\Editor-",
               true,
               {{"Directory", kOne}, {"Name", kOne}, {"Option", kOne}, {"Title", kOne}}});
  t.push_back({"Manager\\ERRJMP", false, {{"Count", kOne}, {"Entry", kFrom1}}});
  t.push_back({"Manager\\Mode",
               false,
               {{"AutoPrjOpen", kOne},
                {"AutoSaveCompile", kOne},
                {"AutoSavePrj", kOne},
                {"DisplayOption", kOne},
                {"ErrorLevel", kOne},
                {"RelPath", kOne},
                {"NoCppOption", kOne},
                {"DbgInclude", kOne},
                {"DisplayHideOption", kOne},
                {"Baudrate", kOne}}});
  t.push_back({"Manager\\Tool", false, {{"Count", kOne}}});
  t.push_back({"Manager\\Tool\\Tool-", true, tool});
  t.push_back({"Debugger\\Device", false, {{"Key", kFrom0}}});
  t.push_back({"INSTALL", false, {{"/bin/cmnmod.csf", kFile}}});
  return t;
}

struct Run {
  kzsettings::Registry& reg;
  std::string& out;
  bool silent, overwrite;
  int status = 0;
  void say(const std::string& line) {
    if (!silent) out += line;
  }

  bool get(const std::string& key, const std::string& name, Value& v) {
    return reg.get(Root::current_user, key, name, v) == Status::ok;
  }
  void write(const std::string& key, const std::string& name, const Value& v) {
    if (reg.set(Root::current_user, key, name, v) == Status::ok) return;
    say("*** Registry write error:" + key + "   " + name + "\n");
    status = 2;
  }
  // Rules 0 to 2: the destination gets the value when it has none, an empty
  // string, or when overwriting.
  bool copy(const std::string& from, const std::string& to, const std::string& name) {
    Value s, d;
    if (!get(from, name, s)) return false;
    const bool has = get(to, name, d);
    if (!has || (d.type == ValueType::sz && d.data.empty()) || overwrite) write(to, name, s);
    return true;
  }
  void init(const std::string& from, const std::string& to, const std::string& name) {
    Value s, d;
    if (!get(from, name, s)) return;
    const bool has = get(to, name, d);
    if (has && !(d.type == ValueType::dword && (d.number & 0xFF) == 0)) return;
    // A first run recorded as 1 becomes 2.
    const bool one = s.type == ValueType::dword ? (s.number & 0xFF) == 1 : !s.data.empty() && s.data[0] == 1;
    write(to, name, one ? Value::dword(2) : s);
  }
  std::string folder(const std::string& key) {
    Value v;
    for (const char* name : {"INFDIR", "INSDIR"})
      if (get(key, name, v) && (v.type == ValueType::sz || v.type == ValueType::expand_sz) && !v.data.empty())
        return v.data;
    return "";
  }
  void file(const std::string& from, const std::string& to, const std::string& rel) {
    const std::string a = folder(from), b = folder(to);
    if (a.empty() || b.empty()) return;
    const std::string src = a + rel, dst = b + rel;
    if (equal_nocase(src, dst)) return;
    std::error_code ec;
    const bool ok = std::filesystem::copy_file(
        src, dst, overwrite ? std::filesystem::copy_options::overwrite_existing : std::filesystem::copy_options::none,
        ec);
    if (!ok || ec) {
      say("*** File write error  " + dst + "\n");
      status = 2;
    }
  }
  void key(const std::string& from, const std::string& to, const Entry& e) {
    if (reg.key_exists(Root::current_user, from) != Status::ok) return;
    if (reg.create_key(Root::current_user, to) != Status::ok) return;
    for (const auto& [name, rule] : e.values) switch (rule) {
        case kOne: copy(from, to, name); break;
        case kFrom0:
        case kFrom1:
          for (int m = rule == kFrom0 ? 0 : 1; copy(from, to, name + std::to_string(m)); ++m) {
          }
          break;
        case kInit: init(from, to, name); break;
        case kFile: file(from, to, name); break;
      }
  }
};
}  // namespace

int RunCfgMigrate(const std::vector<std::string>& args, kzsettings::Registry& reg, std::string& out) {
  if (args.empty()) {
    out += "cfgmigrate Registry settings converter V01L01\n";
    out += "usage : cfgmigrate [-option]\n";
    out += "option\n";
    out += "-i SourceRegistry           :specified source registry key\n";
    out += "-o DestinationRegistry      :specified destination registry key\n";
    out += "-w                          :overwrite mode\n";
    return 0;
  }
  bool error = false;
  int ni = 0, no = 0, nw = 0, ns = 0;
  std::string from, to;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() < 2 || a[0] != '-') {
      error = true;
      continue;
    }
    switch (a[1]) {
      case 'i':
      case 'o':
        if (i + 1 >= args.size()) {
          error = true;
          break;
        }
        (a[1] == 'i' ? from : to) = args[++i];
        ++(a[1] == 'i' ? ni : no);
        break;
      case 's': ++ns; break;
      case 'w': ++nw; break;
      default: error = true;
    }
  }
  Run run{reg, out, ns > 0, nw > 0};
  bool invalid = false;
  if (error || nw > 1 || ni != 1 || no != 1) {
    run.say("*** Illegal option\n");
    invalid = true;
  }
  if (ns > 1) invalid = true;
  if (ni == 1 && no == 1 && !equal_nocase(from, to)) {
    if (reg.key_exists(Root::current_user, from) != Status::ok) {
      run.say("*** Registry not found (" + from + ")\n");
      return 1;
    }
  } else {
    run.say("*** Invalid registry specifying\n");
    return 1;
  }
  if (invalid) return 1;
  kzsettings::Registry::Batch batch(reg);
  for (const Entry& e : table()) {
    if (!e.numbered) {
      run.key(from + "\\" + e.key, to + "\\" + e.key, e);
      continue;
    }
    for (int n = 0;; ++n) {
      const std::string f = from + "\\" + e.key + std::to_string(n);
      if (reg.key_exists(Root::current_user, f) != Status::ok) break;
      run.key(f, to + "\\" + e.key + std::to_string(n), e);
    }
  }
  if (batch.commit() != Status::ok) {
    run.say("*** Registry write error:" + to + "   \n");
    run.status = 2;
  }
  return run.status;
}

}  // namespace kzver
