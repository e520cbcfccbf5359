// String tables of the GUI modules: every module keeps one Japanese and one
// English table (UTF-8 data files, one "id<TAB>text" line each), loaded at
// start from the tool root's lib/strings folder. The language of the user
// interface follows the user's language id unless a setting overrides it.
// A thread-local current table, switched by ResourceScope, answers
// load_string(); only the table is switched, no other module state.
#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace kzui {

enum class Language { japanese, english };

// Japanese when the primary language of a language id is 0x11, else English.
Language language_of_id(uint32_t langid);

// The language of the user interface: the override when one is set, else
// the user's language id from the environment.
Language ui_language();
void set_ui_language_override(Language language);
void clear_ui_language_override();

// While it lives, Qt's own texts (the labels, headers and buttons of the
// toolkit's file, folder, font, colour and print dialogs) are in the
// language: Qt's translation is installed for Japanese (loaded once, from
// Qt's translations folder; without it they stay English). Made before the
// dialog, so that the dialog is built with them.
class QtOwnTexts {
 public:
  explicit QtOwnTexts(Language language = ui_language());
  ~QtOwnTexts();
  QtOwnTexts(const QtOwnTexts&) = delete;
  QtOwnTexts& operator=(const QtOwnTexts&) = delete;

 private:
  bool installed_ = false;
};

// One table: id -> text.
class StringTable {
 public:
  // Parses table data. Lines: "ID<TAB>TEXT" (decimal id; in the text \n, \t
  // and \\ are escapes), blank lines and lines starting with '#' are skipped.
  // A malformed line or a repeated id fails with "NAME(LINE): reason".
  bool parse(std::string_view data, const std::string& name, std::string* error);
  bool load_file(const std::string& path, std::string* error);

  void set(uint32_t id, const QString& text) { texts_[id] = text; }
  bool contains(uint32_t id) const { return texts_.count(id) != 0; }
  // The text of id; empty (and *found false) when the table lacks it.
  QString text(uint32_t id, bool* found = nullptr) const;
  size_t size() const { return texts_.size(); }

 private:
  std::unordered_map<uint32_t, QString> texts_;
};

// The two tables of one module.
class ModuleStrings {
 public:
  explicit ModuleStrings(std::string module) : module_(std::move(module)) {}

  // Loads FOLDER/MODULE.ja.txt and FOLDER/MODULE.en.txt; an empty folder is
  // the tool root's lib/strings/. False with a message when either fails.
  bool load(const std::string& folder, std::string* error);

  const std::string& module() const { return module_; }
  StringTable& table(Language language) { return language == Language::japanese ? ja_ : en_; }
  const StringTable& table(Language language) const { return language == Language::japanese ? ja_ : en_; }
  // The table of the current user-interface language.
  const StringTable& current() const { return table(ui_language()); }

 private:
  std::string module_;
  StringTable ja_, en_;
};

// The folder the string tables are installed in: the tool root's
// lib/strings/ unless set_string_table_folder named another.
std::string string_table_folder();
void set_string_table_folder(const std::string& folder);

// The framework's own texts (button captions, exchange messages) in the
// current user-interface language; the table "kzui" is loaded on first use.
QString framework_string(uint32_t id);
inline constexpr uint32_t kStrOk = 61440, kStrCancel = 61441, kStrApply = 61442, kStrClose = 61443,
                          kStrYes = 61444, kStrNo = 61445, kStrRetry = 61446, kStrAbort = 61447,
                          kStrIgnore = 61448, kStrParseInt = 61712, kStrParseIntRange = 61713,
                          kStrStringSize = 61715;

// The current table of this thread (null when none is set).
const StringTable* current_string_table();
// The text of id in the current table; empty when there is none.
QString load_string(uint32_t id);
// The first line of a text (the status prompt of "prompt\ntooltip").
QString first_line(const QString& text);

// The framework's resource chain: the string sources of the extension
// modules, asked in the order they joined after a frame's own table (a
// command's status-bar prompt of a module that has no prompt entry of its
// own comes from here). A module joins when it starts and leaves when it is
// unloaded; UI thread only.
using StringSource = QString (*)(uint32_t id);
class ResourceChainEntry {
 public:
  explicit ResourceChainEntry(StringSource source);
  ~ResourceChainEntry();
  ResourceChainEntry(const ResourceChainEntry&) = delete;
  ResourceChainEntry& operator=(const ResourceChainEntry&) = delete;

 private:
  StringSource source_;
};
// The first non-empty text of id along the chain; empty when none has it.
QString resource_chain_string(uint32_t id);

// Makes a table the current one of this thread for the guard's lifetime and
// restores the previous one when it ends (exceptions included).
class ResourceScope {
 public:
  explicit ResourceScope(const StringTable& table);
  explicit ResourceScope(const ModuleStrings& strings) : ResourceScope(strings.current()) {}
  ~ResourceScope();
  ResourceScope(const ResourceScope&) = delete;
  ResourceScope& operator=(const ResourceScope&) = delete;

 private:
  const StringTable* previous_;
};

}  // namespace kzui
