// Consistency of the command tables: ids, syntax, availability and handler
// entries match one to one, qualifier lists name real qualifiers and
// slots, descriptor lists are well formed, and availability follows each
// command's notation over the whole matrix of debug kinds, running and
// kernel support.
#include <set>

#include "fixture.h"

namespace {

// Counts the entries ahead of the one with empty text, so the table must end in such an entry.
int count(const CmdKeyword* k) {
  int n = 0;
  while (k[n].text[0]) ++n;
  return n;
}

bool qualifierExists(uint16_t code) {
  for (const CmdKeyword* k = cmdTables()->qualifiers; k->text[0]; ++k)
    if (k->code == code) return true;
  return false;
}

// A null list passes as a command without qualifiers; otherwise code 0 ends it. Slots stay below 7
// because the parsed qualifiers are held in an array of seven.
void checkQuals(const CmdQualSlot* q, uint32_t id) {
  for (; q && q->code; ++q) {
    EXPECT_TRUE(qualifierExists(q->code)) << "id " << id << " qualifier " << q->code;
    EXPECT_LT(q->slot, 7u) << "id " << id;
    EXPECT_EQ(q->reserved, 0) << "id " << id;
  }
}

// Walks a descriptor list: every item has a known kind and the list ends.
void checkSyntax(const uint32_t* w, uint32_t id) {
  // Bits 8 to 15 of a word give its kind. Callers mask with 0xFF00 first, so the flag bits above
  // and the low byte do not disturb the lookup.
  static const std::set<uint32_t> kinds = {0x0100, 0x0200, 0x0300, 0x0400, 0x0500, 0x0600, 0x0700,
                                           0x0800, 0x0900, 0x0A00, 0x1000, 0x1100, 0x1200, 0x1500,
                                           0x1600, 0x3000, 0x3200, 0xFF00};
  if (!w) return;
  // The guard bounds the walk at 200 steps. A list with no zero word then fails the last check of
  // this function instead of looping on.
  for (int guard = 0; *w && guard < 200; ++guard) {
    if (*w == CMD_ARG_ALT) {
      ++w;
      continue;
    }
    // A separated item has two words in front of it. Skipping them puts w on the item itself,
    // which the tests below read afresh.
    if (*w & CMD_ARG_SEPARATED) w += 2;
    if (*w & CMD_ARG_GROUP) {
      // A group is its flag word, a member count, the members and an end word. A wrong count
      // leaves w off the end word and fails the check after the loop.
      uint32_t n = w[1];
      w += 2;
      for (uint32_t m = 0; m < n; ++m) {
        // A keyword member takes six words: the flag word, the mark, one word not checked here, a
        // code from 0x4100 to 0x4C00, the argument kind and the end word. A plain member takes
        // one.
        if (*w & CMD_ARG_KEYWORD) {
          EXPECT_EQ(w[1], CMD_ARG_KEYWORD_MARK) << id;
          EXPECT_GE(w[3], 0x4100u) << id;
          EXPECT_LE(w[3], 0x4C00u) << id;
          EXPECT_TRUE(kinds.count(w[4] & 0xFF00)) << id;
          EXPECT_EQ(w[5], CMD_ARG_KEYWORD_END) << id;
          w += 6;
        } else {
          EXPECT_TRUE(kinds.count(*w & 0xFF00)) << id;
          ++w;
        }
      }
      EXPECT_EQ(*w, CMD_ARG_GROUP_END) << id;
      ++w;
      continue;
    }
    EXPECT_TRUE(kinds.count(*w & 0xFF00)) << "id " << id << " word " << std::hex << *w;
    // A list item carries its count in the following word, so it is stepped over here and the item
    // word below.
    if (*w & CMD_ARG_LIST) {
      EXPECT_GE(w[1], 1u);
      EXPECT_LE(w[1], 128u);
      ++w;
    }
    ++w;
  }
  EXPECT_EQ(*w, 0u) << id;
}

}  // namespace

TEST(CmdTables, CountsAndOneEntryPerId) {
  const CmdTables* t = cmdTables();
  // These totals are fixed on purpose of comparison, so adding a verb, qualifier or command means
  // changing them too. The 163 handler entries are 162 commands plus a closing empty one.
  EXPECT_EQ(count(t->verbs), 77);
  EXPECT_EQ(count(t->qualifiers), 108);
  EXPECT_EQ(t->handlerCount, 163u);
  std::set<uint32_t> ids;
  int n = 0;
  for (const CmdIdEntry* e = t->ids; e->id; ++e, ++n) {
    EXPECT_TRUE(ids.insert(e->id).second) << "duplicate id " << e->id;
    EXPECT_GE(e->id, 1u);
    EXPECT_LE(e->id, 202u);
    // Compares each entry with those after it, so every pair is seen once. Two ids for the same
    // object and action would make the command ambiguous.
    for (const CmdIdEntry* f = e + 1; f->id; ++f)
      EXPECT_FALSE(f->object == e->object && f->action == e->action) << e->id << " and " << f->id;
  }
  EXPECT_EQ(n, 162);
  for (uint32_t id : ids) {
    // Counts how often the id occurs in the syntax, availability and handler tables. Each count
    // must end at exactly 1: 0 is a missing entry, 2 a duplicate.
    int syn = 0, av = 0, h = 0;
    for (const CmdSyntaxEntry* s = t->syntax; s->id; ++s)
      if (s->id == id) {
        ++syn;
        checkQuals(s->quals, id);
        checkSyntax(s->args, id);
        for (const CmdQualVariant* v = s->variants; v && v->code; ++v) {
          EXPECT_TRUE(qualifierExists(v->code));
          bool allowed = false;
          // A variant is selected by a qualifier, so that qualifier must also be in the command's
          // main list.
          for (const CmdQualSlot* q = s->quals; q && q->code; ++q) allowed |= q->code == v->code;
          EXPECT_TRUE(allowed) << "variant qualifier of " << id;
          EXPECT_EQ(v->id, 0u);
          checkQuals(v->quals, id);
          checkSyntax(v->args, id);
        }
      }
    for (const CmdAvailEntry* a = t->avail; a->id; ++a) av += a->id == id;
    // The bound i + 1 stops short of the closing entry, whose handler is null and would fail the
    // check inside.
    for (uint32_t i = 0; i + 1 < t->handlerCount; ++i) {
      h += t->handlers[i].id == id;
      EXPECT_NE(t->handlers[i].handler, nullptr);
    }
    EXPECT_EQ(syn, 1) << id;
    EXPECT_EQ(av, 1) << id;
    EXPECT_EQ(h, 1) << id;
  }
  EXPECT_EQ(t->handlers[162].id, 0);
  EXPECT_EQ(t->handlers[162].handler, nullptr);
}

TEST(CmdTables, SizeQualifierMapCoversEverySlot) {
  CmdParsed p{};
  uint16_t q[7] = {QUAL_BYTE, QUAL_HALFWORD, QUAL_WORD, QUAL_DWORD, QUAL_READ, QUAL_BYTE, 0};
  p.quals = q;
  // qualCount is still 0 here, so the result shows that the mapping does not depend on it. Size
  // qualifiers change wherever they stand, even after READ, while READ and the empty slot stay as
  // they are.
  cmdMapSizeQualifiers(&p);
  const uint16_t want[7] = {0x1000, 0x1001, 0x1002, 0x1003, QUAL_READ, 0x1000, 0};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(q[i], want[i]) << i;
}

class CmdAvail : public CmdTest {};

// The notation of the command table (E, S, M allowed; e, s, m while
// running; K kernel support; + check operation) against the whole matrix.
TEST_F(CmdAvail, MatrixFollowsTheNotation) {
  struct Case {
    int id;
    const char* notation;
  };
  const Case cases[] = {
      {CMD_SHOW_ALIAS, "ESM esm"}, {CMD_GO, "ESM"},          {CMD_SET_BREAK, "ESM e"},
      {CMD_DUMP, "ESM es"},        {CMD_SHOW_DATABREAK, "ES esm"}, {CMD_SET_DATABREAK, "ES e"},
      {CMD_RESET, "ES es"},        {CMD_CLEAR_TRACE, "ES"},   {CMD_SHOW_INPORT, "S s"},
      {CMD_SET_INPORT, "S"},       {CMD_SHOW_MODE, "E e"},    {CMD_SET_MODE, "E"},
      {CMD_DISABLE_MAP, "EM"},     {CMD_SET_REGISTER, "ESM s"}, {CMD_SHOW_OBJECT, "ESM K"},
      {CMD_SYSTEMCALL, "ESM K"},   {CMD_SHOW_TTRACE, "ESM K +"}, {CMD_SET_SBREAK, "ESM K +"},
      {CMD_CANCEL_XBREAK, "ESM K +"},
  };
  const char kKind[3] = {'E', 'S', 'M'};
  for (const Case& c : cases) {
    std::string n = c.notation;
    // The part before the first space lists the allowed kinds and the rest holds the other marks.
    // "ESM K +" splits into "ESM" and "K +"; "ESM" alone leaves the rest empty, so nothing may
    // run.
    std::string allowed = n.substr(0, n.find(' '));
    std::string runs = n.find(' ') == std::string::npos ? "" : n.substr(n.find(' ') + 1);
    bool kernelNeeded = n.find('K') != std::string::npos;
    // Kind -1 matches none of the three letters, so the kind and running rules are skipped for it
    // and only K and + count. Each case is tried in 4 * 2 * 2 * 2 = 32 states.
    for (int kind = -1; kind <= 2; ++kind)
      for (int running = 0; running <= 1; ++running)
        for (int kernel = 0; kernel <= 1; ++kernel)
          for (int support = 0; support <= 1; ++support) {
            core.kind = kind;
            // The three support flags move together because + does not say which of them a command
            // asks for.
            core.taskTrace = core.sysCallBreak = core.dispatchBreak = support;
            dbgClearErrors();
            // The order of these branches is part of the contract. SHOW_OBJECT on a running
            // emulator without kernel support expects 1028, not 287, because the running rule
            // comes first.
            int want = 0;
            if (kind >= 0 && allowed.find(kKind[kind]) == std::string::npos) want = 287;
            else if (kind >= 0 && running && runs.find((char)std::tolower(kKind[kind])) == std::string::npos)
              want = 1028;
            else if (kernelNeeded && !kernel) want = 287;
            else if (n.find('+') != std::string::npos && !support) want = 287;
            int r = cmdCheckAvailable(c.id, running, kernel);
            EXPECT_EQ(r, want ? -1 : 0) << c.id << " kind " << kind << " running " << running;
            EXPECT_EQ(dbgGetErrorCode(0), want) << c.id << " kind " << kind << " running " << running
                                                << " kernel " << kernel << " support " << support;
          }
  }
  dbgClearErrors();
  // An id that is in no table is refused with its own code, 1.
  EXPECT_EQ(cmdCheckAvailable(999, 0, 1), -1);
  EXPECT_EQ(dbgGetErrorCode(0), 1);
}
