// The breakpoint requests of "txBrk": source-line, function and data
// breakpoints, the event sequencer, enable/disable/delete by id or all,
// the description of one breakpoint and the list of ids.
#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bridge.h"
#include "kzaddin/brkinfo.h"

namespace zipc {

namespace {

// Turns the words after txBrk into YiDebBreakInfo records, hands them to the debugger and answers
// with ids. OnTxBrk picks the sub-request; the three Parse methods fill a cleared record, move the
// caller's cursor and raise a flag for what they fill in. The record is then set as a breakpoint
// or, under SetSeqBreak, as an event. Requests on existing breakpoints go the other way: decode
// splits an id, and WalkBreaks reads the records of one kind. An id is the debugger's number plus
// a bit for the kind, so decode and kind_bit must change together.
constexpr uint32_t kText = 0x0001, kLine = 0x0002, kAccess = 0x0008, kCompare = 0x0010, kSize = 0x0020,
                   kPass = 0x0040, kNumber = 0x0080, kKind = 0x0100, kExec = 0x0200, kNotEqual = 0x0400;
// Longest single word, and longest joined level text, that SetSeqBreak takes.
constexpr size_t kMaxWord = 511;

// Base 0 reads 0x10 as 16 and 010 as 8. Text without a number gives 0, which is how ChangeBreaks
// and GetBreak notice an unreadable id.
uint32_t number_of(const std::string& t) { return static_cast<uint32_t>(std::strtoul(t.c_str(), nullptr, 0)); }

// A text longer than the record's field is cut but still terminated.
void set_text(YiDebBreakInfo& r, const std::string& t) {
  std::snprintf(r.text, sizeof r.text, "%s", t.c_str());
  r.flags |= kText;
}

// The kind and number an id names; false without a kind bit.
bool decode(uint32_t id, uint32_t& kind, uint32_t& number) {
  // 0x20003 gives kind 4 and number 3. The first test that matches wins and the other bits stay in
  // the number: 0x30001 gives kind 1 and number 0x20001.
  if (id & 0x10000) kind = 1, number = id & ~0x10000u;
  else if (id & 0x20000) kind = 4, number = id & ~0x20000u;
  else if (id & 0x40000) kind = 8, number = id & ~0x40000u;
  else return false;
  return true;
}

// The reverse of decode. Any kind other than 4 and 8 gets the bit of kind 1, function breakpoints
// (2) included.
uint32_t kind_bit(uint32_t kind) { return kind == 4 ? 0x20000 : kind == 8 ? 0x40000 : 0x10000; }

void append_id(std::string& reply, uint32_t id) {
  char b[24];
  // Callers start the text as "OK ", three characters, so anything longer already holds an id and
  // needs the comma.
  std::snprintf(b, sizeof b, reply.size() > 3 ? ",0x%X" : "0x%X", id);
  reply += b;
}

// The symbol of a name with its scope: name, \name, FILE\[FUNCTION\]name.
std::string scoped(const std::string& name, int scope, const std::vector<std::string>& names) {
  if (scope == CParse::kScopeGlobal) return "\\" + name;
  if (scope == CParse::kScopeStatic) {
    // Static scope needs at least one entry in names. With names a.c and f, the name x becomes
    // a.c\f\x.
    std::string s = names[0] + "\\";
    if (names.size() > 1) s += names[1] + "\\";
    return s + name;
  }
  return name;
}

// A pass count "/N" as the next token; the cursor stays otherwise.
void read_pass(const char*& cursor, YiDebBreakInfo& r, bool default_one) {
  // ReadToken moves the cursor even when the word is not a pass count, so the start is kept and
  // put back for the next reader.
  const char* mark = cursor;
  std::string t;
  CParse::ReadToken(cursor, t);
  if (!t.empty() && t[0] == '/') {
    r.passCount = number_of(t.substr(1));
    r.flags |= kPass;
    return;
  }
  cursor = mark;
  if (default_one) {
    r.passCount = 1;
    r.flags |= kPass;
  }
}

}  // namespace

// The debugger moves the position on with each read, and 0 ends the walk. An empty list gives true
// without calling f, and so does an early stop by f, so a caller that searches must record its hit
// itself. The definition stands here, so the callers with their lambdas must be in this file too.
template <class F>
bool CParse::WalkBreaks(uint32_t kind, F f) {
  const CInterface& c = m_.calls();
  W pos = c.host(c.deb.YciDebGetFirstBreakpoint, static_cast<int32_t>(kind));
  while (pos != 0) {
    // Each read gets a fresh record that asks by kind. It dies at the end of the pass, so f must
    // copy what it wants to keep.
    kzaddin::CBrkInfo b;
    b.record()->itemClass = kind;
    b.record()->flags = kKind;
    if (c.host(c.deb.YciDebGetNextBreakpoint, &pos, b.record()) != 0) return false;
    if (!f(*b.record())) break;
  }
  return true;
}

int CParse::ParseSrcBreak(const char*& cursor, YiDebBreakInfo& r) {
  const CInterface& c = m_.calls();
  if (c.host(c.deb.YciDebHasDebugInfo) == 0) return 7;
  std::string file, line;
  ReadToken(cursor, file);
  ReadToken(cursor, line);
  if (file.empty() || line.empty()) return 2;
  r.notify = 0;
  r.line = static_cast<int32_t>(number_of(line));
  r.flags |= kLine;
  read_pass(cursor, r, true);
  r.itemClass = 1;
  r.flags |= kKind;
  set_text(r, file);
  return 0;
}

int CParse::ParseFncBreak(const char*& cursor, YiDebBreakInfo& r) {
  const CInterface& c = m_.calls();
  if (c.host(c.deb.YciDebHasDebugInfo) == 0) return 7;
  std::string name;
  ReadToken(cursor, name);
  if (name.empty()) return 2;
  std::vector<std::string> names;
  // The scope clause stands between the name and the pass count, so it has to be read first.
  const int scope = ReadScope(cursor, names);
  read_pass(cursor, r, true);
  r.itemClass = 2;
  r.flags |= kKind;
  set_text(r, scoped(name, scope, names));
  return 0;
}

// Reads name, scope, access word, then optionally a size word, a value and a pass count, in that
// order. DataW Byte !0x10 /2 gives access 2, size 1, extra 1, data 16 and pass count 2. Nothing is
// set in the debugger here; the caller does that with the filled record.
int CParse::ParseDatBreak(const char*& cursor, YiDebBreakInfo& r) {
  const CInterface& c = m_.calls();
  if (c.host(c.deb.YciDebHasDebugInfo) == 0) return 7;
  std::string name, t;
  ReadToken(cursor, name);
  if (name.empty()) return 2;
  std::vector<std::string> names;
  const int scope = ReadScope(cursor, names);
  const std::string symbol = scoped(name, scope, names);
  // The break lies at the object the name designates: "&" and the name.
  // An assembler label designates no object (its value is its address and
  // "&" of it is refused), so a label that has an address but no "&" form
  // goes as it stands. The address look-up is silent when it fails.
  std::string text = "&" + symbol;
  {
    uint32_t at = 0;
    // YciDebSymbolToAddress gives 0 on failure, so the bare name is used only when "&" fails and
    // the name alone succeeds. If both fail, the "&" form stays.
    const YiDebSymbolQuery by_address{1, text.c_str(), 0, nullptr, nullptr},
        as_is{1, symbol.c_str(), 0, nullptr, nullptr};
    if (c.host(c.deb.YciDebSymbolToAddress, &at, &by_address) == 0 &&
        c.host(c.deb.YciDebSymbolToAddress, &at, &as_is) != 0)
      text = symbol;
  }
  set_text(r, text);
  const int access = ReadToken(cursor, t);
  if (access == 7) r.access = 1;       // DataR
  else if (access == 9) r.access = 2;  // DataW
  else if (access == 8) r.access = 3;  // DataRW
  else return 2;
  r.flags |= kAccess;
  uint32_t size = 0, second = 0;
  // The size is asked for the bare symbol, not for the "&" text, because it is the object's size
  // that is wanted.
  const YiDebSymbolQuery q{1, symbol.c_str(), 0, nullptr, nullptr};
  const bool sized = c.host(c.deb.YciDebGetSymbolSize, &size, &second, &q) != 0;
  const char* mark = cursor;
  const int unit = ReadToken(cursor, t);
  if (unit == 2) r.size = 1;
  else if (unit == 44) r.size = 2;
  else if (unit == 31) r.size = 4;
  else {
    // The word was no size but perhaps a value or a pass count, so it is put back and the symbol's
    // own size is used.
    cursor = mark;
    // A symbol of unknown size needs its size word.
    if (!sized || size == 0) return 4;
    r.size = size;
  }
  r.flags |= kSize;
  mark = cursor;
  ReadToken(cursor, t);
  // A word starting with a slash is the pass count, which means that no value was given. Otherwise
  // the value is taken and one more word is read, so that the test for the slash below serves both
  // cases.
  if (!t.empty() && t[0] != '/') {
    if (t[0] == '!') {
      r.extra = 1;
      r.flags |= kNotEqual;
      t.erase(0, 1);
    }
    r.data = number_of(t);
    r.flags |= kCompare;
    // The mark moves behind the value; otherwise putting back a foreign word would also give the
    // value back.
    mark = cursor;
    ReadToken(cursor, t);
  }
  if (!t.empty() && t[0] == '/') {
    r.passCount = number_of(t.substr(1));
    r.flags |= kPass;
  } else {
    cursor = mark;
  }
  // The debugger says which form of data breakpoint it offers, and the first form wins if both are
  // there. This comes last, so a fault in the arguments is reported ahead of error 6.
  int32_t forms[2] = {0, 0};
  c.host(c.dbi.YiiDebuggerGetDataBreakInformation, forms);
  if (forms[0]) r.itemClass = 4;
  else if (forms[1]) r.itemClass = 8;
  else return 6;
  r.flags |= kKind;
  return 0;
}

// The number is read only after the call, since the source and function parsers leave it unset.
// Number 3 with bit 0x10000 is answered as OK 0x10003.
int CParse::CommitBreak(YiDebBreakInfo& r, uint32_t bit) {
  const CInterface& c = m_.calls();
  if (c.host(c.deb.YciDebSetBreakpoint, &r) != 0) return 8;
  char b[32];
  std::snprintf(b, sizeof b, "OK 0x%X", r.number + bit);
  reply(b);
  return 0;
}

int CParse::OnTxBrk(const Sender&, const char* rest) {
  const char* cursor = rest;
  std::string sub;
  const int k = ReadToken(cursor, sub);
  kzaddin::CBrkInfo b;
  YiDebBreakInfo& r = *b.record();
  switch (k) {
    case 43: return ParseSrcBreak(cursor, r) ? 2 : CommitBreak(r, 0x10000);  // SetSrc
    case 41: return ParseFncBreak(cursor, r) ? 2 : CommitBreak(r, 0x10000);  // SetFnc
    case 40: {                                                               // SetDat
      // The parsers' codes are folded into 2, also 7 for missing debug information. Only 4, the
      // unknown symbol size, passes through.
      if (const int e = ParseDatBreak(cursor, r)) return e == 4 ? 4 : 2;
      int32_t forms[2] = {0, 0};
      const CInterface& c = m_.calls();
      if (c.host(c.deb.YciDebSetBreakpoint, &r) != 0) return 8;
      c.host(c.dbi.YiiDebuggerGetDataBreakInformation, forms);
      if (!forms[0] && !forms[1]) return 6;
      char out[32];
      // The bit follows the same preference as the parser's itemClass: 0x20000 for the first form,
      // 0x40000 for the second.
      std::snprintf(out, sizeof out, "OK 0x%X", r.number + (forms[0] ? 0x20000u : 0x40000u));
      reply(out);
      return 0;
    }
    case 42: return SetSeqBreak(cursor);       // SetSeq
    case 16: return ChangeBreaks(cursor, 2);   // Enable
    case 12: return ChangeBreaks(cursor, 3);   // Disable
    case 10: return ChangeBreaks(cursor, 1);   // Del
    case 21: return GetBreak(cursor);          // Get
    case 30: return ListBreaks();              // List
    default: return 2;
  }
}

// The operation is 1 to delete, 2 to enable and 3 to disable, and travels in the record's notify
// field, which is 0 for a new source breakpoint. The reply names just the ids that were changed.
int CParse::ChangeBreaks(const char* rest, int32_t operation) {
  const char* cursor = rest;
  const char* mark = cursor;
  std::string t;
  if (ReadToken(cursor, t) == 1) return ChangeAllBreaks(operation);
  cursor = mark;
  // All ids are read before the first change, so an unreadable one refuses the request with
  // nothing changed.
  std::vector<uint32_t> ids;
  while (SkipSpaces(cursor)) {
    ReadToken(cursor, t);
    if (t.empty()) break;
    const uint32_t id = number_of(t);
    if (id == 0) return 2;
    ids.push_back(id);
    if (!cursor) break;
  }
  const CInterface& c = m_.calls();
  std::string out = "OK ";
  for (uint32_t id : ids) {
    uint32_t kind = 0, number = 0;
    // An id without a kind bit ends the loop, while a change the debugger refuses is skipped. For
    // 0x10001 0x5 0x10002 only the first is changed and named.
    if (!decode(id, kind, number)) break;
    kzaddin::CBrkInfo b;
    YiDebBreakInfo& r = *b.record();
    r.notify = operation;
    r.number = number;
    r.itemClass = kind;
    r.flags = kNumber | kKind;
    if (c.host(c.deb.YciDebSetBreakpoint, &r) != 0) continue;
    append_id(out, r.number + kind_bit(r.itemClass));
  }
  // Still the bare "OK ": no id was changed.
  if (out.size() == 3) return 2;
  reply(out);
  return 0;
}

int CParse::ChangeAllBreaks(int32_t operation) {
  const CInterface& c = m_.calls();
  std::string out = "OK ";
  bool failed = false, any = false;
  for (uint32_t kind : {1u, 4u, 8u}) {
    // The records first: changing a breakpoint while walking its list
    // would move the walk.
    std::vector<YiDebBreakInfo> found;
    if (!WalkBreaks(kind, [&](const YiDebBreakInfo& r) {
          found.push_back(r);
          return true;
        }))
      return 8;
    for (YiDebBreakInfo r : found) {
      any = true;
      // The record is sent back as the walk delivered it, with just the operation replaced.
      r.notify = operation;
      if (c.host(c.deb.YciDebSetBreakpoint, &r) != 0) {
        failed = true;
        break;
      }
      append_id(out, r.number + kind_bit(kind));
    }
    // One refusal ends the request. Changes made before it stay in force, but their ids are not
    // reported.
    if (failed) return 8;
  }
  if (!any) return 5;
  reply(out);
  return 0;
}

int CParse::GetBreak(const char* rest) {
  const char* cursor = rest;
  std::string t;
  ReadToken(cursor, t);
  const uint32_t id = number_of(t);
  uint32_t kind = 0, number = 0;
  if (id == 0 || !decode(id, kind, number)) return 2;
  // Holds a copy, since the walk's record is gone once WalkBreaks returns. It stays empty when no
  // number matches, which gives the same error 8 as a failed read.
  std::optional<YiDebBreakInfo> hit;
  if (!WalkBreaks(kind, [&](const YiDebBreakInfo& r) {
        if (r.number != number) return true;
        hit = r;
        return false;
      }) ||
      !hit)
    return 8;
  const YiDebBreakInfo& r = *hit;
  char out[600];
  if (kind == 1) {
    std::snprintf(out, sizeof out, "OK Src \"%.259s\" %d /%d", r.text, r.line, static_cast<int32_t>(r.passCount));
  } else {
    // Data breakpoints of either form carry symbol, access and value.
    const char* access = r.access <= 1 ? "DataR" : r.access == 2 ? "DataW" : "DataRW";
    // Drops the scope for the reply: &a.c\f\x is shown as x.
    const char* slash = std::strrchr(r.text, '\\');
    const char* name = slash ? slash + 1 : r.text;
    if (r.flags & kCompare)
      std::snprintf(out, sizeof out, "OK Dat %.259s %s %d /%d", name, access, static_cast<int32_t>(r.data),
                    static_cast<int32_t>(r.passCount));
    else
      std::snprintf(out, sizeof out, "OK Dat %.259s %s /%d", name, access, static_cast<int32_t>(r.passCount));
  }
  reply(out);
  return 0;
}

// With no breakpoints the answer is a bare "OK " and counts as success, whereas ChangeAllBreaks
// returns 5.
int CParse::ListBreaks() {
  std::string out = "OK ";
  for (uint32_t kind : {1u, 4u, 8u})
    if (!WalkBreaks(kind, [&](const YiDebBreakInfo& r) {
          append_id(out, r.number + kind_bit(kind));
          return true;
        }))
      return 8;
  if (out.size() > 3 && out.back() == ',') out.pop_back();
  reply(out);
  return 0;
}

// Splits the text into one piece per level, clears the old events, then sets each piece as an
// event with its step in the sequence. Clearing comes before the pieces are parsed, so a piece
// refused with 2 leaves the old events gone and the earlier new ones set.
int CParse::SetSeqBreak(const char* rest) {
  struct Level {
    const char* prefix;
    int32_t from, to;
  };
  // A row's place fixes its event number and its id: the first row is event 1 with id 0x40001, the
  // last event 5 with 0x40005. Moving a row changes both.
  static constexpr Level kLevels[5] = {{"1ST:", 1, 2}, {"2ND:", 2, 3}, {"3RD:", 3, 4}, {"IVD2:", 2, 1}, {"IVD3:", 3, 1}};
  const CInterface& c = m_.calls();
  if (c.host(c.deb.YciDebHasDebugInfo) == 0) return 7;
  // The level texts: a word with a level prefix starts one.
  std::vector<std::string> texts;
  const char* cursor = rest;
  while (SkipSpaces(cursor)) {
    const char* p = SkipSpaces(cursor);
    const char* q = p;
    // Blanks and commas inside quotes belong to the word, so a quoted file name with spaces stays
    // whole.
    bool quoted = false;
    while (*q) {
      if (*q == '"') quoted = !quoted;
      else if (!quoted && (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n' || *q == '\v' || *q == '\f' || *q == ','))
        break;
      ++q;
    }
    const std::string word(p, q);
    cursor = *q ? q + 1 : nullptr;
    if (word.size() > kMaxWord) return 2;
    bool starts = false;
    for (const Level& l : kLevels)
      if (strncasecmp(word.c_str(), l.prefix, std::strlen(l.prefix)) == 0) starts = true;
    // Words are joined with single spaces until the next prefix, and words ahead of the first
    // prefix are dropped. 1ST:SetFnc main 2ND:SetSrc a.c 10 gives two texts, "1ST:SetFnc main" and
    // "2ND:SetSrc a.c 10".
    if (starts) texts.push_back(word);
    else if (!texts.empty()) texts.back() += " " + word;
    if (!texts.empty() && texts.back().size() > kMaxWord) return 2;
    if (!cursor) break;
  }
  // Without any level nothing is changed and no reply is sent.
  if (texts.empty()) return 0;
  // The old events are reported and cleared.
  std::string deleted;
  // The walk has to run before the two Init calls, which clear what it lists. Its result is not
  // used: a failed read just shortens the list.
  WalkBreaks(8, [&](const YiDebBreakInfo& r) {
    if (r.flags & kNumber) {
      char b[24];
      std::snprintf(b, sizeof b, deleted.empty() ? "0x%X" : ",0x%X", r.number + 0x40000);
      deleted += b;
    }
    return true;
  });
  if (!deleted.empty()) m_.Send(2, 0, "Deleted " + deleted);
  c.host(c.deb.YciDebInitEvent);
  c.host(c.deb.YciDebInitSequence);
  int32_t highest = 0, highest_event = 0;
  for (const std::string& text : texts) {
    for (int i = 0; i < 5; ++i) {
      const Level& l = kLevels[i];
      const size_t n = std::strlen(l.prefix);
      if (strncasecmp(text.c_str(), l.prefix, n) != 0) continue;
      // Must stay alive while the cursor is in use, as the cursor points into it.
      const std::string after = text.substr(n);
      const char* cur = after.c_str();
      std::string form;
      const int k = ReadToken(cur, form);
      kzaddin::CBrkInfo b;
      YiDebBreakInfo& r = *b.record();
      int e = 0;
      if (k == 40) e = ParseDatBreak(cur, r);
      else if (k == 41) e = ParseFncBreak(cur, r);
      else if (k == 43) e = ParseSrcBreak(cur, r);
      else return 2;
      // An event whose arguments cannot be read fails the request.
      if (e) return 2;
      // Set after parsing, because the parsers know nothing of events: the number is the row's,
      // not one from the debugger.
      r.execAccess = k == 40 ? 0 : 1;
      r.number = static_cast<uint32_t>(i + 1);
      r.flags |= kExec | kNumber;
      // A refused event leaves this text without a step or a reply, and the next text goes on.
      if (c.host(c.deb.YciDebSetEvent, &r) != 0) break;
      c.host(c.deb.YciDebSetSequenceEvent, l.from, i + 1, 1, l.to, 1);
      // Only steps to a higher level count. With 1ST and 2ND set, highest is 3 and highest_event
      // 2, so the closing call gets 3, 2, 1, 0, 1.
      if (l.from < l.to && l.to > highest) highest = l.to, highest_event = i + 1;
      char out[32];
      std::snprintf(out, sizeof out, "OK 0x%X", static_cast<uint32_t>(i + 1) + 0x40000);
      reply(out);
    }
  }
  c.host(c.deb.YciDebSetSequenceEvent, highest, highest_event, 1, 0, 1);
  return 0;
}

}  // namespace zipc
