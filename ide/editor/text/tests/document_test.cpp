// The document model: the line table and comment state against a naive
// model over random edits, undo and redo restoring every state, the comment
// cascade, long-line cuts, marks that move with their lines, typing keys,
// auto-indent blanks and the menu rules.
#include "kzedtext/document.h"

#include <gtest/gtest.h>

#include <random>

#include "kzedtext/messages.h"

using namespace kzedtext;

namespace {

// Line starts and comment ranges computed from scratch.
struct Model {
  std::vector<uint32_t> starts;
  std::vector<std::vector<CommentRange>> comments;
};

Model model_of(const std::string& t) {
  Model m;
  m.starts.push_back(0);
  for (size_t i = 0; i < t.size(); ++i)
    if (t[i] == '\n') m.starts.push_back(static_cast<uint32_t>(i + 1));
  bool inside = false;
  for (size_t k = 0; k < m.starts.size(); ++k) {
    size_t e = k + 1 < m.starts.size() ? m.starts[k + 1] - 1 : t.size();
    if (k + 1 < m.starts.size() && e > m.starts[k] && t[e - 1] == '\r') --e;
    std::vector<CommentRange> r;
    inside = ScanComments(t.data() + m.starts[k], e - m.starts[k], inside, r);
    m.comments.push_back(r);
  }
  return m;
}

void expect_consistent(const EditDocument& d) {
  const std::string t = d.Text();
  const Model m = model_of(t);
  ASSERT_EQ(d.LineCount(), m.starts.size());
  for (uint32_t k = 0; k < d.LineCount(); ++k) {
    ASSERT_EQ(d.LineStart(k), m.starts[k]) << k;
    const auto r = d.CommentsOfLine(k);
    ASSERT_EQ(std::vector<CommentRange>(r.begin(), r.end()), m.comments[k]) << k;
  }
}

TEST(Document, RandomEditsKeepTheLineTableAndHistoryTrue) {
  std::mt19937 rng(120);
  const std::vector<std::string> pieces = {"a", "/*", "*/", "//", "\r\n", "\n", "x y", "\x82\xA0", ""};
  RecordingHost host;
  host.keep = false;
  EditDocument d(&host);
  d.SetUndoRedoStackSize(1 << 20);
  d.SetText("int a; /* start\nstill\n*/ end // c\n");
  std::vector<std::string> states{d.Text()};
  for (int i = 0; i < 400; ++i) {
    const uint32_t n = d.Length();
    const uint32_t a = n ? rng() % (n + 1) : 0, b = n ? rng() % (n + 1) : 0;
    d.SetSel(a, b);
    std::string t;
    for (int k = rng() % 3; k > 0; --k) t += pieces[rng() % pieces.size()];
    d.ReplaceSelection(t, true);
    expect_consistent(d);
    states.push_back(d.Text());
  }
  // Undo walks back through every state, redo forward again.
  for (size_t i = states.size() - 1; i > 0; --i) {
    ASSERT_TRUE(d.Undo());
    ASSERT_EQ(d.Text(), states[i - 1]) << i;
  }
  EXPECT_FALSE(d.Undo());
  EXPECT_EQ(d.ModifiedState(), kUnmodified);
  expect_consistent(d);
  for (size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(d.Redo());
    ASSERT_EQ(d.Text(), states[i]) << i;
  }
  expect_consistent(d);
}

TEST(Document, CommentCascadeOverFollowingLines) {
  EditDocument d;
  d.SetText("a\nb\nc\nd");
  d.SetSel(1, 1);
  d.ReplaceSelection("/*", true);
  for (uint32_t k = 1; k < 4; ++k) {
    ASSERT_EQ(d.CommentsOfLine(k).size(), 1u);
    EXPECT_EQ(d.CommentsOfLine(k).front().flags, kCommentFromEarlier | kCommentContinues);
  }
  d.SetSel(d.LineStart(2) + 1, d.LineStart(2) + 1);
  d.ReplaceSelection("*/", true);
  EXPECT_EQ(d.CommentsOfLine(2).front().flags, kCommentFromEarlier);
  EXPECT_TRUE(d.CommentsOfLine(3).empty());
  EXPECT_TRUE(d.CommentsOfLine(99).empty());
}

TEST(Document, LongLinesAreCutWith1411) {
  RecordingHost host;
  EditDocument d(&host);
  d.SetText("short\nabcdefghij\nxy");
  d.SetMaxLineLength(6);
  d.CheckLongLines();
  EXPECT_EQ(d.Text(), "short\r\nabcdef\r\nxy");
  ASSERT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(host.messages()[0].id, kMsgLineTooLong);
  EXPECT_EQ(host.messages()[0].text, FormatMessage(kMsgLineTooLong, {"2"}));
  EXPECT_EQ(host.messages()[0].icon, MessageIcon::kExclamation);
  EXPECT_EQ(d.ModifiedState(), kModifiedBeyondReturn);
  EXPECT_FALSE(d.UndoSts());
  // An edit that makes a line too long is cut at once.
  host.clear();
  d.SetSel(0, 0);
  d.ReplaceSelection("12", true);
  EXPECT_EQ(d.LineText(0), "12shor");
  EXPECT_EQ(host.messages().size(), 1u);
  EXPECT_FALSE(d.UndoSts());
  // Typing at the end of a full line: each key is cut again, the caret stays
  // in the text, and no undo message follows the cut.
  host.clear();
  d.SetSel(6, 6);
  d.Type("xyz");
  ASSERT_EQ(host.messages().size(), 3u);
  for (const auto& m : host.messages()) EXPECT_EQ(m.id, kMsgLineTooLong);
  EXPECT_EQ(d.LineText(0), "12shor");
  EXPECT_LE(d.SelEnd(), d.Length());
  EXPECT_EQ(d.SelEnd(), 6u);
}

TEST(Document, MarksMoveWithTheirLines) {
  RecordingHost host;
  EditDocument d(&host);
  d.SetText("l1\nl2\nl3\nl4\nl5");
  d.SetTag(2);
  d.SetTag(4);
  d.SetErr(5);
  host.clear();
  // Two lines inserted at the start of line 2: all three marks move down.
  d.SetSel(d.LineStart(1), d.LineStart(1));
  d.ReplaceSelection("n1\r\nn2\r\n", true);
  std::vector<Mark> want = {{kMarkTag, 3, false}, {kMarkTag, 5, false}, {kMarkError, 6, false}};
  EXPECT_EQ(d.Marks(), want);
  // Joining lines 4 to 6 (from inside line 4 to inside line 6) removes the
  // mark of line 6, keeps line 4's and moves line 7's up by two.
  host.clear();
  d.SetSel(d.LineStart(3) + 1, d.LineStart(5) + 1);
  d.ReplaceSelection("", true);
  want = {{kMarkTag, 3, false}, {kMarkError, 4, false}};
  EXPECT_EQ(d.Marks(), want);
  std::vector<std::pair<int, uint32_t>> notices;
  for (const auto& e : host.events)
    if (e.kind == RecordingHost::Kind::kTagNotice) notices.emplace_back(e.id, e.value);
  EXPECT_EQ(notices, (std::vector<std::pair<int, uint32_t>>{{kTagRemoved, 5}, {kTagRemoved, 6}, {kTagAdded, 4}}));
  // Undo brings the lines back; the marks after them move down again.
  EXPECT_TRUE(d.Undo());
  EXPECT_EQ(d.LineCount(), 7u);
  want = {{kMarkTag, 3, false}, {kMarkError, 6, false}};
  EXPECT_EQ(d.Marks(), want);
}

TEST(Document, MarkListRulesAndBackgrounds) {
  RecordingHost host;
  EditDocument d(&host);
  d.SetText("one\ntwo\nthree");
  d.SetTag(2);
  d.DispErr(2);
  d.SetTag(3);
  d.SetErr(3);
  ASSERT_EQ(d.Marks().size(), 2u);
  EXPECT_EQ(d.Marks()[0].kinds, kMarkTag | kMarkError);
  d.SetSel(d.LineStart(1) + 1, d.LineStart(1) + 2);
  auto bg = d.MarkBackgrounds(0, 2);
  ASSERT_EQ(bg.size(), 1u);  // line 3's error is not shown: no background
  EXPECT_EQ(bg[0].kind, kMarkError);
  EXPECT_EQ(bg[0].colour, 0xC080FFu);
  EXPECT_EQ(bg[0].pieces, (std::vector<std::pair<uint32_t, uint32_t>>{{5, 6}, {7, 8}}));
  EXPECT_EQ(bg[0].text_end, 8u);
  d.ResetErr();
  bg = d.MarkBackgrounds(0, 2);
  ASSERT_EQ(bg.size(), 2u);
  EXPECT_EQ(bg[1].kind, kMarkTag);
  d.SetSel(0, 0);
  d.SetResetTag();  // toggles on line 1
  EXPECT_EQ(d.Marks().size(), 3u);
  d.SetResetTag();
  EXPECT_EQ(d.Marks().size(), 2u);
  EXPECT_FALSE(d.SetMarkColour(kMarkTag, -1, 0, 0));
  EXPECT_TRUE(d.SetMarkColour(kMarkTag, 0x101, 2, 3));
  EXPECT_EQ(d.MarkColour(kMarkTag), 0x030201u);
  host.clear();
  d.ResetTagAllLines();
  ASSERT_EQ(host.events.size(), 1u);
  EXPECT_EQ(host.events[0].id, kTagsCleared);
  EXPECT_TRUE(d.Marks().empty());
}

TEST(Document, CharacterAtModes) {
  EditDocument d;
  d.SetText("a\x82\xA0\n\nz");
  EXPECT_EQ(d.CharacterAt(0, 0, 1), "\x82\xA0");
  EXPECT_EQ(d.CharacterAt(1, 5, 1), "\r\n");
  EXPECT_EQ(d.CharacterAt(0, 1, 2), "\x82\xA0");
  EXPECT_EQ(d.CharacterAt(0, 3, 2), "\r\n");
  EXPECT_EQ(d.CharacterAt(2, 8, 2), "");
  EXPECT_EQ(d.CharacterAt(0, 3, 3), "\x82\xA0");
  EXPECT_EQ(d.CharacterAt(0, 0, 3), "");
  EXPECT_EQ(d.CharacterAt(2, 7, 3), "\r\n");
  EXPECT_EQ(d.CharacterAt(0, 9, 3), "");
  EXPECT_EQ(d.CharacterAt(0, 0, 4), "");
  EXPECT_EQ(d.CharacterAt(5, 0, 1), "");
}

TEST(Document, AutoIndentBlanks) {
  EditDocument d;
  d.SetText("\t\t x\nnone");
  d.SetSel(4, 4);
  EXPECT_EQ(d.AutoIndentBlanks(), "\t\t ");
  d.SetSel(1, 1);
  EXPECT_EQ(d.AutoIndentBlanks(), "\t");
  d.SetSel(7, 7);
  EXPECT_EQ(d.AutoIndentBlanks(), "");
  d.SetText(std::string(1001, ' ') + "x");
  d.SetSel(1002, 1002);
  EXPECT_EQ(d.AutoIndentBlanks(), "");
}

TEST(Document, MenuRulesAndClearText) {
  EditDocument d;
  d.SetText("abc");
  EXPECT_FALSE(d.CommandEnabled(kCmdUndo));
  EXPECT_FALSE(d.CommandEnabled(kCmdCopy));
  EXPECT_TRUE(d.CommandEnabled(kCmdPaste));
  EXPECT_TRUE(d.CommandEnabled(kCmdSelectAll));
  d.SetSel(0, 1);
  EXPECT_TRUE(d.CommandEnabled(kCmdCut));
  EXPECT_TRUE(d.CommandEnabled(kCmdDelete));
  d.DeleteSelection();
  EXPECT_TRUE(d.CommandEnabled(kCmdUndo));
  EXPECT_FALSE(d.CommandEnabled(kCmdRedo));
  d.Undo();
  EXPECT_TRUE(d.CommandEnabled(kCmdRedo));
  EXPECT_FALSE(d.CommandEnabled(1));
  d.ClearText();
  EXPECT_EQ(d.Text(), "");
  EXPECT_EQ(d.ModifiedState(), kUnmodified);
  EXPECT_FALSE(d.RedoSts());
  EXPECT_FALSE(d.Redo());
}

TEST(Document, PositionsPastTheTextAreClamped) {
  EditDocument d;
  d.SetText("ab\ncd");
  d.SetSel(100, 200);
  EXPECT_EQ(d.SelStart(), 6u);
  EXPECT_EQ(d.SelEnd(), 6u);
  EXPECT_EQ(d.TextRange(4, 99), "cd");
  EXPECT_EQ(d.LineStart(9), 0u);
  EXPECT_EQ(d.LineText(9), "");
  EXPECT_FALSE(d.GetRowInfo(2).valid);
  LineRecordInfo info;
  EXPECT_FALSE(d.FindLineRecord(2, true, &info));
  EXPECT_TRUE(d.FindLineRecord(1, false, &info));
  EXPECT_EQ(info.first_row, 1u);
  EXPECT_EQ(d.LineOfPosition(99), 1u);
  EXPECT_FALSE(d.FindInText("a", 0, 1, 99, nullptr).found);
}

TEST(Document, HighlightSwitchesKeepTheMask) {
  RecordingHost host;
  EditDocument d(&host);
  d.HlKeyword(3, 1);  // not a kind
  EXPECT_EQ(d.HighlightMask(), 0);
  d.HlKeyword(64, 1);  // general-purpose sets switch on without a file
  EXPECT_TRUE(d.GetHlKeyword(64));
  EXPECT_TRUE(d.PropertiesModified());
  d.HlKeyword(64, 7);
  EXPECT_TRUE(d.GetHlKeyword(64));
  d.HlKeyword(64, 0);
  EXPECT_FALSE(d.GetHlKeyword(64));
  EXPECT_FALSE(d.GetHlKeyword(3));
  EXPECT_TRUE(host.messages().empty());
  d.SetHlKeywordCol(64, 1, 2, 3);
  EXPECT_EQ(d.GetHlKeywordCol(64), 0x030201u);
  EXPECT_FALSE(d.SetWideUseKeywordKindName(8, "x"));
  EXPECT_TRUE(d.SetWideUseKeywordKindName(16, "mine"));
  EXPECT_EQ(d.GetWideUseKeywordKindName(16), "mine");
  EXPECT_EQ(d.GetWideUseKeywordKindName(8), "");
}

}  // namespace

namespace {

// A caret between a lead byte and its trail: the lead byte before it is one
// character of one byte for Backspace, and the document stays usable.
TEST(Document, LeadByteBeforeTheCaretStandsAlone) {
  struct Case {
    std::string text;
    uint32_t caret;
    std::string after;
    uint32_t caret_after;
  };
  const Case cases[] = {
      {"\x81" "abc", 1, "abc", 0},
      {"x\x82\xA0y", 2, "x\xA0y", 1},
      {"ab\x81", 3, "ab", 2},
      {"\x81\x81\x81", 1, "\x81\x81", 0},
      {"\x81\x81\x81", 2, "\x81", 0},
  };
  for (const Case& c : cases) {
    EditDocument d;
    d.SetText(c.text);
    d.SetSel(c.caret, c.caret);
    d.Backspace();
    EXPECT_EQ(d.Text(), c.after) << c.caret;
    EXPECT_EQ(d.SelStart(), c.caret_after);
    EXPECT_EQ(d.SelEnd(), c.caret_after);
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(d.Text(), c.text);
    d.ClearText();
    d.Type("z");
    d.SetSel(0, 1);
    d.ReplaceSelection("ok", true);
    EXPECT_EQ(d.Text(), "ok");
  }
}

// Typing grows the newest undo record in place: long runs of typing and
// forward deletes undo and redo as one record each.
TEST(Document, LongTypingIsOneRecord) {
  EditDocument d;
  d.SetUndoRedoStackSize(1 << 20);
  std::string typed;
  for (int i = 0; i < 20000; ++i) typed += static_cast<char>('a' + i % 26);
  d.Type(typed);
  EXPECT_EQ(d.UndoStack().records(), 1u);
  EXPECT_EQ(d.Text(), typed);
  d.SetSel(5, 5);
  for (int i = 0; i < 1000; ++i) d.Delete();
  EXPECT_EQ(d.Text(), typed.substr(0, 5) + typed.substr(1005));
  ASSERT_TRUE(d.Undo());
  EXPECT_EQ(d.Text(), typed);
  ASSERT_TRUE(d.Undo());
  EXPECT_EQ(d.Text(), "");
  ASSERT_TRUE(d.Redo());
  EXPECT_EQ(d.Text(), typed);
  EXPECT_EQ(d.SelEnd(), typed.size());
}

// A successful undo or redo fires Change once; one that has nothing to do
// fires none.
TEST(Document, UndoAndRedoFireChangeOnce) {
  RecordingHost host;
  EditDocument d(&host);
  d.SetUndoRedoStackSize(1 << 16);
  d.ReplaceSelection("abc", true);
  d.SetSel(1, 2);
  d.ReplaceSelection("XY", true);
  struct Step { bool undo; bool ok; const char* text; };
  const Step steps[] = {{true, true, "abc"}, {true, true, ""}, {true, false, ""},
                        {false, true, "abc"}, {false, true, "aXYc"}, {false, false, "aXYc"}};
  for (const Step& s : steps) {
    host.clear();
    EXPECT_EQ(s.undo ? d.Undo() : d.Redo(), s.ok);
    EXPECT_EQ(d.Text(), s.text);
    EXPECT_EQ(host.changes, s.ok ? 1u : 0u) << (s.undo ? "undo " : "redo ") << s.text;
  }
}

}  // namespace
