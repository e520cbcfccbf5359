// CTolOpt: the base of the tool option classes. An option object holds the
// settings of one tool for one member (or a project's common settings),
// reads them from the stored option text, and gives the tool's command
// lines, option data text and file-name templates. Texts keep their %(...)
// macros; the caller expands them.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "kzopt/parser.h"

namespace kzopt {

// Tool indexes.
enum : int { kToolCompiler = 0, kToolAssembler, kToolLinker, kToolLibrarian, kToolConverter, kToolDebug };

// The (name, value) pair SetItem takes for a define element.
struct DefinePair {
  const char* name;
  const char* value;
};

class CTolOpt {
 public:
  CTolOpt() = default;
  virtual ~CTolOpt();

  virtual int GetToolIndex() const;
  virtual void SetAbiRef(const int32_t* abi);
  // value carries a number, a flag, a text (const char*), a DefinePair* or a
  // std::vector<std::string>* by item. Index rules: lists -1 size, -2 the
  // whole list, >= 0 one element; keywords 0 the word's index, else a text.
  virtual int SetItem(int id, intptr_t value, int index, int reserved);
  virtual int GetCommandLine(const std::string& source, const std::string& option_file,
                             const std::string& cpu_file, char* buffer, const std::string& add_in, int size);
  virtual int BuildCommandLine(const std::string& source, const std::string& option_file,
                               const std::string& cpu_file, std::string& command, std::string& add_in);
  virtual int GetDependencyCommandLine(const std::string& source, const std::string& dep_option_file,
                                       const std::string& output_file, const std::string& cpu_file, char* buffer,
                                       int size);
  virtual std::string GetDependencyOptionText();
  virtual int LoadOptionText(std::string& text, std::string& extra, int uses_common, int kind,
                             const int32_t* abi);
  virtual std::string GetOptionText(int stored, int no_inputs, int full);
  virtual std::string BuildDependencyOptionText();
  virtual int ParseOptionText(const std::string& text);
  virtual int GetOutputFileTemplate(char* buffer, int size, int kind, int common);
  virtual int GetListFileTemplate(char* buffer, int size, int kind);
  virtual int GetTpiFileTemplate(char* buffer, int size);
  virtual int GetInfoFileTemplate(char* buffer, int size);
  virtual int GetOptionValue(int id, std::string& text);
  virtual void AddSectionText(const std::string& text);
  virtual void SetExtraOptions(const std::string& text);
  virtual std::string GetExtraOptions() const;
  virtual std::string GetItemName(int id) const;
  virtual int GetIncludeCount() const;
  virtual void SetIncludeList(const std::vector<std::string>& list);
  virtual void SetIncludeAt(int index, const std::string& text);
  virtual std::string GetIncludeAt(int index) const;
  virtual void InsertIncludeAt(int index, const std::string& text);
  virtual void RemoveIncludeAt(int index);

  // Writes text to path (through a temporary file and a rename); 1 written
  // (or the file already held text, then it is not touched), else the
  // button of the file error report (kIdRetry, kIdCancel).
  int WriteOptionFile(const std::string& path, const std::string& text);
  // The same for a file below folder by plain names: the file's folder is
  // reached without following a symbolic link and held for the test of
  // the old file and the replace. kWriteByPath (nothing done) when the file
  // is not so (a link on the way or at the name, another node than a file),
  // which WriteOptionFile then writes after the caller's checks.
  static constexpr int kWriteByPath = -1;
  int WriteOptionFileBelow(const std::string& folder, const std::string& path, const std::string& text);

  const OptionSwitchEntry* item_table() const { return table_; }
  int item_count() const { return count_; }

 protected:
  CTolOpt(const CTolOpt&) = default;
  CTolOpt& operator=(const CTolOpt&) = default;

  // The common body of LoadOptionText: parses text, or the family's default
  // text of tool when text does not parse (or is empty and empty_is_default),
  // then appends extra_text to extra on a line of its own. 1, or 0 when the
  // default was taken.
  int LoadTextOrDefault(std::string& text, std::string& extra_text, std::string& extra, int tool,
                        bool empty_is_default);

  const OptionSwitchEntry* table_ = nullptr;
  int count_ = 0;
};

// Helpers the option classes share.
namespace optutil {
// Copies text into buffer when 0 < length < size (1); else an empty buffer
// (when there is one) and 0.
int put(std::string_view text, char* buffer, int size);
// The text a SetItem value points to ("" for none).
std::string text_of(intptr_t value);
// "-name\r\n", "-name arg\r\n", "-name \"path\"\r\n". A line is put together
// in place and appended at once (the names are mostly literals, so that
// inlined their copies fold away).
inline __attribute__((always_inline)) void line_of(std::string& out, std::string_view name, std::string_view sep,
                                                    std::string_view arg, std::string_view end) {
  char buf[96];
  const size_t n = 1 + name.size() + sep.size() + arg.size() + end.size();
  if (n > sizeof buf) {
    out += '-';
    out += name;
    out += sep;
    out += arg;
    out += end;
    return;
  }
  char* p = buf;
  *p++ = '-';
  // An empty part may have no data at all: nothing is copied from it.
  for (std::string_view part : {name, sep, arg, end}) {
    if (part.empty()) continue;
    std::memcpy(p, part.data(), part.size());
    p += part.size();
  }
  out.append(buf, n);
}
inline __attribute__((always_inline)) void line(std::string& out, std::string_view name) {
  line_of(out, name, {}, {}, "\r\n");
}
inline __attribute__((always_inline)) void line(std::string& out, std::string_view name, std::string_view arg) {
  line_of(out, name, " ", arg, "\r\n");
}
inline __attribute__((always_inline)) void qline(std::string& out, std::string_view name, std::string_view path) {
  line_of(out, name, " \"", path, "\"\r\n");
}
// Whether a path can stand between double quotes: one that holds '"'
// would end them early and hand the tool other words.
inline bool quotable(std::string_view path) { return path.find('"') == std::string_view::npos; }
// CR LF lines joined with one blank, trailing blanks removed.
std::string join_lines(const std::string& text);
std::string trim(std::string text);
// Value of a parsed item (present: 1), which is cleared in the parser.
inline bool take(OptionParser& p, int id, std::string* value = nullptr) {
  if (!p.Given(id)) {
    if (value) value->clear();
    return false;
  }
  if (value) p.GetState(id, value);
  p.ClearEntry(id);
  return true;
}
// The same with the value as a view into the parser (valid until it parses
// again or is freed).
inline bool take(OptionParser& p, int id, std::string_view& value) {
  if (!p.Given(id)) {
    value = {};
    return false;
  }
  p.GetState(id, value);
  p.ClearEntry(id);
  return true;
}
// A value split at tabs.
std::vector<std::string> split_tabs(std::string_view value);
// A collected item taken into list, split at tabs (empty when absent).
bool take_list(OptionParser& p, int id, std::vector<std::string>& list);
// The executable text of a tool for a command line (quoted when it holds a
// blank).
std::string exe(int tool, int converter_kind = -1);
// The executable text of a tool with room for a command line of the given
// texts and the switches after them.
std::string command_start(int tool, int converter_kind, size_t texts);
// " add_in -f \"option_file\"", which every tool's command line has next.
void append_option_file(std::string& command, const std::string& add_in, const std::string& option_file);
// before, then text in double quotes.
inline void append_quoted(std::string& out, std::string_view before, std::string_view text) {
  out += before;
  out += '"';
  out += text;
  out += '"';
}
// " -cif \"file\"" unless NoCifOption is set and file is the default.
bool cif_wanted(const std::string& cpu_file);
// Parse the text with the table, ParseOptionText-style (joined lines);
// 0 parsed, 1 empty, -1 failed (message shown for out of memory).
int parse_joined(OptionParser& p, const OptionSwitchEntry* table, int count, const std::string& text);
// GetOptionValue over an option text.
int option_value(const OptionSwitchEntry* table, int count, const std::string& text, int id, std::string& out);
}  // namespace optutil

// The include directory list of the compiler and assembler classes.
class IncludeList {
 public:
  int count() const { return static_cast<int>(items_.size()); }
  void set_list(const std::vector<std::string>& list);
  // set_list over the pieces of a tab-separated text.
  void set_tabbed(std::string_view text);
  void set_at(int index, const std::string& text);
  std::string at(int index) const;
  void insert_at(int index, const std::string& text);
  void remove_at(int index);
  void set_count(int n);
  const std::vector<std::string>& items() const { return items_; }
  void clear() { items_.clear(); }

 private:
  std::vector<std::string> items_;
};

// What the option classes of the tool chain share: the extra text of their
// option data, the configuration's ABI they follow, and the item values
// read from their option text through their item table.
class CTolOptStored : public CTolOpt {
 public:
  void SetAbiRef(const int32_t* abi) override { abi_ = abi; }
  void SetExtraOptions(const std::string& text) override { extra = text; }
  std::string GetExtraOptions() const override { return extra; }
  int GetOptionValue(int id, std::string& text) override;
  // Parses the text with the item table: the class takes its items, the
  // rest becomes the extra text. 1, or 0 when the text cannot be parsed.
  int ParseOptionText(const std::string& text) final;

  std::string extra;
  const int32_t* abi_ = nullptr;

 protected:
  // value_no_inputs: the no_inputs form of the option text that item values
  // are read from.
  CTolOptStored(const OptionSwitchEntry* table, int count, int value_no_inputs)
      : value_no_inputs_(value_no_inputs) {
    table_ = table;
    count_ = count;
  }
  virtual void TakeItems(OptionParser& p) = 0;
  // The text left for the extra text once the items are taken.
  virtual std::string Leftover(OptionParser& p);

 private:
  int value_no_inputs_;
};

// The compiler's and the assembler's options: their symbol definitions and
// include directories too.
class CTolOptSource : public CTolOptStored {
 public:
  int GetIncludeCount() const override { return includes.count(); }
  void SetIncludeList(const std::vector<std::string>& list) override { includes.set_list(list); }
  void SetIncludeAt(int index, const std::string& text) override { includes.set_at(index, text); }
  std::string GetIncludeAt(int index) const override { return includes.at(index); }
  void InsertIncludeAt(int index, const std::string& text) override { includes.insert_at(index, text); }
  void RemoveIncludeAt(int index) override { includes.remove_at(index); }

  std::vector<std::string> defines, undefines;
  IncludeList includes;

 protected:
  using CTolOptStored::CTolOptStored;
  // The "-D", "-U" and "-I" lines that the availability flags 3, 4 and 5
  // allow, in that order.
  void AppendSymbolLines(std::string& out, const int* flag) const;
};

}  // namespace kzopt
