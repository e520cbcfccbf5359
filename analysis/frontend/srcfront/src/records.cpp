// The records of a parse: one walk over the translation unit collects the
// files, macros, declarations, names with their references and the defined
// functions with their calls and counters; the records are written after
// it, so that every name entry holds all its references.
#include <algorithm>
#include <deque>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "front_internal.h"
#include "kzanarec/records.h"

namespace kzfront {

namespace {

using kzanarec::DatabaseWriter;

struct Place {
  CXFile file = nullptr;
  unsigned line = 0;
  int32_t id = -1;  // the file's id; -1 a system file
};

struct Name {
  int16_t kind = 0;
  std::string name, type;
  uint8_t f6 = 0, f7 = 0;
  int16_t scope = -1;
  int16_t class_key = 0;
  uint8_t access = 0, attributes = 0, special = 0;
  std::vector<DatabaseWriter::Entry::Ref> refs;
  int32_t offset = 0;
};

struct Function {
  int32_t key = 0;
  size_t name = 0;
  int32_t file = 0, line = 0;
  int32_t frame = 0;
  kzanarec::FunctionCounters counters;
  std::vector<size_t> params, calls;
};

struct Decl {
  uint16_t kind;
  int16_t scope;
  std::string name, second;
  int32_t file, line;
  std::string tail;  // a class or namespace record's fields
  int16_t stands = 0;  // a namespace alias: the key of the namespace it names
};

uint8_t AccessOf(CXCursor c) {
  switch (clang_getCXXAccessSpecifier(c)) {
    case CX_CXXPrivate: return 1;
    case CX_CXXProtected: return 2;
    default: return 0;
  }
}

bool IsFunctionKind(CXCursorKind k) {
  return k == CXCursor_FunctionDecl || k == CXCursor_CXXMethod || k == CXCursor_Constructor ||
         k == CXCursor_Destructor || k == CXCursor_ConversionFunction || k == CXCursor_FunctionTemplate;
}
bool IsClassKind(CXCursorKind k) {
  return k == CXCursor_ClassDecl || k == CXCursor_StructDecl || k == CXCursor_ClassTemplate ||
         k == CXCursor_UnionDecl;
}

bool SamePlace(CXCursor a, CXCursor b) {
  CXFile fa, fb;
  unsigned la, ca, lb, cb;
  clang_getSpellingLocation(clang_getCursorLocation(a), &fa, &la, &ca, nullptr);
  clang_getSpellingLocation(clang_getCursorLocation(b), &fb, &lb, &cb, nullptr);
  return fa && fb && clang_File_isEqual(fa, fb) && la == lb && ca == cb;
}

// What a declaration of a template's instance stands for: the template's
// own function (a function template, a member of a class template) or
// class (an instance the compiler made, not a specialisation written in
// the source), so that calls and members meet the definition written.
CXCursor Pattern(CXCursor decl) {
  for (int i = 0; i < 8; ++i) {
    CXCursor t = clang_getSpecializedCursorTemplate(decl);
    if (clang_Cursor_isNull(t)) break;
    if (!IsFunctionKind(clang_getCursorKind(decl)) && !SamePlace(t, decl)) break;  // written specialisation
    decl = t;
  }
  return decl;
}

// The closure class of a lambda and its members: a lambda's body belongs
// to the function around it.
bool IsClosure(CXCursor cls) {
  return IsClassKind(clang_getCursorKind(cls)) && Take(clang_getCursorSpelling(cls)).empty() &&
         Take(clang_getTypeSpelling(clang_getCursorType(cls))).rfind("(lambda", 0) == 0;
}
bool IsClosureMember(CXCursor decl) { return IsClosure(clang_getCursorSemanticParent(decl)); }

// A member the compiler declared (a default or copy constructor, a
// destructor, an assignment nobody wrote): it lies exactly where its
// class's name is (also inside a macro's expansion), and it is no part of
// the source.
bool IsImplicitMember(CXCursor decl) {
  const CXCursorKind k = clang_getCursorKind(decl);
  if (k != CXCursor_Constructor && k != CXCursor_Destructor && k != CXCursor_CXXMethod) return false;
  return clang_equalLocations(clang_getCursorLocation(decl), clang_getCursorLocation(clang_getCursorSemanticParent(decl))) != 0;
}

// Whether the words of a range hold the word w; with macros, whether a
// word before the body (or the end) of a declaration is w or a macro whose
// value holds it. A destructor's type says "noexcept" also when nobody
// wrote it.
bool HoldsToken(CXTranslationUnit tu, CXSourceRange range, const char* w, bool declaration) {
  CXToken* tokens = nullptr;
  unsigned count = 0;
  clang_tokenize(tu, range, &tokens, &count);
  bool found = false;
  std::string before;
  for (unsigned i = 0; i < count && !found; ++i) {
    const std::string t = Take(clang_getTokenSpelling(tu, tokens[i]));
    if (declaration && (t == "{" || t == ";" || t == ":" || (t == "=" && before != "operator"))) break;
    found = t == w;
    if (!found && declaration && clang_getTokenKind(tokens[i]) == CXToken_Identifier) {
      const CXCursor at = clang_getCursor(tu, clang_getTokenLocation(tu, tokens[i]));
      if (clang_getCursorKind(at) == CXCursor_MacroExpansion) {
        const CXCursor def = clang_getCursorReferenced(at);
        found = !clang_Cursor_isNull(def) && HoldsToken(tu, clang_getCursorExtent(def), w, false);
      }
    }
    before = t;
  }
  if (tokens) clang_disposeTokens(tu, tokens, count);
  return found;
}
bool WrittenWord(CXTranslationUnit tu, CXCursor decl, const char* w) {
  return HoldsToken(tu, clang_getCursorExtent(decl), w, true);
}

// A function template has no type of its own: its text as a function's,
// "T (T)", from its result and its parameters.
std::string TemplateType(CXCursor t) {
  struct Parts {
    std::string params;
  } parts;
  clang_visitChildren(
      t,
      [](CXCursor x, CXCursor, CXClientData d) {
        if (clang_getCursorKind(x) != CXCursor_ParmDecl) return CXChildVisit_Continue;
        std::string& p = static_cast<Parts*>(d)->params;
        p += (p.empty() ? "" : ", ") + Take(clang_getTypeSpelling(clang_getCursorType(x)));
        return CXChildVisit_Continue;
      },
      &parts);
  std::string result = Take(clang_getTypeSpelling(clang_getCursorResultType(t)));
  std::string text = (result.empty() ? std::string() : result + " ") + "(" + parts.params + ")";
  if (clang_CXXMethod_isConst(t)) text += " const";
  return text;
}

class Walker {
 public:
  Walker(CXTranslationUnit tu, const FileTable& files, const FrontOptions& o) : tu_(tu), files_(files), o_(o) {}

  void Run() {
    clang_visitChildren(clang_getTranslationUnitCursor(tu_), &Walker::Top, this);
  }
  std::string Write(const std::vector<Diagnostic>& diagnostics);

 private:
  static CXChildVisitResult Top(CXCursor c, CXCursor, CXClientData data) {
    static_cast<Walker*>(data)->Visit(c);
    return CXChildVisit_Continue;
  }
  static CXChildVisitResult Child(CXCursor c, CXCursor, CXClientData data) {
    static_cast<Walker*>(data)->Visit(c);
    return CXChildVisit_Continue;
  }
  void Children(CXCursor c) { clang_visitChildren(c, &Walker::Child, this); }

  Place PlaceOf(CXCursor c) const {
    Place p;
    clang_getExpansionLocation(clang_getCursorLocation(c), &p.file, &p.line, nullptr, nullptr);
    p.id = files_.id(p.file);
    return p;
  }
  int32_t FunctionKey() const { return function_ ? function_->key : 0; }

  void Visit(CXCursor c);
  void VisitMacro(CXCursor c, const Place& p);
  void VisitFunction(CXCursor c, const Place& p);
  void VisitBody(CXCursor c);
  void VisitClass(CXCursor c, const Place& p);
  void VisitNamespace(CXCursor c, const Place& p);
  void VisitNamespaceAlias(CXCursor c, const Place& p);
  // The function a call names when the name depends on a template's
  // arguments: its one candidate, or the one whose parameters match the
  // call's arguments in number; null when that leaves none or several.
  CXCursor DependentCallee(CXCursor call) const;
  size_t NameOf(CXCursor decl);
  // The key of a class's record; a class of a system file has one only as
  // a base of the source's classes.
  int16_t ClassKey(CXCursor decl, bool base = false);
  int16_t NamespaceKey(CXCursor decl);
  int16_t ScopeOf(CXCursor decl);
  void Reference(size_t name, int16_t kind, const Place& p) {
    if (p.id < 0) return;
    names_[name].refs.push_back({kind, FunctionKey(), static_cast<uint16_t>(p.id), static_cast<int32_t>(p.line)});
  }
  std::string SourceText(CXSourceRange r) const;
  bool IsAssignment(CXCursor binary) const;

  CXTranslationUnit tu_;
  const FileTable& files_;
  const FrontOptions& o_;
  std::vector<Name> names_;
  std::unordered_map<std::string, size_t> name_by_usr_;
  std::deque<Function> functions_;  // stable places: a local class's functions come inside
  Function* function_ = nullptr;
  int depth_ = 0;
  bool in_lambda_ = false;  // inside a lambda of function_
  std::vector<Decl> decls_;
  std::unordered_map<std::string, int16_t> class_keys_, namespace_keys_;
  std::unordered_set<std::string> visiting_;  // the classes whose bases are being read
  int16_t next_class_ = 1, next_namespace_ = 1;
  std::vector<int16_t> namespaces_;  // the enclosing namespaces' keys
  struct Macro {
    uint16_t kind;
    uint8_t flags;
    std::string name, value;
    int32_t file, line;
  };
  std::vector<Macro> macros_;
  std::unordered_set<std::string> system_macros_;
  std::unordered_set<unsigned> writes_;  // hashes of the left sides of assignments
};

std::string Walker::SourceText(CXSourceRange r) const {
  CXFile f1, f2;
  unsigned b, e;
  clang_getSpellingLocation(clang_getRangeStart(r), &f1, nullptr, nullptr, &b);
  clang_getSpellingLocation(clang_getRangeEnd(r), &f2, nullptr, nullptr, &e);
  if (!f1 || !f2 || !clang_File_isEqual(f1, f2) || e < b) return {};
  size_t size = 0;
  const char* text = clang_getFileContents(tu_, f1, &size);
  if (!text || e > size) return {};
  return std::string(text + b, e - b);
}

bool Walker::IsAssignment(CXCursor binary) const {
  // The operator is the first punctuation between the two operands.
  struct Operands {
    CXCursor c[2];
    int n = 0;
  } ops;
  clang_visitChildren(
      binary,
      [](CXCursor c, CXCursor, CXClientData d) {
        auto* o = static_cast<Operands*>(d);
        if (o->n < 2) o->c[o->n++] = c;
        return o->n < 2 ? CXChildVisit_Continue : CXChildVisit_Break;
      },
      &ops);
  if (ops.n < 2) return false;
  CXSourceRange between =
      clang_getRange(clang_getRangeEnd(clang_getCursorExtent(ops.c[0])), clang_getRangeStart(clang_getCursorExtent(ops.c[1])));
  CXToken* tokens = nullptr;
  unsigned count = 0;
  clang_tokenize(tu_, between, &tokens, &count);
  bool assign = false;
  for (unsigned i = 0; i < count; ++i) {
    if (clang_getTokenKind(tokens[i]) != CXToken_Punctuation) continue;
    assign = Take(clang_getTokenSpelling(tu_, tokens[i])) == "=";
    break;
  }
  if (tokens) clang_disposeTokens(tu_, tokens, count);
  if (assign) {
    // The variable written: the left side, through implicit casts.
    CXCursor lhs = ops.c[0];
    while (clang_getCursorKind(lhs) == CXCursor_UnexposedExpr || clang_getCursorKind(lhs) == CXCursor_ParenExpr) {
      CXCursor inner = clang_getNullCursor();
      clang_visitChildren(
          lhs,
          [](CXCursor c, CXCursor, CXClientData d) {
            *static_cast<CXCursor*>(d) = c;
            return CXChildVisit_Break;
          },
          &inner);
      if (clang_Cursor_isNull(inner)) break;
      lhs = inner;
    }
    const_cast<Walker*>(this)->writes_.insert(clang_hashCursor(lhs));
  }
  return assign;
}

int16_t Walker::NamespaceKey(CXCursor decl) {
  const std::string usr = Take(clang_getCursorUSR(decl));
  auto it = namespace_keys_.find(usr);
  if (it != namespace_keys_.end()) return it->second;
  const int16_t key = next_namespace_++;
  namespace_keys_.emplace(usr, key);
  return key;
}

int16_t Walker::ScopeOf(CXCursor decl) {
  CXCursor p = clang_getCursorSemanticParent(decl);
  while (!clang_Cursor_isNull(p) && clang_getCursorKind(p) != CXCursor_TranslationUnit) {
    if (clang_getCursorKind(p) == CXCursor_Namespace) return NamespaceKey(p);
    p = clang_getCursorSemanticParent(p);
  }
  return -1;
}

int16_t Walker::ClassKey(CXCursor decl, bool base) {
  decl = Pattern(decl);
  CXCursor def = clang_getCursorDefinition(decl);
  if (!clang_Cursor_isNull(def)) decl = def;
  if (IsClosure(decl)) return 0;
  const std::string usr = Take(clang_getCursorUSR(decl));
  auto it = class_keys_.find(usr);
  if (it != class_keys_.end()) return it->second;
  if (!base && PlaceOf(decl).id < 0) return 0;
  // A class met first as a base (a system class): its record now.
  VisitClass(decl, PlaceOf(decl));
  it = class_keys_.find(usr);
  return it == class_keys_.end() ? 0 : it->second;
}

size_t Walker::NameOf(CXCursor decl) {
  if (IsFunctionKind(clang_getCursorKind(decl))) decl = Pattern(decl);
  CXCursor canonical = clang_getCanonicalCursor(decl);
  if (IsImplicitMember(canonical)) return SIZE_MAX;
  std::string usr = Take(clang_getCursorUSR(canonical));
  if (usr.empty()) usr = "#" + std::to_string(clang_hashCursor(canonical));
  auto it = name_by_usr_.find(usr);
  if (it != name_by_usr_.end()) return it->second;
  const CXCursorKind k = clang_getCursorKind(canonical);
  Name n;
  n.name = Take(clang_getCursorSpelling(canonical));
  n.type = Take(clang_getTypeSpelling(clang_getCursorType(canonical)));
  if (k == CXCursor_FunctionTemplate) n.type = TemplateType(canonical);
  // A destructor, and a special member declared "= default", is noexcept
  // by the language: its text says so only where the source does.
  static const char kNoexcept[] = " noexcept";
  const bool special = k == CXCursor_Destructor || k == CXCursor_Constructor ||
                       (k == CXCursor_CXXMethod && n.name == "operator=");
  if (special && n.type.size() > sizeof kNoexcept - 1 &&
      n.type.compare(n.type.size() - (sizeof kNoexcept - 1), std::string::npos, kNoexcept) == 0 &&
      !WrittenWord(tu_, canonical, "noexcept"))
    n.type.erase(n.type.size() - (sizeof kNoexcept - 1));
  // A class template's destructor is spelt with the template's parameters
  // ("~Box<T>"); its name is its class's.
  if (k == CXCursor_Destructor) n.name = "~" + Take(clang_getCursorSpelling(clang_getCursorSemanticParent(canonical)));
  // The reader takes a function's parameter text from the first "(" at or
  // after the type text's fifth byte: a short result ("T (T)", "A (int)")
  // is padded, so that overloads keep their parameters in their names.
  if (IsFunctionKind(k))
    if (const size_t open = n.type.find('('); open != std::string::npos && open < 4) n.type.insert(open, 4 - open, ' ');
  n.scope = ScopeOf(canonical);
  const CXCursor parent = clang_getCursorSemanticParent(canonical);
  // A union's members are plain members: a union has no class record.
  const CXCursorKind parent_kind = clang_getCursorKind(parent);
  const bool in_class = IsClassKind(parent_kind) && parent_kind != CXCursor_UnionDecl;
  if (IsFunctionKind(k)) {
    n.kind = in_class && o_.cpp ? kzanarec::kMemberFunction : kzanarec::kFunction;
    if (!o_.cpp) n.f7 |= kzanarec::kCLinkage;
    else {
      const std::string mangled = Take(clang_Cursor_getMangling(canonical));
      if (!mangled.empty() && mangled == n.name) n.f7 |= kzanarec::kCLinkage;
    }
    if (n.kind == kzanarec::kMemberFunction) {
      n.class_key = ClassKey(parent);
      n.access = AccessOf(canonical);
      if (clang_CXXMethod_isVirtual(canonical)) n.attributes |= 1;
      if (clang_CXXMethod_isStatic(canonical)) n.attributes |= 2;
      if (clang_CXXMethod_isPureVirtual(canonical)) n.attributes |= 4;
      if (clang_CXXMethod_isConst(canonical)) n.attributes |= 8;
      if (clang_Cursor_isFunctionInlined(canonical)) n.attributes |= 16;
      CXCursor* over = nullptr;
      unsigned over_n = 0;
      clang_getOverriddenCursors(canonical, &over, &over_n);
      if (over_n) n.attributes |= 64;
      clang_disposeOverriddenCursors(over);
      if (k == CXCursor_Constructor)
        n.special = clang_CXXConstructor_isCopyConstructor(canonical)      ? 3
                    : clang_CXXConstructor_isDefaultConstructor(canonical) ? 4
                                                                           : 1;
      else if (k == CXCursor_Destructor) n.special = clang_CXXMethod_isVirtual(canonical) ? 5 : 2;
      else if (k == CXCursor_ConversionFunction) n.special = 7;
      else if (n.name.rfind("operator", 0) == 0) n.special = 6;
    }
  } else if (k == CXCursor_ParmDecl) {
    n.kind = kzanarec::kParameter;
  } else if (k == CXCursor_VarDecl) {
    n.kind = kzanarec::kVariable;
  } else if (k == CXCursor_FieldDecl) {
    n.kind = o_.cpp && in_class ? kzanarec::kDataMember : kzanarec::kStructMember;
    if (n.kind == kzanarec::kDataMember) {
      n.class_key = ClassKey(parent);
      n.access = AccessOf(canonical);
    }
  } else if (k == CXCursor_EnumConstantDecl) {
    n.kind = kzanarec::kEnumerator;
  } else {
    return SIZE_MAX;
  }
  const CX_StorageClass sc = clang_Cursor_getStorageClass(canonical);
  if (sc == CX_SC_Extern) n.f6 |= kzanarec::kExtern;
  else if (sc == CX_SC_Static) n.f6 |= kzanarec::kStatic;
  names_.push_back(std::move(n));
  name_by_usr_.emplace(std::move(usr), names_.size() - 1);
  return names_.size() - 1;
}

// A macro's value as one line: each backslash line end (LF or CR LF) with
// the blanks around it becomes one blank.
std::string MacroValue(const std::string& text, const std::string& name) {
  std::string value = text.size() > name.size() ? text.substr(name.size()) : std::string();
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    const size_t eol = value[i] == '\\' ? value.find_first_not_of('\r', i + 1) : std::string::npos;
    if (eol != std::string::npos && value[eol] == '\n') {
      while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
      out += ' ';
      i = eol;
      while (i + 1 < value.size() && (value[i + 1] == ' ' || value[i + 1] == '\t')) ++i;
      continue;
    }
    out += value[i];
  }
  const size_t from = out.find_first_not_of(" \t");
  return from == std::string::npos ? std::string() : out.substr(from);
}

void Walker::VisitMacro(CXCursor c, const Place& p) {
  const CXCursorKind k = clang_getCursorKind(c);
  const std::string name = Take(clang_getCursorSpelling(c));
  if (k == CXCursor_MacroDefinition) {
    if (p.id < 0 || clang_Cursor_isMacroBuiltin(c)) return;
    macros_.push_back({32, 0, name, MacroValue(SourceText(clang_getCursorExtent(c)), name), p.id,
                       static_cast<int32_t>(p.line)});
    return;
  }
  // An expansion in the source's files; a system macro's definition once.
  if (p.id < 0) return;
  CXCursor def = clang_getCursorReferenced(c);
  if (!clang_Cursor_isNull(def) && system_macros_.count(name) == 0) {
    const Place dp = PlaceOf(def);
    if (dp.id < 0) {
      system_macros_.insert(name);
      macros_.push_back({32, 2, name, MacroValue(SourceText(clang_getCursorExtent(def)), name), 0,
                         static_cast<int32_t>(dp.line)});
    }
  }
  macros_.push_back({33, 0, name, {}, p.id, static_cast<int32_t>(p.line)});
}

void Walker::VisitNamespace(CXCursor c, const Place& p) {
  const int16_t key = NamespaceKey(c);
  const int16_t enclosing = namespaces_.empty() ? 0 : namespaces_.back();
  bool known = false;
  for (const Decl& d : decls_) known = known || (d.kind == kzanarec::kNamespace && d.scope == key);
  if (!known && p.id >= 0) {
    std::string t(4, '\0');
    kzanarec::put16(t, 0);
    kzanarec::put16(t, static_cast<uint16_t>(enclosing));
    // An unnamed namespace is named as the compiler names it.
    const std::string name = clang_Cursor_isAnonymous(c) ? "(anonymous namespace)" : Take(clang_getCursorSpelling(c));
    decls_.push_back({kzanarec::kNamespace, key, name, "", p.id, static_cast<int32_t>(p.line), t});
  }
  namespaces_.push_back(key);
  Children(c);
  namespaces_.pop_back();
}

void Walker::VisitNamespaceAlias(CXCursor c, const Place& p) {
  // The namespace it names, through aliases of aliases.
  CXCursor target = c;
  for (int i = 0; i < 8 && clang_getCursorKind(target) == CXCursor_NamespaceAlias; ++i) {
    CXCursor ref = clang_getNullCursor();
    clang_visitChildren(
        target,
        [](CXCursor x, CXCursor, CXClientData d) {
          if (clang_getCursorKind(x) != CXCursor_NamespaceRef) return CXChildVisit_Continue;
          *static_cast<CXCursor*>(d) = x;  // the last one: "a::b" names b
          return CXChildVisit_Continue;
        },
        &ref);
    if (clang_Cursor_isNull(ref)) return;
    target = clang_getCursorReferenced(ref);
  }
  if (clang_getCursorKind(target) != CXCursor_Namespace) return;
  std::string t(4, '\0');
  kzanarec::put16(t, 0);
  kzanarec::put16(t, static_cast<uint16_t>(namespaces_.empty() ? 0 : namespaces_.back()));
  decls_.push_back({kzanarec::kNamespace, NamespaceKey(c), Take(clang_getCursorSpelling(c)), "", p.id,
                    static_cast<int32_t>(p.line), t, NamespaceKey(target)});
}

CXCursor Walker::DependentCallee(CXCursor call) const {
  // The callee's name: the call's first child, through parentheses and
  // conversions.
  CXCursor callee = clang_getNullCursor();
  clang_visitChildren(
      call,
      [](CXCursor x, CXCursor, CXClientData d) {
        *static_cast<CXCursor*>(d) = x;
        return CXChildVisit_Break;
      },
      &callee);
  while (!clang_Cursor_isNull(callee) && clang_getCursorKind(callee) != CXCursor_OverloadedDeclRef) {
    const CXCursorKind k = clang_getCursorKind(callee);
    // An unresolved name refers to the set of its candidates.
    if (k == CXCursor_DeclRefExpr) {
      callee = clang_getCursorReferenced(callee);
      continue;
    }
    if (k != CXCursor_UnexposedExpr && k != CXCursor_ParenExpr) return clang_getNullCursor();
    CXCursor inner = clang_getNullCursor();
    clang_visitChildren(
        callee,
        [](CXCursor x, CXCursor, CXClientData d) {
          *static_cast<CXCursor*>(d) = x;
          return CXChildVisit_Break;
        },
        &inner);
    callee = inner;
  }
  if (clang_Cursor_isNull(callee)) return callee;
  const int args = clang_Cursor_getNumArguments(call);
  auto params = [](CXCursor f) {
    if (clang_getCursorKind(f) != CXCursor_FunctionTemplate) return clang_Cursor_getNumArguments(f);
    int n = 0;
    clang_visitChildren(
        f,
        [](CXCursor x, CXCursor, CXClientData d) {
          if (clang_getCursorKind(x) == CXCursor_ParmDecl) ++*static_cast<int*>(d);
          return CXChildVisit_Continue;
        },
        &n);
    return n;
  };
  CXCursor only = clang_getNullCursor(), matching = clang_getNullCursor();
  unsigned candidates = 0, matches = 0;
  for (unsigned i = 0, n = clang_getNumOverloadedDecls(callee); i < n; ++i) {
    const CXCursor f = clang_getOverloadedDecl(callee, i);
    if (!IsFunctionKind(clang_getCursorKind(f))) continue;
    ++candidates;
    only = f;
    if (params(f) == args) {
      ++matches;
      matching = f;
    }
  }
  if (candidates == 1) return only;
  return matches == 1 ? matching : clang_getNullCursor();
}

void Walker::VisitClass(CXCursor c, const Place& p) {
  if (!o_.cpp || clang_getCursorKind(c) == CXCursor_UnionDecl) {
    const CXCursorKind k = clang_getCursorKind(c);
    if (p.id >= 0 && clang_isCursorDefinition(c)) {
      const std::string name = Take(clang_getCursorSpelling(c));
      if (!name.empty())
        decls_.push_back({static_cast<uint16_t>(k == CXCursor_UnionDecl ? kzanarec::kUnionTag : kzanarec::kStructTag),
                          ScopeOf(c), name, "", p.id, static_cast<int32_t>(p.line), {}});
    }
    Children(c);
    return;
  }
  if (!clang_isCursorDefinition(c)) return;
  const std::string usr = Take(clang_getCursorUSR(c));
  if (class_keys_.count(usr)) {
    if (p.id >= 0) Children(c);
    return;
  }
  // The bases first (a base's record comes before its derived class's). A
  // template whose base names the template itself (a recursive template)
  // is being visited already: that base is left out.
  if (!visiting_.insert(usr).second) return;
  struct Bases {
    std::vector<CXCursor> bases, friends;
  } b;
  clang_visitChildren(
      c,
      [](CXCursor x, CXCursor, CXClientData d) {
        auto* bs = static_cast<Bases*>(d);
        if (clang_getCursorKind(x) == CXCursor_CXXBaseSpecifier) bs->bases.push_back(x);
        if (clang_getCursorKind(x) == CXCursor_FriendDecl) bs->friends.push_back(x);
        return CXChildVisit_Continue;
      },
      &b);
  std::vector<DatabaseWriter::Base> bases;
  for (CXCursor s : b.bases) {
    CXCursor base = clang_getTypeDeclaration(clang_getCursorType(s));
    if (clang_Cursor_isNull(base)) continue;
    const int16_t key = ClassKey(base, true);
    if (key) bases.push_back({key, AccessOf(s), static_cast<uint8_t>(clang_isVirtualBase(s) ? 0 : 1)});
  }
  visiting_.erase(usr);
  const int16_t key = next_class_++;
  class_keys_.emplace(usr, key);
  std::vector<DatabaseWriter::Friend> friends;
  for (CXCursor f : b.friends) {
    struct First {
      CXCursor c = clang_getNullCursor();
    } first;
    clang_visitChildren(
        f,
        [](CXCursor x, CXCursor, CXClientData d) {
          static_cast<First*>(d)->c = x;
          return CXChildVisit_Break;
        },
        &first);
    if (clang_Cursor_isNull(first.c)) continue;
    const CXCursorKind fk = clang_getCursorKind(first.c);
    CXCursor target = fk == CXCursor_TypeRef ? clang_getCursorReferenced(first.c) : first.c;
    friends.push_back({static_cast<uint8_t>(IsFunctionKind(clang_getCursorKind(target)) ? 2 : 1),
                       StoredText(Take(clang_getCursorSpelling(target))),
                       StoredText(Take(clang_getTypeSpelling(clang_getCursorType(target))))});
  }
  const std::string tail =
      DatabaseWriter::class_tail(key, bases, friends, static_cast<uint8_t>(clang_CXXRecord_isAbstract(c) ? 0 : 1));
  // A system class (a base) has no line of the source; a specialisation
  // written in the source is named with its arguments ("Count<0>").
  const int32_t file = p.id >= 0 ? p.id : 0, line = p.id >= 0 ? static_cast<int32_t>(p.line) : 0;
  const bool specialisation = !clang_Cursor_isNull(clang_getSpecializedCursorTemplate(c));
  decls_.push_back({static_cast<uint16_t>(clang_getCursorKind(c) == CXCursor_ClassTemplate ? kzanarec::kClassTemplate
                                                                                          : kzanarec::kClass),
                    ScopeOf(c), Take(specialisation ? clang_getCursorDisplayName(c) : clang_getCursorSpelling(c)), "",
                    file, line, tail});
  if (p.id >= 0) Children(c);
}

void Walker::VisitFunction(CXCursor c, const Place& p) {
  const size_t n = NameOf(c);
  if (n == SIZE_MAX) return;
  const bool definition = clang_isCursorDefinition(c) != 0;
  Name& name = names_[n];
  name.f7 |= definition ? kzanarec::kDefinition : kzanarec::kPrototype;
  // A member function defined in its class is declared there too: the
  // class views show a member at its declaration.
  if (definition && IsClassKind(clang_getCursorKind(clang_getCursorLexicalParent(c))))
    Reference(n, kzanarec::kRefDeclaration, p);
  Reference(n, definition ? kzanarec::kRefDefinition : kzanarec::kRefDeclaration, p);
  if (!definition) return;
  Function& f = functions_.emplace_back();
  f.key = static_cast<int32_t>(functions_.size());
  f.name = n;
  f.file = p.id;
  f.line = static_cast<int32_t>(p.line);
  Function* outer = function_;
  const int outer_depth = depth_;
  const bool outer_lambda = in_lambda_;
  function_ = &functions_.back();
  depth_ = 0;
  in_lambda_ = false;
  Children(c);
  function_ = outer;
  depth_ = outer_depth;
  in_lambda_ = outer_lambda;
}

void Walker::Visit(CXCursor c) {
  const CXCursorKind k = clang_getCursorKind(c);
  if (k == CXCursor_MacroDefinition || k == CXCursor_MacroExpansion) {
    VisitMacro(c, PlaceOf(c));
    return;
  }
  if (k == CXCursor_InclusionDirective) return;
  const Place p = PlaceOf(c);
  // Declarations of system files are read only where this source names them.
  if (p.id < 0 && function_ == nullptr && k != CXCursor_Namespace && k != CXCursor_LinkageSpec) return;
  switch (k) {
    case CXCursor_Namespace:
      if (p.id < 0) return;
      VisitNamespace(c, p);
      return;
    case CXCursor_NamespaceAlias:
      VisitNamespaceAlias(c, p);
      return;
    case CXCursor_LinkageSpec:
    case CXCursor_UnexposedDecl:
      Children(c);
      return;
    case CXCursor_ClassDecl:
    case CXCursor_StructDecl:
    case CXCursor_UnionDecl:
    case CXCursor_ClassTemplate:
      VisitClass(c, p);
      return;
    case CXCursor_EnumDecl:
      if (clang_isCursorDefinition(c) && p.id >= 0) {
        const std::string name = Take(clang_getCursorSpelling(c));
        if (!name.empty()) decls_.push_back({kzanarec::kEnumTag, ScopeOf(c), name, "", p.id, static_cast<int32_t>(p.line), {}});
      }
      Children(c);
      return;
    case CXCursor_TypedefDecl:
      if (p.id >= 0)
        decls_.push_back({kzanarec::kTypedef, ScopeOf(c), Take(clang_getCursorSpelling(c)),
                          Take(clang_getTypeSpelling(clang_getTypedefDeclUnderlyingType(c))), p.id,
                          static_cast<int32_t>(p.line), {}});
      return;
    case CXCursor_FunctionDecl:
    case CXCursor_CXXMethod:
    case CXCursor_Constructor:
    case CXCursor_Destructor:
    case CXCursor_ConversionFunction:
      VisitFunction(c, p);
      return;
    case CXCursor_FunctionTemplate:
      VisitFunction(c, p);
      return;
    case CXCursor_LambdaExpr: {
      // Its body is the enclosing function's; its parameters are not.
      const bool outer = in_lambda_;
      in_lambda_ = true;
      Children(c);
      in_lambda_ = outer;
      return;
    }
    case CXCursor_VarDecl:
    case CXCursor_FieldDecl:
    case CXCursor_EnumConstantDecl: {
      const size_t n = NameOf(c);
      if (n != SIZE_MAX) {
        // A data member's place in its class is its declaration.
        Reference(n, clang_isCursorDefinition(c) && k != CXCursor_FieldDecl ? kzanarec::kRefDefinition : kzanarec::kRefDeclaration, p);
        if (k == CXCursor_VarDecl && function_ && clang_Cursor_getStorageClass(c) != CX_SC_Static) {
          const long long size = clang_Type_getSizeOf(clang_getCursorType(c));
          if (size > 0) function_->frame += static_cast<int32_t>(size);
        }
      }
      Children(c);
      return;
    }
    case CXCursor_ParmDecl: {
      if (function_ == nullptr) return;
      const size_t n = NameOf(c);
      if (n != SIZE_MAX) {
        Reference(n, kzanarec::kRefDefinition, p);
        if (!in_lambda_ && std::find(function_->params.begin(), function_->params.end(), n) == function_->params.end())
          function_->params.push_back(n);
      }
      return;
    }
    case CXCursor_DeclRefExpr:
    case CXCursor_MemberRefExpr: {
      CXCursor target = clang_getCursorReferenced(c);
      if (!clang_Cursor_isNull(target) && !IsClosureMember(target)) {
        const size_t n = NameOf(target);
        if (n != SIZE_MAX)
          Reference(n, writes_.count(clang_hashCursor(c)) ? kzanarec::kRefDefinition : kzanarec::kRefUse, p);
      }
      Children(c);
      return;
    }
    case CXCursor_CallExpr: {
      if (function_) {
        CXCursor target = clang_getCursorReferenced(c);
        // A name that depends on a template's arguments has no callee of
        // the parse's own: it is looked up among the names it may stand for.
        const bool dependent = clang_Cursor_isNull(target) || !IsFunctionKind(clang_getCursorKind(target));
        if (dependent) target = DependentCallee(c);
        // A construction by a constructor nobody wrote is no call of the source.
        if (clang_Cursor_isNull(target) || !IsImplicitMember(clang_getCanonicalCursor(target))) ++function_->counters.calls;
        if (!clang_Cursor_isNull(target) && IsFunctionKind(clang_getCursorKind(target)) && !IsClosureMember(target)) {
          const size_t n = NameOf(target);
          if (n != SIZE_MAX) {
            function_->calls.push_back(n);
            if (dependent || clang_getCursorKind(target) == CXCursor_Constructor) Reference(n, kzanarec::kRefUse, p);
          }
        }
      }
      Children(c);
      return;
    }
    default:
      break;
  }
  if (function_ && clang_isStatement(k)) {
    kzanarec::FunctionCounters& n = function_->counters;
    bool nests = false;
    switch (k) {
      case CXCursor_CompoundStmt: break;
      case CXCursor_NullStmt: break;
      case CXCursor_DeclStmt: ++n.statements; ++n.declarations; break;
      case CXCursor_IfStmt: ++n.statements; ++n.ifs; nests = true; break;
      case CXCursor_SwitchStmt: ++n.statements; ++n.switches; nests = true; break;
      case CXCursor_CaseStmt:
      case CXCursor_DefaultStmt: ++n.cases; break;
      case CXCursor_WhileStmt:
      case CXCursor_DoStmt:
      case CXCursor_ForStmt: ++n.statements; ++n.loops; nests = true; break;
      case CXCursor_GotoStmt:
      case CXCursor_BreakStmt:
      case CXCursor_ContinueStmt: ++n.statements; ++n.jumps; break;
      case CXCursor_ReturnStmt: ++n.statements; ++n.returns; break;
      case CXCursor_LabelStmt: ++n.labels; break;
      default: ++n.statements; break;
    }
    if (k == CXCursor_CompoundStmt) {
      // Its expressions are statements of their own.
      struct Scan {
        Walker* w;
      } s{this};
      clang_visitChildren(
          c,
          [](CXCursor x, CXCursor, CXClientData d) {
            Walker* w = static_cast<Scan*>(d)->w;
            if (clang_isExpression(clang_getCursorKind(x))) {
              ++w->function_->counters.statements;
              ++w->function_->counters.expressions;
            }
            return CXChildVisit_Continue;
          },
          &s);
    }
    if (nests) {
      ++depth_;
      n.depth = std::max<uint16_t>(n.depth, static_cast<uint16_t>(depth_));
    }
    Children(c);
    if (nests) --depth_;
    return;
  }
  if (function_ && (k == CXCursor_BinaryOperator || k == CXCursor_CompoundAssignOperator)) {
    if (k == CXCursor_CompoundAssignOperator || IsAssignment(c)) ++function_->counters.assignments;
  }
  Children(c);
}

std::string Walker::Write(const std::vector<Diagnostic>& diagnostics) {
  // A scope is a namespace with a record: one that only system files open
  // (std) has none, and its names count as global ones.
  std::unordered_set<int16_t> recorded;
  for (const Decl& d : decls_)
    if (d.kind == kzanarec::kNamespace) recorded.insert(d.scope);
  auto scope = [&](int16_t key) { return recorded.count(key) ? key : static_cast<int16_t>(-1); };
  for (Decl& d : decls_) {
    if (d.kind != kzanarec::kNamespace) d.scope = scope(d.scope);
    else if (d.stands) {
      // An alias of a namespace without a record (one only system files open) names none.
      const int16_t stands = std::max<int16_t>(scope(d.stands), 0);
      d.tail[4] = static_cast<char>(stands & 0xFF);
      d.tail[5] = static_cast<char>((stands >> 8) & 0xFF);
    }
  }
  for (Name& n : names_) n.scope = scope(n.scope);
  // The namespaces before the declarations in them: a namespace that a
  // source's header opens again (std) comes after system classes in it.
  std::stable_partition(decls_.begin(), decls_.end(), [](const Decl& d) { return d.kind == kzanarec::kNamespace; });
  DatabaseWriter w(true);
  const std::vector<FileTable::File>& files = files_.files();
  w.source(files[0].windows);
  for (const FileTable::File& f : files) {
    if (f.id > 0) w.mac_file(f.id, f.windows);
    w.xref_file(f.id == 0 ? 16 : 17, f.id, f.windows);
    w.file(f.id, f.windows, f.id == 0 ? 16 : 17);
  }
  // Command-line macros (flag bit 0), then those of the source's files.
  for (const std::string& d : o_.defines) {
    if (d.rfind("-D", 0) != 0) continue;
    const size_t eq = d.find('=');
    w.macro(32, 1, d.substr(2, eq == std::string::npos ? std::string::npos : eq - 2), 0, 0,
            eq == std::string::npos ? "1" : d.substr(eq + 1));
  }
  for (const Macro& m : macros_) w.macro(m.kind, m.flags, StoredText(m.name), m.file, m.line, StoredText(m.value));
  for (const Decl& d : decls_)
    w.declaration(d.kind, d.scope, StoredText(d.name), StoredText(d.second), d.file, d.line, d.tail);
  // A function the parser declared implicitly (C89's call of an undeclared
  // name) says so in its message.
  std::unordered_set<std::string> implicit;
  for (const Diagnostic& d : diagnostics) {
    static const char kImplicitText[] = "implicit declaration of function '";
    const size_t at = d.text.find(kImplicitText);
    if (at == std::string::npos) continue;
    const size_t from = at + sizeof kImplicitText - 1, end = d.text.find('\'', from);
    if (end != std::string::npos) implicit.insert(d.text.substr(from, end - from));
  }
  for (Name& n : names_) {
    if (n.kind == kzanarec::kFunction && implicit.count(n.name)) n.f7 |= kzanarec::kImplicit;
    DatabaseWriter::Entry e{StoredText(n.name), StoredText(n.type), n.kind, n.f6, n.f7};
    e.refs = std::move(n.refs);
    e.scope = n.scope;
    e.class_id = n.class_key;
    e.access = n.access;
    e.attributes = n.attributes;
    e.special = n.special;
    if (n.kind < kzanarec::kDataMember) e.tail = DatabaseWriter::scope_tail(n.scope);
    n.offset = w.entry(e);
  }
  for (const Function& f : functions_) {
    std::string subs = DatabaseWriter::function_sub(f.key, names_[f.name].offset, f.file, f.line, f.frame,
                                                    f.counters.statements, f.counters);
    std::vector<int32_t> params;
    for (size_t p : f.params) params.push_back(names_[p].offset);
    subs += DatabaseWriter::params_sub(names_[f.name].offset, params);
    for (size_t c : f.calls) subs += DatabaseWriter::call_sub(names_[c].offset);
    w.group(subs);
  }
  for (const Diagnostic& d : diagnostics) {
    const int32_t id = files_.id(d.file);
    w.message(id < 0 ? 0 : id, static_cast<int32_t>(d.line), d.severity, StoredText(d.text));
  }
  return w.sections();
}

}  // namespace

std::string BuildRecords(CXTranslationUnit tu, const FileTable& files, const FrontOptions& o,
                         const std::vector<Diagnostic>& diagnostics) {
  Walker w(tu, files, o);
  w.Run();
  return w.Write(diagnostics);
}

}  // namespace kzfront
