// The records of an analysis database (.q) that the front end writes and
// the analyser's views read: the framing, top-level items, sub-items,
// padded texts, the "#mac" file list and macro entries, the "#xre" file
// table, declarations, class and namespace records and name entries, and
// the "#grf" file table and function groups (a name entry is found from
// "#grf" by its byte offset from the "#xre" record's head).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kzanarec {

inline void put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
inline void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
// A zero-terminated text padded with zeros to a multiple of 4.
inline std::string padded(const std::string& text) {
  std::string s = text;
  s += '\0';
  while (s.size() % 4) s += '\0';
  return s;
}
// {int32 length, int16 kind, int16 field, body}.
inline std::string sub_item(uint16_t kind, const std::string& body, uint16_t field = 0) {
  std::string s;
  put32(s, static_cast<uint32_t>(8 + body.size()));
  put16(s, kind);
  put16(s, field);
  return s + body;
}
// {int32 length, int32 kind, contents}.
inline std::string item(uint32_t kind, const std::string& contents) {
  std::string s;
  put32(s, static_cast<uint32_t>(8 + contents.size()));
  put32(s, kind);
  return s + contents;
}
inline std::string record(const char* tag, const std::string& payload) {
  std::string s;
  put32(s, static_cast<uint32_t>(8 + payload.size()));
  return s + tag + payload;
}
inline std::string int32s(std::initializer_list<int32_t> values) {
  std::string s;
  for (int32_t v : values) put32(s, static_cast<uint32_t>(v));
  return s;
}

// Kinds of the name entries ("#xre" kind 50) and declarations (kind 49).
enum EntryKind : int16_t {
  kFunction = 64, kParameter = 65, kVariable = 66, kStructMember = 67, kEnumerator = 68,
  kDataMember = 69, kMemberFunction = 70,
};
enum DeclKind : uint16_t { kStructTag = 48, kUnionTag = 49, kEnumTag = 50, kTypedef = 51, kClass = 52,
                           kClassTemplate = 53, kNamespace = 54 };
// Byte 6 of a name entry.
constexpr uint8_t kExtern = 1, kStatic = 2;
// Byte 7 of a name entry.
constexpr uint8_t kDefinition = 1, kPrototype = 2, kImplicit = 4, kCLinkage = 8, kMangled = 0x10;
// Kinds of a name entry's references.
constexpr int16_t kRefDeclaration = 1, kRefDefinition = 2, kRefUse = 3;

// The counters of a function entry ("#grf" kind 81), by their byte offsets.
struct FunctionCounters {
  uint16_t statements = 0;    // 32
  uint16_t declarations = 0;  // 34
  uint16_t expressions = 0;   // 36
  uint16_t assignments = 0;   // 38
  uint16_t ifs = 0;           // 40
  uint16_t switches = 0;      // 42
  uint16_t cases = 0;         // 44
  uint16_t loops = 0;         // 46
  uint16_t jumps = 0;         // 48
  uint16_t calls = 0;         // 50
  uint16_t returns = 0;       // 52
  uint16_t labels = 0;        // 54
  uint16_t depth = 0;         // 56
};

// A whole database, section by section.
class DatabaseWriter {
 public:
  explicit DatabaseWriter(bool cpp = false) : cpp_(cpp) {}

  // The database's own source (the "#mac" file list's kind-16 entry).
  DatabaseWriter& source(const std::string& name) {
    source_ = name;
    return *this;
  }
  // An included file of the "#mac" file list.
  DatabaseWriter& mac_file(int32_t id, const std::string& name) {
    mac_files_ += sub_item(17, int32s({id}) + padded(name));
    return *this;
  }
  // A macro entry of "#mac" (kind 32 a definition, 33 a use; flags bit 0
  // predefined, bit 1 not listed).
  DatabaseWriter& macro(uint16_t kind, uint8_t flags, const std::string& name, int32_t file_id, int32_t line,
                        const std::string& value = "") {
    std::string body;
    body += static_cast<char>(flags);
    body += '\0';
    put32(body, static_cast<uint32_t>(name.size()));
    put32(body, static_cast<uint32_t>(file_id));
    put32(body, static_cast<uint32_t>(line));
    body += name + value;
    while ((6 + body.size()) % 4) body += '\0';
    std::string e;
    put32(e, static_cast<uint32_t>(6 + body.size()));
    put16(e, kind);
    macros_ += e + body;
    return *this;
  }
  // An entry of the "#grf" file table.
  DatabaseWriter& file(int32_t id, const std::string& name, uint16_t kind = 0) {
    files_.push_back(sub_item(kind, int32s({id}) + padded(name)));
    return *this;
  }
  struct Entry {
    std::string name;
    std::string type;      // the type text; a function's parameters follow its "("
    int16_t kind = 0;      // 70 member function, 66 global variable
    uint8_t flags6 = 0;    // 1 extern, 2 file-local
    uint8_t flags7 = 0;    // 1 definition, 2 prototype, 4 implicit, 0x08 C linkage, 0x10 mangled
    int16_t class_id = 0;  // kinds 69 to 71
    uint8_t attributes = 0;
    // References, 12 bytes each.
    struct Ref {
      int16_t kind;
      int32_t function_key;  // 0 outside functions
      uint16_t file_id = 0;
      int32_t line = 0;
    };
    std::vector<Ref> refs = {};
    std::string tail = {};  // bytes after the references of other kinds
    int16_t scope = -1;     // kinds 69 to 71: the namespace key
    uint8_t access = 0;     // kinds 69 and 70
    uint8_t special = 0;    // kind 70
  };
  // The tail of a name entry of kinds 64 to 68: the scope key at its byte 4.
  static std::string scope_tail(int16_t scope) {
    std::string t(8, '\0');
    t[4] = static_cast<char>(scope & 0xFF);
    t[5] = static_cast<char>((scope >> 8) & 0xFF);
    return t;
  }
  // An entry of the "#xre" file table (16 primary source, 17 included).
  DatabaseWriter& xref_file(uint16_t kind, int32_t id, const std::string& name) {
    before_entries();
    xfiles_ += sub_item(kind, int32s({id}) + padded(name));
    return *this;
  }
  // The "#xre" file table begins with the end sub-item (kind 528).
  DatabaseWriter& xref_files_ended() {
    before_entries();
    xfiles_ = sub_item(528, "") + xfiles_;
    return *this;
  }
  // A declaration sub-item (kind 49 item): the record's fields, then tail
  // from the padded end of the second text on.
  DatabaseWriter& declaration(uint16_t sub_kind, int16_t scope, const std::string& name, const std::string& second,
                              int32_t file_id, int32_t line, const std::string& tail) {
    before_entries();
    std::string n = padded(name);
    decls_ += sub_item(sub_kind, int32s({static_cast<int32_t>(n.size()), file_id, line}) + n + padded(second) + tail,
                       static_cast<uint16_t>(scope));
    return *this;
  }
  struct Base {
    int16_t key;
    uint8_t access = 0, non_virtual = 1;
  };
  struct Friend {
    uint8_t kind;
    std::string text1, text2;
  };
  // The fields of a class record after its texts: key, abstract and hidden
  // flags, bases, friends.
  static std::string class_tail(int16_t key, const std::vector<Base>& bases, const std::vector<Friend>& friends,
                                uint8_t non_abstract = 1, uint8_t hidden = 0) {
    std::string t;
    put16(t, static_cast<uint16_t>(key));
    t += std::string(3, '\0');
    t += static_cast<char>(non_abstract);
    t += static_cast<char>(hidden);
    t += '\0';
    put32(t, static_cast<uint32_t>(bases.size()));
    for (const Base& b : bases) {
      put16(t, static_cast<uint16_t>(b.key));
      t += static_cast<char>(b.access);
      t += static_cast<char>(b.non_virtual);
    }
    put32(t, static_cast<uint32_t>(friends.size()));
    for (const Friend& f : friends) {
      t += static_cast<char>(f.kind);
      t += std::string(3, '\0');
      put32(t, static_cast<uint32_t>(f.text1.size() + 1));
      put32(t, static_cast<uint32_t>(f.text2.size() + 1));
      t += f.text1 + '\0' + f.text2 + '\0';
    }
    return t;
  }
  // A class record (sub-kind 52, 53 for a template).
  DatabaseWriter& class_record(int16_t key, const std::string& name, int32_t file_id, int32_t line,
                               const std::vector<Base>& bases = {}, const std::vector<Friend>& friends = {},
                               uint8_t non_abstract = 1, uint8_t hidden = 0, bool is_template = false,
                               int16_t scope = -1) {
    return declaration(is_template ? 53 : 52, scope, name, "", file_id, line,
                       class_tail(key, bases, friends, non_abstract, hidden));
  }
  // A namespace record (sub-kind 54) of the key, standing for another one
  // and inside another one (0 none).
  DatabaseWriter& namespace_record(int16_t key, const std::string& name, int32_t file_id, int32_t line,
                                   int16_t stands_for = 0, int16_t enclosing = 0) {
    std::string t(4, '\0');
    put16(t, static_cast<uint16_t>(stands_for));
    put16(t, static_cast<uint16_t>(enclosing));
    return declaration(54, key, name, "", file_id, line, t);
  }
  // A name entry of "#xre"; answers its offset from the record's head.
  int32_t entry(const Entry& e) {
    std::string body;
    std::string name = padded(e.name), type = padded(e.type);
    body += static_cast<char>(e.flags6);
    body += static_cast<char>(e.flags7);
    put32(body, static_cast<uint32_t>(name.size()));
    put32(body, static_cast<uint32_t>(type.size()));
    body += name + type;
    put32(body, static_cast<uint32_t>(e.refs.size()));
    for (const Entry::Ref& r : e.refs) {
      put16(body, static_cast<uint16_t>(r.kind));
      put16(body, r.file_id);
      put32(body, static_cast<uint32_t>(r.line));
      put32(body, static_cast<uint32_t>(r.function_key));
    }
    if (e.kind >= 69 && e.kind <= 71) {
      std::string q(20, '\0');
      q[4] = static_cast<char>(e.scope & 0xFF);
      q[5] = static_cast<char>((e.scope >> 8) & 0xFF);
      q[8] = static_cast<char>(e.class_id & 0xFF);
      q[9] = static_cast<char>((e.class_id >> 8) & 0xFF);
      if (e.kind == 69) q[12] = static_cast<char>(e.access);
      if (e.kind == 70) {
        q[16] = static_cast<char>(e.access);
        q[17] = static_cast<char>(e.attributes);
        q[18] = static_cast<char>(e.special);
      }
      body += q;
    } else {
      body += e.tail;
    }
    std::string s;
    put32(s, static_cast<uint32_t>(6 + body.size()));
    put16(s, static_cast<uint16_t>(e.kind));
    s += body;
    if (!entries_made_) prefix_ = prefix();
    int32_t offset = static_cast<int32_t>(8 + prefix_.size() + 8 + entries_.size());
    entries_ += s;
    entries_made_ = true;
    return offset;
  }
  int32_t function_entry(const std::string& name, const std::string& type = "int ()") {
    return entry({name, type});
  }
  // The function entry sub-item (kind 81).
  static std::string function_sub(int32_t key, int32_t entry_offset, int32_t file_id, int32_t line, int32_t frame,
                                  int32_t size, const FunctionCounters& c = {}) {
    std::string s = int32s({key, entry_offset, file_id, line, frame, size});
    for (uint16_t v : {c.statements, c.declarations, c.expressions, c.assignments, c.ifs, c.switches, c.cases,
                       c.loops, c.jumps, c.calls, c.returns, c.labels, c.depth})
      put16(s, v);
    s += std::string(2, '\0');
    return sub_item(81, s);
  }
  // The parameter sub-item (kind 84) of a function: its name entry and the
  // name entries of its parameters.
  static std::string params_sub(int32_t entry_offset, const std::vector<int32_t>& params) {
    std::string s = int32s({entry_offset, static_cast<int32_t>(params.size())});
    for (int32_t p : params) put32(s, static_cast<uint32_t>(p));
    return sub_item(84, s);
  }
  static std::string call_sub(int32_t entry_offset) { return sub_item(86, int32s({entry_offset})); }
  // A function group: its kind-81 entry and one kind-86 sub-item per call.
  DatabaseWriter& function(int32_t key, int32_t entry_offset, int32_t file_id, const std::vector<int32_t>& calls,
                           int32_t line = 1, int32_t size = 16) {
    std::string subs = function_sub(key, entry_offset, file_id, line, 0, size);
    for (int32_t c : calls) subs += call_sub(c);
    groups_.push_back(item(64, subs + int32s({0})));
    return *this;
  }
  // A group with any sub-items (none, or several entries).
  DatabaseWriter& group(const std::string& subs) {
    groups_.push_back(item(64, subs + int32s({0})));
    return *this;
  }
  DatabaseWriter& kind65() {
    groups_.push_back(item(65, ""));
    return *this;
  }
  static std::string entry_sub(int32_t key, int32_t offset, int32_t file_id) {
    return function_sub(key, offset, file_id, 1, 0, 16);
  }
  // A diagnostic of "#msg": {file id, line, severity (0 I, 1 W, 2 E, 3 F), text}.
  DatabaseWriter& message(int32_t file_id, int32_t line, int32_t severity, const std::string& text) {
    messages_ += item(1, int32s({file_id, line, severity}) + padded(text));
    return *this;
  }

  std::string mac() const {
    std::string subs = sub_item(16, int32s({0}) + padded(source_)) + mac_files_;
    // The macro entries begin 16 bytes after the file list's zero length.
    std::string macros = macros_.empty() ? std::string() : item(2, int32s({0}) + macros_ + int32s({0}));
    return item(1, subs + int32s({0})) + macros + int32s({0});
  }
  std::string xre() const {
    return (entries_made_ ? prefix_ : prefix()) + item(50, entries_ + int32s({0})) + int32s({0});
  }
  std::string grf() const {
    std::string table;
    for (const std::string& f : files_) table += f;
    std::string s = item(1, table + int32s({0}));
    for (const std::string& g : groups_) s += g;
    return s + int32s({0});
  }
  std::string msg() const { return messages_ + int32s({0}); }
  // The four section records, whole.
  std::string sections() const {
    return record("#mac", mac()) + record("#xre", xre()) + record("#grf", grf()) + record("#msg", msg());
  }
  // The whole database; its sections may be replaced for damage cases.
  std::string build() const { return assemble(mac(), xre(), grf()); }
  std::string assemble(const std::string& mac, const std::string& xre, const std::string& grf) const {
    return record(cpp_ ? "#Cpp" : "#C  ", "") + record("#mac", mac) + record("#xre", xre) + record("#grf", grf) +
           record("#msg", "") + int32s({0}) + "####";
  }

 private:
  // The "#xre" items before the references: the file table and the
  // declarations (fixed once an entry is made, its offset depends on them).
  std::string prefix() const {
    std::string s;
    if (!xfiles_.empty()) s += item(1, xfiles_ + int32s({0}));
    if (!decls_.empty()) s += item(49, decls_ + int32s({0}));
    return s;
  }
  void before_entries() const {
    if (entries_made_) throw std::logic_error("DatabaseWriter: the file table and declarations come before the entries");
  }
  bool cpp_;
  bool entries_made_ = false;
  std::string xfiles_, decls_, mac_files_, macros_, messages_, prefix_;
  std::string source_ = "a.c";
  std::vector<std::string> files_;
  std::string entries_;
  std::vector<std::string> groups_;
};

}  // namespace kzanarec
