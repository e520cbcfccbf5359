// Shift-JIS aware path handling, wildcard expansion of input names and the
// KV-OMF record reader with the tool's messages.
#include <algorithm>
#include <new>

#include "kvomf/omf.h"
#include "kzmsg/msg.h"
#include "kzsys/wildcard.h"
#include "kztool/tooluse.h"

namespace kztool {
namespace {

bool is_separator(char c) { return c == '/' || c == ':' || c == '\\'; }

// Index just after the last separator that is not a trail byte; 0 when none.
size_t name_start(std::string_view path) {
  std::vector<uint8_t> marks = tool_mark_dbcs_bytes(path);
  for (size_t i = path.size(); i > 0; --i)
    if (is_separator(path[i - 1]) && marks[i - 1] != 2) return i;
  return 0;
}

// The folder as the file system wants it: a '\' separator becomes '/'.
std::string native_folder(const std::string& folder) {
  std::string native = folder;
  std::vector<uint8_t> marks = tool_mark_dbcs_bytes(folder);
  for (size_t i = 0; i < native.size(); ++i)
    if (native[i] == '\\' && marks[i] != 2) native[i] = '/';
  return native;
}

class VectorNameList : public ToolNameList {
 public:
  explicit VectorNameList(std::vector<std::string>& names) : names_(names) {}
  size_t size() const override { return names_.size(); }
  bool add(const std::string& name) override {
    names_.push_back(name);
    return true;
  }
  void sort(size_t first, size_t last) override {
    std::sort(names_.begin() + static_cast<std::ptrdiff_t>(first),
              names_.begin() + static_cast<std::ptrdiff_t>(last) + 1,
              [](const std::string& a, const std::string& b) {
                int c = tool_name_compare_nocase(a, b);
                return c != 0 ? c < 0 : a < b;  // a fixed order for names equal but for case
              });
  }

 private:
  std::vector<std::string>& names_;
};

}  // namespace

std::string_view tool_split_path(std::string_view path, std::string& directory) {
  size_t start = name_start(path);
  directory.assign(path.substr(0, start));
  return path.substr(start);
}

std::string_view tool_file_name_part(std::string_view path) { return path.substr(name_start(path)); }

// A '.' is never a trail byte (0x2E is below every trail byte), so a plain
// search inside the file-name part finds the right one.
int tool_strip_extension(std::string& path) {
  size_t start = name_start(path);
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < start) return 0;
  path.erase(dot);
  return 1;
}

int tool_add_default_extension(std::string& path, std::string_view extension) {
  size_t start = name_start(path);
  if (path.find('.', start) != std::string::npos) return 0;
  path += extension;
  return 1;
}

int tool_name_compare_nocase(std::string_view a, std::string_view b) {
  auto fold = [](char c) {
    return static_cast<signed char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  };
  for (size_t i = 0; i < a.size(); ++i) {
    if (i >= b.size()) return 1;
    int d = fold(a[i]) - fold(b[i]);
    if (d != 0) return d;
  }
  return a.size() < b.size() ? -1 : 0;
}

int tool_expand_wildcards(kzmsg::MsgContext& msg, std::string_view pattern, ToolNameList& list) {
  try {
    std::string folder;
    std::string name(tool_split_path(pattern, folder));
    std::vector<std::string> found = kzsys::list_matching(native_folder(folder), name);
    size_t first = list.size();
    size_t added = 0;
    for (const std::string& f : found) {
      if (!list.add(folder + f)) return 1;
      ++added;
    }
    if (added >= 2) list.sort(first, first + added - 1);
    return 0;
  } catch (const std::bad_alloc&) {
    msg.msg_reset_args();
    msg.msg_print(936, msg.args, 2, true);
    return 1;
  }
}

int tool_expand_wildcards(kzmsg::MsgContext& msg, std::string_view pattern,
                          std::vector<std::string>& names) {
  VectorNameList list(names);
  return tool_expand_wildcards(msg, pattern, list);
}

int tool_read_omf_record(kzmsg::MsgContext& msg, ToolInput& in, const uint8_t** body, int* type,
                         uint32_t* length) {
  int rc = OMF_ERR_READ;
  if (in.stream) {
    off_t at = ftello(in.stream);
    in.record_offset = at < 0 ? 0 : at;
    rc = omf_read_record(in.stream, body, type, length);
  }
  if (rc == OMF_OK) return 0;
  in.failed = true;
  if (rc == OMF_ERR_MEMORY) {
    msg.msg_reset_args();
    return msg.msg_report(936);
  }
  msg.msg_set_string(1, in.path.c_str());
  switch (rc) {
    case OMF_ERR_CHECKSUM:
    case OMF_ERR_EOF:
      return msg.msg_report(138);
    case OMF_ERR_READ:
      return msg.msg_report(115);
    default:
      return rc - 10;
  }
}

}  // namespace kztool
