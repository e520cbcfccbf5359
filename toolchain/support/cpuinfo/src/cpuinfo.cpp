// Search of the CPU information library: the explicit file, or the family
// file under the tool root and then the files of its cpu_info folder; the
// state that holds the result and its accessors.
#include <cstdio>
#include <new>
#include <string>

#include "kzcpuinfo/cpuinfo.h"
#include "kzsys/text.h"
#include "kzsys/wildcard.h"
#include "state.h"

namespace roze {

State& state() {
  static State st;
  return st;
}

std::string upper_cased(const std::string& text) {
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    uint8_t b = uint8_t(out[i]);
    if (kzsys::sjis_is_lead(b) && i + 1 < out.size()) {
      ++i;
    } else if (b >= 'a' && b <= 'z') {
      out[i] = char(b - 'a' + 'A');
    }
  }
  return out;
}

}  // namespace roze

namespace {

// Product code of a family (1 to 4), which names its folder and file.
const char* product_code(int family) {
  switch (family) {
    case 1: return "352";
    case 2: return "733";
    case 3: return "604";
    case 4: return "817";
    default: return nullptr;
  }
}

bool given(const char* s) { return s != nullptr && *s != '\0'; }

int read_file(const std::string& path) {
  roze::state().file_path = path;
  return roze_read_cpu_file();
}

int load(int family, const char* cpu_name, const char* tool_root, const char* explicit_file) {
  roze::State& st = roze::state();
  // A new load never leaves the previous chip's row behind.
  st.record.reset();
  st.has_line = false;
  st.line.clear();
  st.file_path.clear();
  st.file_number = 0;
  st.folder_files.clear();

  const char* code = product_code(family);
  if (code == nullptr) return -4;
  st.family = family;
  if (!given(cpu_name)) return -4;
  st.cpu_name = roze::upper_cased(cpu_name);

  if (given(explicit_file)) {
    int rc = read_file(explicit_file);
    if (rc == 0 && !st.record) return -3;
    return rc;
  }
  if (!given(tool_root)) return -4;

  const std::string lib = std::string(tool_root) + "lib/" + code + "/";
  int rc = read_file(lib + code + ".csv");
  if (rc != -3) return rc;

  // The folder's files in byte order of their names, so that the search
  // does not depend on the order in which the file system lists them.
  st.folder_files = kzsys::expand_wildcard(lib + "cpu_info/*.csv");
  for (const std::string& path : st.folder_files) {
    rc = read_file(path);
    if (rc == 0) return 0;
    if (rc == -1 || rc == -5 || rc == -6) return rc;
  }
  return -3;
}

}  // namespace

int roze_load_cpu_info(int family, const char* cpu_name, const char* tool_root,
                       const char* explicit_file) {
  try {
    return load(family, cpu_name, tool_root, explicit_file);
  } catch (const std::bad_alloc&) {
    return -5;
  }
}

int roze_read_cpu_file() {
  roze::State& st = roze::state();
  std::FILE* fp = std::fopen(st.file_path.c_str(), "rb");
  if (fp == nullptr) return -1;
  int rc = roze_parse_cpu_file(fp);
  std::fclose(fp);
  switch (rc) {
    case roze::kParseOk: return 0;
    case roze::kParseFormat: return -6;
    case roze::kParseMemory: return -5;
    default: return rc;  // -3, -4
  }
}

const CpuInfoRecord* roze_get_cpu_info() { return roze::state().record.get(); }

const char* roze_get_core_name() {
  const CpuInfoRecord* rec = roze::state().record.get();
  return rec ? rec->core_name.c_str() : nullptr;
}

int32_t roze_get_file_number() { return roze::state().file_number; }

const char* roze_get_file_path() { return roze::state().file_path.c_str(); }

const char* roze_get_file_name() { return roze_get_file_path(); }

int roze_get_column(int32_t index, std::string& out) {
  const roze::State& st = roze::state();
  if (!st.has_line || index < 0) return -3;
  size_t start = 0;
  for (int32_t i = 0; i < index; ++i) {
    size_t comma = st.line.find(',', start);
    if (comma == std::string::npos) return -3;
    start = comma + 1;
  }
  size_t end = st.line.find(',', start);
  out.assign(st.line, start, end == std::string::npos ? std::string::npos : end - start);
  return 0;
}

const char* roze_get_version() { return "ROZe Library V02L02R01"; }

void roze_free_cpu_info() { roze::state().record.reset(); }

void roze_term() {
  roze::State& st = roze::state();
  st.record.reset();
  st.family = 0;
  st.file_number = 0;
  st.has_line = false;
  std::string().swap(st.cpu_name);
  std::string().swap(st.file_path);
  std::string().swap(st.line);
  std::vector<std::string>().swap(st.folder_files);
}
