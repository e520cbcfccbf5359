// The C++ class model built from the "#xre" file tables, class records,
// member and usage references and the "#grf" function entries.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "kzanalyser/classes.h"
#include "kzanalyser/item_views.h"
#include "kzanalyser/namespaces.h"
#include "kzanalyser/paths.h"
#include "kzsys/drives.h"

namespace kzanalyser {

using items::fits;
using items::ItemList;
using items::rd16;
using items::rd32;
using items::rd8;
using items::text_at;

namespace {

// Both top-level walks in ScanDatabase stop at an item of this kind, even when more bytes follow
// it.
constexpr int32_t kEndOfItems = 0x10000000;

// The first sub-item's kind of an item (0 when it has none).
int16_t first_sub_kind(std::string_view item) { return fits(item, 12, 2) ? rd16(item, 12) : 0; }

// The byte after a text padded to a multiple of 4.
size_t padded_end(size_t start, size_t length) { return start + (length / 4) * 4 + 4; }

// A reference as it stands in the record: file_id means something only against the file table in
// force, so Locations must turn it into a name before EndPass retires that table.
struct Reference {
  int16_t kind;
  uint16_t file_id;
  int32_t line;
  int32_t function_id;
};

}  // namespace

// A member or usage record read from a reference sub-item.
struct ClassModel::MemberRecord {
  int16_t kind = 0;
  // Both are views into the sub-item being read, so a record must not outlive its file's data.
  // AddMember copies them into strings.
  std::string_view name, type_text;
  std::optional<std::string> demangled;
  std::vector<Reference> refs;
  // -1 means that the record carries no scope, and ScanDatabase then passes nothing to the
  // namespace model.
  int16_t scope = -1;
  uint16_t owner = 0;
  uint8_t access = 0, attributes = 0, special = 0;
};

const char* AccessText(uint8_t access) { return access == 0 ? "Public" : access == 1 ? "Private" : "Protected"; }

// Bit i selects names[i], so 0x05 gives "Virtual, Pure". Bit 7 has no name, and a value with no
// named bit set gives "Normal". ExportMemberFunctions relies on bit 5 (32) being "OverLoaded".
std::string MemberAttributeText(uint8_t bits) {
  static const char* names[] = {"Virtual", "Static", "Pure", "Const", "Inline", "OverLoaded", "OverRidden"};
  std::string s;
  for (int i = 0; i < 7; ++i)
    if (bits & (1u << i)) (s += s.empty() ? "" : ", ") += names[i];
  return s.empty() ? "Normal" : s;
}

const char* SpecialKindText(uint8_t kind) {
  static const char* names[] = {"",
                                "Constructor",
                                "Destructor",
                                "CopyConstructor",
                                "DefaultConstructor",
                                "VirtualDestructor",
                                "OperatorFunction",
                                "ConversionFunction"};
  return kind <= 7 ? names[kind] : "";
}

// Cuts after the first "::", then drops the last balanced parameter list and whatever follows it:
// "A::f(int) const" gives "f". A name without ')' keeps its text after the qualifier, and one
// whose parentheses don't balance gives an empty string.
std::string StripQualifierAndParameters(std::string_view name) {
  size_t q = name.find("::");
  if (q != std::string_view::npos) name = name.substr(q + 2);
  size_t close = name.rfind(')');
  if (close == std::string_view::npos) return std::string(name);
  int depth = 0;
  // Scanning back from the last ')' finds its own partner, not the first '(' in the name.
  // "operator()(int)" therefore gives "operator()", and nested lists as in "f(int (*)(char))"
  // still end at the outer '('. The first step sees the ')' itself, so depth is 1 before it is
  // tested.
  for (size_t i = close + 1; i-- > 0;) {
    if (name[i] == ')') ++depth;
    else if (name[i] == '(') --depth;
    if (depth == 0) return std::string(name.substr(0, i));
  }
  return {};
}

// Class nodes point at each other through bases and derived, so they have to go together. With the
// list empty, ids start again at 1000. The attached namespace model is not touched here; Rebuild
// clears it.
void ClassModel::Clear() {
  classes_.clear();
  functions_.clear();
  tables_.Clear();
  next_id_ = 0;
  last_build_ = 0;
}

void AnaFileTables::Add(std::string_view item) {
  Table t;
  ItemList subs(item, 8, true, true);
  std::string_view sub, text;
  int32_t kind;
  while (subs.next(sub, kind)) {
    if (kind != 16 && kind != 17) continue;
    // An entry whose text can't be read stays in the table with an empty name, so its id still
    // resolves.
    if (!text_at(sub, 12, text)) text = {};
    (kind == 16 ? t.primary : t.included).push_back({static_cast<uint32_t>(rd32(sub, 8)), std::string(text)});
  }
  tables_.push_back(std::move(t));
}

// Only the newest active table is consulted: an id missing there gives null even if an older table
// has it. Id 0 stands for the primary file. The result points into the table and is not a copy.
const AnaFileTables::Entry* AnaFileTables::Find(uint32_t id) const {
  for (auto t = tables_.rbegin(); t != tables_.rend(); ++t) {
    if (!t->active) continue;
    if (id == 0) return t->primary.empty() ? nullptr : &t->primary.back();
    for (auto e = t->included.rbegin(); e != t->included.rend(); ++e)
      if (e->id == id) return &*e;
    return nullptr;
  }
  return nullptr;
}

// The tables stay in the list but Find skips them, so ids from the next file can't resolve against
// the names of this one.
void AnaFileTables::EndPass() {
  for (Table& t : tables_) t.active = false;
}

// Class ids are tried first, over the whole list, and only then the 16-bit record keys. Ids start
// at 1000, so a smaller number can match only by key. A key can recur under different primary
// files, and then the first class in the list wins.
ClassNode* ClassModel::FindClassById(uint32_t number) const {
  for (auto& c : classes_)
    if (c->id == number) return c.get();
  for (auto& c : classes_)
    for (auto& k : c->keys)
      if (k.key == number) return c.get();
  return nullptr;
}

// A key identifies a class only together with its primary file. With any_pass false, classes made
// by an earlier file are left out even if this file has added a key to them; AddMember uses this
// so that a shared definition doesn't collect its members twice.
ClassNode* ClassModel::FindClassByKey(uint16_t key, std::string_view primary_file, bool any_pass) const {
  for (auto& c : classes_) {
    if (!any_pass && !c->created_in_pass) continue;
    for (auto& k : c->keys)
      if (k.key == key && k.primary_file == primary_file) return c.get();
  }
  return nullptr;
}

ClassNode* ClassModel::FindClassByName(std::string_view name, std::string_view primary_file) const {
  for (auto& c : classes_) {
    if (c->name != name) continue;
    for (auto& k : c->keys)
      if (k.primary_file == primary_file) return c.get();
  }
  return nullptr;
}

// Searches from the newest entry back, so a later entry with the same id and file hides an earlier
// one.
const std::string* ClassModel::FindFunctionName(int32_t function_id, std::string_view file) const {
  for (auto f = functions_.rbegin(); f != functions_.rend(); ++f)
    if (f->id == function_id && f->file == file) return &f->name;
  return nullptr;
}

// Equal name, file and line mean the same class. Equal names at different places make both sides
// ambiguous: the listed class and, through d, the new one get the file part in parentheses as a
// suffix. The suffixed text is only stored for now, because lookups during the scan compare the
// plain name.
ClassNode* ClassModel::FindSameClass(const std::string& name, const std::string& file, uint32_t line,
                                     std::optional<std::string>& d) {
  for (auto& c : classes_) {
    if (c->name != name) continue;
    if (c->definition_file == file && c->line == line) return c.get();
    if (!c->disambiguated) c->disambiguated = c->name + "(" + GetFilePart(c->definition_file) + ")";
    if (!d) d = name + "(" + GetFilePart(file) + ")";
  }
  return nullptr;
}

// Returns the id of the new or already known class, 0 when the record has no readable name, and -1
// when its file or the primary file can't be resolved. The caller aborts only on a negative
// result.
int ClassModel::AddClass(std::string_view sub, int16_t sub_kind) {
  std::string_view name, second;
  if (!text_at(sub, 20, name)) return 0;  // no name inside the record: nothing to add
  // The sum is taken in 64 bits so that a large length can't overflow, and a negative length shows
  // up as an offset below 20.
  const int64_t second_at = 20 + static_cast<int64_t>(rd32(sub, 8));
  if (second_at < 20 || !text_at(sub, static_cast<size_t>(second_at), second)) second = {};
  // The second text matters only for where it ends, since the key, flags and base count are read
  // relative to p. A text of 5 bytes at offset 40 ends at 48 and one of 8 bytes at 52: a multiple
  // of 4 still gets 4 bytes of padding.
  const size_t p = second.data() ? padded_end(static_cast<size_t>(second_at), second.size()) : sub.size();
  const AnaFileTables::Entry* f = FindFileEntry(static_cast<uint32_t>(rd32(sub, 12)));
  if (f == nullptr) return -1;
  const AnaFileTables::Entry* primary = FindFileEntry(0);
  if (primary == nullptr) return -1;
  const auto line = static_cast<uint32_t>(rd32(sub, 16));
  const auto key = static_cast<uint16_t>(rd16(sub, p));
  std::optional<std::string> d;
  const std::string cls_name(name);
  if (ClassNode* e = FindSameClass(cls_name, f->name, line, d)) {
    // A definition met again through another primary file only gains a key. Its bases and friends
    // were taken from the first record and are not read again.
    e->keys.push_back({key, primary->name});
    return static_cast<int>(e->id);
  }
  auto c = std::make_unique<ClassNode>();
  c->id = classes_.empty() ? 1000 : next_id_ + 1;
  next_id_ = c->id;
  c->keys.push_back({key, primary->name});
  c->name = cls_name;
  c->definition_file = f->name;
  c->line = line;
  c->non_abstract = rd8(sub, p + 5);
  c->hidden = rd8(sub, p + 6);
  c->disambiguated = std::move(d);
  // Stays set until ScanDatabase has finished this file's cross-reference record, which lets
  // AddMember attach members to this class.
  c->created_in_pass = 1;
  c->template_flag = sub_kind == 53 ? 1 : 0;
  // Base entries, then friend entries, as far as they lie inside the record.
  const int64_t bases = rd32(sub, p + 8);
  size_t at = p + 12;
  for (int64_t i = 0; i < bases && fits(sub, at, 4); ++i, at += 4) {
    const auto base_key = static_cast<uint16_t>(rd16(sub, at));
    if (base_key == 0) continue;
    // The base may come from an earlier file, hence any_pass. It must already be in the list, and
    // the new class isn't yet, so a class can't become its own base and bases precede the classes
    // derived from them.
    ClassNode* b = FindClassByKey(base_key, primary->name, true);
    if (b == nullptr) continue;  // a key that names no class: no link
    c->bases.push_back({b, rd8(sub, at + 2), rd8(sub, at + 3)});
    // The raw pointer stays valid after c is moved into classes_, because moving a unique_ptr
    // doesn't move the object it owns.
    b->derived.push_back(c.get());
  }
  // The base loop leaves at just behind the last base entry, where the friend count sits. A record
  // that ends there has no friends.
  const int64_t friends = fits(sub, at, 4) ? rd32(sub, at) : 0;
  at += 4;
  for (int64_t i = 0; i < friends && fits(sub, at, 12); ++i) {
    const int64_t l1 = rd32(sub, at + 4), l2 = rd32(sub, at + 8);
    // Each entry is 12 bytes plus its two texts, so lengths 5 and 3 take 20 bytes. With a bad
    // length the start of the next entry is unknown, so reading stops and the friends found so far
    // are kept.
    if (l1 < 0 || l2 < 0 || !fits(sub, at + 12, static_cast<size_t>(l1 + l2))) break;
    auto text = [&](size_t from, int64_t n) {
      std::string_view v = sub.substr(from, static_cast<size_t>(n));
      // Text ends at the first null byte. Without one, find returns npos and min keeps the full
      // length.
      return std::string(v.substr(0, std::min(v.size(), v.find('\0'))));
    };
    c->friends.push_back({rd8(sub, at), text(at + 12, l1), text(at + 12 + static_cast<size_t>(l1), l2)});
    at += static_cast<size_t>(12 + l1 + l2);
  }
  classes_.push_back(std::move(c));
  return static_cast<int>(classes_.back()->id);
}

// Resolves file ids to names and reverses the order, so the last reference in the record comes
// first. One id that doesn't resolve fails the whole call, and the callers then drop the record.
int ClassModel::Locations(const MemberRecord& m, std::vector<ClassSourceLoc>& out) const {
  out.clear();
  for (auto r = m.refs.rbegin(); r != m.refs.rend(); ++r) {
    const AnaFileTables::Entry* f = FindFileEntry(r->file_id);
    if (f == nullptr) return -1;
    out.push_back({r->kind, f->name, static_cast<uint32_t>(r->line), r->function_id});
  }
  return 0;
}

int ClassModel::AddMember(const MemberRecord& m) {
  const AnaFileTables::Entry* primary = FindFileEntry(0);
  if (primary == nullptr) return -1;
  ClassNode* c = FindClassByKey(m.owner, primary->name, false);
  // Not a failure: the class is unknown or was built from an earlier file, which already supplied
  // its members.
  if (c == nullptr) return 0;
  std::vector<ClassSourceLoc> locations;
  if (Locations(m, locations) != 0) return -1;
  if (m.kind == 69) {
    c->data_members.push_back({std::string(m.name), std::string(m.type_text), m.access, std::move(locations)});
  } else {
    MemberFunctionEntry f;
    if (m.demangled) {
      f.bare_name = StripQualifierAndParameters(*m.demangled);
      f.full_name = *m.demangled;
    } else {
      // full_name stays unset here, and ExportMemberFunctions then shows bare_name.
      f.bare_name = std::string(m.name);
    }
    f.access = m.access;
    f.attributes = m.attributes;
    f.special = m.special;
    f.locations = std::move(locations);
    c->member_functions.push_back(std::move(f));
  }
  return 0;
}

// Uses the class passed in or, failing that, looks up the owner key. Returns 1 when no class is
// found, which the caller tolerates, and -1 when a file can't be resolved. One call adds one group
// of locations.
int ClassModel::AddUsage(const MemberRecord& m, ClassNode* cls) {
  if (cls == nullptr) {
    const AnaFileTables::Entry* primary = FindFileEntry(0);
    if (primary == nullptr) return -1;
    cls = FindClassByKey(m.owner, primary->name, true);
    if (cls == nullptr) return 1;
  }
  std::vector<ClassSourceLoc> locations;
  if (Locations(m, locations) != 0) return -1;
  cls->usages.push_back(std::move(locations));
  return 0;
}

// The name is read from the cross-reference record at an offset held in the function entry, so
// both records must belong to the same file. An entry whose name can't be read is still stored,
// with an empty name. The file lookup needs tables that are still active.
int ClassModel::AddFunctionTableEntry(const AnaFileEntry& file, std::string_view sub) {
  items::XrefEntry x;
  const bool named = items::xref_entry_at(file.xref_record, rd32(sub, 12), x);
  const AnaFileTables::Entry* f = FindFileEntry(static_cast<uint32_t>(rd32(sub, 16)));
  if (f == nullptr) return -1;
  std::string name = !named ? std::string() : (x.flags7 & 0x10) ? DemangleNameTwoStep(x.name) : std::string(x.name);
  functions_.push_back({rd32(sub, 8), std::move(name), f->name});
  return 0;
}

// Items are handled in record order, and each depends on earlier ones: file tables resolve ids,
// class records create the nodes, and member records attach to them. The function entries come
// last. Returns -1 at the first failure, leaving what was added so far in place.
int ClassModel::ScanDatabase(const AnaFileEntry& file) {
  std::string_view item, sub;
  int32_t kind, sk;
  if (!file.xref_record.empty()) {
    ItemList top(file.xref_record, 8, false);
    while (top.next(item, kind) && kind != kEndOfItems) {
      if (kind == 1) {
        // Such an item is not added, so the previous file table stays in force.
        if (first_sub_kind(item) == 528) continue;
        tables_.Add(item);
        if (namespaces_ && namespaces_->AddNamespaceFileTable(item) != 0) return -1;
      } else if (kind == 49) {
        ItemList subs(item, 8, true, true);
        while (subs.next(sub, sk)) {
          if (sk == 52 || sk == 53) {
            if (AddClass(sub, static_cast<int16_t>(sk)) < 0) return -1;
          }
          // The namespace model gets these sub-items whatever their kind, including the class
          // records just handled above.
          if (namespaces_ && namespaces_->AddDeclaration(sub, static_cast<int16_t>(sk)) != 0) return -1;
        }
      } else if (kind == 50) {
        ItemList subs(item, 8, true, true);
        while (subs.next(sub, sk)) {
          MemberRecord m;
          items::XrefEntry x;
          if (!items::read_xref_entry(sub, x)) continue;
          m.kind = static_cast<int16_t>(sk);
          m.name = x.name;
          m.type_text = x.type;
          bool class_type = false;
          size_t word_from = 0;
          if (sk == 65 || sk == 66) {
            // Finds the space after the word "class". For "class Foo *" word_from is 5, and for
            // "const class Foo &" the match at 5 plus 6 gives 11; in both cases the class name
            // starts one further on.
            if (m.type_text.substr(0, 5) == "class") {
              class_type = true;
              word_from = m.type_text.find(' ');
            } else if (size_t at = m.type_text.find(" class "); at != std::string_view::npos) {
              class_type = true;
              word_from = at + 6;
            }
          }
          const bool member = sk == 69 || sk == 70 || sk == 71;
          const bool mangled = (x.flags7 & 0x10) != 0;
          if (!member && !class_type && namespaces_ == nullptr) continue;  // nothing to keep of it
          for (int32_t i = 0; i < x.ref_count; ++i) {
            const items::XrefEntry::Ref r = x.ref(i);
            m.refs.push_back({r.kind, r.file, r.line, r.function});
          }
          // The fields behind the reference list are located from x.tail, because the length of
          // that list varies. Where they lie depends on the kind: access is at 12 for kind 69 but
          // at 16 for kind 70.
          const size_t q = x.tail;
          m.scope = fits(sub, q + 4, 2) ? rd16(sub, q + 4) : -1;
          if (member) m.owner = static_cast<uint16_t>(rd16(sub, q + 8));
          if (sk == 69) m.access = rd8(sub, q + 12);
          if (sk == 70) {
            m.access = rd8(sub, q + 16);
            m.attributes = rd8(sub, q + 17);
            m.special = rd8(sub, q + 18);
            if (mangled) m.demangled = DemangleNameTwoStep(m.name);
          }
          if (member || class_type) {
            ClassNode* cls = nullptr;
            if (class_type) {
              // The npos test is needed because npos + 1 wraps to 0, which would take the whole
              // type text as the class name.
              std::string_view rest = word_from == std::string_view::npos ? std::string_view() : m.type_text.substr(word_from + 1);
              std::string_view word = rest.substr(0, std::min(rest.size(), rest.find(' ')));
              const AnaFileTables::Entry* primary = FindFileEntry(0);
              cls = primary ? FindClassByName(word, primary->name) : nullptr;
            }
            int r = 0;
            if (sk == 65 || sk == 66) r = AddUsage(m, cls);
            else if (sk == 69 || sk == 70) r = AddMember(m);
            else r = AddUsage(m, nullptr);
            // A usage whose class is unknown returns 1 and must not end the scan.
            if (r < 0) return -1;
          }
          if (namespaces_ && m.scope != -1) {
            // Reuses the demangled name already made for kind 70; kind 64 is demangled only here,
            // when a namespace model wants it.
            std::string name = mangled && (sk == 64 || sk == 70) ? (m.demangled ? *m.demangled : DemangleNameTwoStep(m.name))
                                                                  : std::string(m.name);
            std::vector<std::pair<uint32_t, uint32_t>> at;
            for (const Reference& r : m.refs) at.push_back({r.file_id, static_cast<uint32_t>(r.line)});
            if (namespaces_->AddNamespaceMember(m.scope, name, std::string(m.type_text), at) != 0) return -1;
          }
        }
      }
    }
  }
  // Must happen before the next file is read, or its members would also attach to classes built
  // from this one.
  for (auto& c : classes_) c->created_in_pass = 0;
  if (namespaces_) namespaces_->EndNamespacePass();
  if (!file.graph_record.empty()) {
    ItemList groups(file.graph_record, 8, false);
    while (groups.next(item, kind) && kind != kEndOfItems) {
      if (kind != 64) continue;
      ItemList subs(item, 8, true, true);
      while (subs.next(sub, sk))
        if (sk == 81 && AddFunctionTableEntry(file, sub) != 0) return -1;
    }
  }
  // Only now may the file tables be retired, since AddFunctionTableEntry above still resolves ids
  // through them.
  tables_.EndPass();
  if (namespaces_) namespaces_->EndFilePass();
  return 0;
}

// Adds to what the model already holds, so a fresh build needs Clear first. The first file that
// fails ends the loop, and levels and suffixed names are then not worked out, although the classes
// read so far remain.
int ClassModel::BuildClassModels(const std::vector<std::unique_ptr<AnaFileEntry>>& files) {
  last_build_ = 0;
  for (auto& f : files)
    if (ScanDatabase(*f) != 0) {
      last_build_ = -1;
      break;
    }
  if (last_build_ == 0) {
    for (auto& c : classes_) {
      int level = 0;  // a base comes earlier in the list: its level is final
      // One more than the deepest base: bases at levels 0 and 2 give 3, and a class without bases
      // stays at 0.
      for (const ClassBaseLink& b : c->bases) level = std::max(level, static_cast<int>(b.base->level) + 1);
      // The level is stored in one byte, so deeper chains are held at 255 instead of wrapping to
      // 0.
      c->level = static_cast<uint8_t>(std::min(level, 255));
      if (c->disambiguated) {
        // Renaming waits until the last file is read, because FindSameClass and FindClassByName
        // match on the plain name.
        c->name = std::move(*c->disambiguated);
        c->disambiguated.reset();
      }
    }
  }
  return last_build_;
}

std::vector<ClassSummaryRecord> ClassModel::ExportClasses() const {
  std::vector<ClassSummaryRecord> rows;
  for (auto& c : classes_) {
    ClassSummaryRecord r;
    r.id = c->id;
    r.level = c->level;
    r.hidden = c->hidden;
    r.non_abstract = c->non_abstract;
    for (const ClassBaseLink& b : c->bases) r.base_ids.push_back(b.base->id);
    for (const ClassNode* d : c->derived) r.derived_ids.push_back(d->id);
    r.template_flag = c->template_flag;
    r.line = c->line;
    rows.push_back(std::move(r));
  }
  return rows;
}

std::vector<FriendRow> ClassModel::ExportFriends(uint32_t id) const {
  std::vector<FriendRow> rows;
  if (const ClassNode* c = FindClassById(id))
    for (const ClassFriendEntry& f : c->friends) {
      // Kinds other than 1, 2 and 3 leave this unset, so the row is still exported but without a
      // kind.
      std::optional<std::string> kind;
      if (f.kind == 1) kind = "Class";
      else if (f.kind == 2 || f.kind == 3) kind = "Function";
      rows.push_back({f.name, kind, f.second});
    }
  return rows;
}

std::vector<BaseRow> ClassModel::ExportBases(uint32_t id) const {
  std::vector<BaseRow> rows;
  if (const ClassNode* c = FindClassById(id))
    for (const ClassBaseLink& b : c->bases)
      rows.push_back({b.base->name, AccessText(b.access), b.non_virtual ? "Non Virtual" : "Virtual",
                      b.base->definition_file, b.base->level});
  return rows;
}

ClassInfo ClassModel::GetClassInfo(uint32_t id) const {
  const ClassNode* c = FindClassById(id);
  if (c == nullptr) return {};
  return {c->definition_file, c->non_abstract ? "Non Abstract" : "Abstract"};
}

namespace {

// Picks the first location of kind 1, or null. Since Locations reversed the references, this is
// the last such one in the record.
const ClassSourceLoc* first_kind1(const std::vector<ClassSourceLoc>& locations) {
  for (const ClassSourceLoc& l : locations)
    if (l.kind == 1) return &l;
  return nullptr;
}

}  // namespace

std::vector<DataMemberRow> ClassModel::ExportDataMembers(uint32_t id) const {
  std::vector<DataMemberRow> rows;
  if (const ClassNode* c = FindClassById(id))
    for (const DataMemberEntry& d : c->data_members) {
      const ClassSourceLoc* l = first_kind1(d.locations);
      rows.push_back({d.name, d.type_text, AccessText(d.access), l ? std::optional<std::string>(l->file) : std::nullopt,
                      c->definition_file, l ? l->line : 0});
    }
  return rows;
}

std::vector<MemberFunctionRow> ClassModel::ExportMemberFunctions(uint32_t id) {
  std::vector<MemberFunctionRow> rows;
  ClassNode* c = FindClassById(id);
  if (c == nullptr) return rows;
  auto& fs = c->member_functions;
  // Overloads are marked on the first export only, which is why this method isn't const. The step
  // from 2 to 1 keeps later calls from repeating the pairwise comparison.
  if (c->overloads_pending == 2) {
    c->overloads_pending = 1;
    for (size_t i = 0; i < fs.size(); ++i)
      for (size_t j = i + 1; j < fs.size(); ++j)
        if (fs[j].bare_name == fs[i].bare_name) {
          fs[i].attributes |= 32;
          fs[j].attributes |= 32;
          // Marking just the next match is enough, as each match looks onward in its turn: with
          // equal names at 0, 3 and 5, the first round marks 0 and 3, and the round for 3 marks 5.
          break;
        }
  }
  for (const MemberFunctionEntry& f : fs) {
    const ClassSourceLoc* l = first_kind1(f.locations);
    rows.push_back({f.full_name ? *f.full_name : f.bare_name, AccessText(f.access), MemberAttributeText(f.attributes),
                    SpecialKindText(f.special), l ? std::optional<std::string>(l->file) : std::nullopt,
                    c->definition_file, l ? l->line : 0});
  }
  return rows;
}

namespace {

// Gives each file once, in the order of first use.
std::vector<std::string> usage_files(const ClassNode& c) {
  std::vector<std::string> files;
  for (auto& usage : c.usages)
    for (const ClassSourceLoc& l : usage)
      if (std::find(files.begin(), files.end(), l.file) == files.end()) files.push_back(l.file);
  return files;
}

}  // namespace

size_t ClassModel::GetUsageFileCount(uint32_t id) const {
  const ClassNode* c = FindClassById(id);
  return c ? usage_files(*c).size() : 0;
}

std::vector<UsageFileRow> ClassModel::ExportUsageFiles(uint32_t id) const {
  std::vector<UsageFileRow> rows;
  const ClassNode* c = FindClassById(id);
  if (c == nullptr) return rows;
  for (const std::string& file : usage_files(*c)) {
    // The row goes in before the file is examined, so a file that can't be opened still appears,
    // with zeros, as the last row. The list can therefore be shorter than GetUsageFileCount says.
    rows.push_back({file, 0, 0});
    const std::string native = kzsys::to_native(file);
    struct stat sb;
    // Only regular files are opened; opening a FIFO for reading could block until a writer
    // appears.
    if (native.empty() || ::stat(native.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) break;
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) break;
    unsigned char head[2] = {0, 0};
    const ssize_t got = ::read(fd, head, 2);
    ::close(fd);
    rows.back().magic = got == 2 && head[0] == 0x7F && head[1] == 0x0A ? 1 : 0;
    // Counts individual references, so several on the same line count separately.
    for (auto& usage : c->usages)
      for (const ClassSourceLoc& l : usage) rows.back().count += l.file == file;
  }
  return rows;
}

std::vector<UsageSiteRow> ClassModel::ExportUsagesInFile(std::string_view file, uint32_t id) const {
  std::vector<UsageSiteRow> rows;
  if (const ClassNode* c = FindClassById(id))
    for (auto& usage : c->usages)
      for (const ClassSourceLoc& l : usage)
        if (l.file == file) {
          // The function id is looked up under the file of the usage itself. Without a matching
          // function entry the row has an empty name but keeps its line.
          const std::string* fn = FindFunctionName(l.function_id, file);
          rows.push_back({fn ? *fn : std::string(), l.line});
        }
  return rows;
}

std::string ClassModel::CopyClassNameByKey(uint16_t key, std::string_view primary_file) const {
  const ClassNode* c = FindClassByKey(key, primary_file, true);
  return c ? c->name : std::string();
}

// The first key is the one the class was created with, as merging appends further keys behind it.
std::string ClassModel::DupPrimaryFileName(uint32_t id) const {
  const ClassNode* c = FindClassById(id);
  return c && !c->keys.empty() ? c->keys.front().primary_file : std::string();
}

// Both models are cleared before the scan because it only adds to them. The result isn't returned
// here, but the model keeps it in last_build_.
void ClassModelLoaderHooks::Rebuild(const std::vector<std::unique_ptr<AnaFileEntry>>& files) {
  model_.Clear();
  if (model_.namespace_model()) model_.namespace_model()->Clear();
  model_.BuildClassModels(files);
}

std::string ClassModelLoaderHooks::ClassName(int16_t class_id, std::string_view main_file) {
  // Keys are stored as unsigned 16-bit values, so a negative id has to be converted to match: -1
  // looks for 65535.
  return model_.CopyClassNameByKey(static_cast<uint16_t>(class_id), main_file);
}

}  // namespace kzanalyser
