// Search in the text: the first line's searched part, framing of lines,
// ambiguous matches across lines, and the host calls of the find methods.
#include <gtest/gtest.h>

#include <random>

#include "kzedtext/document.h"
#include "kzedtext/messages.h"

using namespace kzedtext;

namespace {

TEST(FindInText, FirstLinePartAndFraming) {
  EditDocument d;
  d.SetText("abcabc\nabc");
  // Forward from inside a line: a match ending before the start is not seen.
  FindResult r = d.FindInText("abc", 0, 1, 1, nullptr);
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.start, 3u);
  // Backward from inside a line: only matches that end at the start count.
  r = d.FindInText("abc", 0, 0, 5, nullptr);
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.start, 0u);
  // Backward from the text end finds a match ending on the last byte.
  r = d.FindInText("abc", 0, 0, d.Length(), nullptr);
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.start, 8u);
  EXPECT_EQ(r.end, 11u);
  // A start inside a CR LF acts as the CR.
  r = d.FindInText("c$", kFindPattern, 0, 7, nullptr);
  EXPECT_FALSE(r.found);
  r = d.FindInText("abc$", kFindPattern, 1, 7, nullptr);
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.start, 8u);
  // Anchors: what stands before "^" and after "$" is dropped.
  r = d.FindInText("zz^abc$zz", kFindPattern, 1, 0, nullptr);
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.start, 8u);
  // Flags past 15 find nothing.
  EXPECT_FALSE(d.FindInText("\\:a", 16 | kFindPattern, 1, 0, nullptr).found);
}

TEST(FindMethods, HostSeesSelectionFocusAndReports) {
  RecordingHost host;
  EditDocument d(&host);
  d.SetText("one two one");
  EXPECT_EQ(d.StartFind("one", 1, 1, false, false, false, false), 0);
  ASSERT_FALSE(host.events.empty());
  EXPECT_EQ(host.events.back().kind, RecordingHost::Kind::kCaret);
  EXPECT_EQ(host.events.back().value, 3u);
  EXPECT_TRUE(d.HasFindState());
  host.clear();
  EXPECT_EQ(d.FindAll("o", 1, 1, false, false, false, false), 3);
  ASSERT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(host.messages()[0].text, FormatMessage(kMsgFoundCount, {"3"}));
  EXPECT_EQ(host.messages()[0].icon, MessageIcon::kInformation);
  EXPECT_EQ(host.events.front().kind, RecordingHost::Kind::kWaitCursor);
  EXPECT_EQ(host.events.front().id, 1);
  EXPECT_FALSE(d.HasFindState());
  ASSERT_EQ(d.Marks().size(), 1u);
  EXPECT_EQ(d.Marks()[0].kinds, kMarkFind);
}

TEST(FindMethods, RepAllBackwardAndUndoOfEachStep) {
  EditDocument d;
  d.SetDispFindAllResult(false);
  d.SetText("ab ab ab");
  EXPECT_EQ(d.RepAll("ab", "xyz", 0, 2, false, false, false, false), 3);
  EXPECT_EQ(d.Text(), "xyz xyz xyz");
  EXPECT_TRUE(d.Undo());
  EXPECT_EQ(d.Text(), "ab xyz xyz");
  EXPECT_EQ(d.ModifiedState(), kModified);
}

TEST(FindMethods, AmbiguousFindSelectsTheWholeCharacter) {
  EditDocument d;
  d.SetText("x\x83\x4By");  // xガy
  EXPECT_EQ(d.StartFind("\xB6\xDE", 1, 1, false, false, false, true), 1);
  EXPECT_EQ(d.SelEnd(), 3u);
}

// A forward search of plain bytes runs over the text itself: it agrees with
// the matcher run on each framed line (the first from the start column on).
TEST(FindInText, PlainSearchOverTheTextAgreesWithFramedLines) {
  std::mt19937 rng(51);
  const std::vector<std::string> pieces = {"a", "b", "_", " ", "\r\n", "\x83\x61", "\x81\x81", "\x88"};
  auto make = [&](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += pieces[rng() % pieces.size()];
    return s;
  };
  for (int round = 0; round < 2000; ++round) {
    EditDocument d;
    d.SetText(make(rng() % 30));
    std::string p = make(1 + rng() % 2);
    if (p.find('\n') != std::string::npos) p = "ab";
    const unsigned flags = kFindMatchCase | (rng() % 2 ? unsigned(kFindWholeWord) : 0u);
    const uint32_t start = static_cast<uint32_t>(rng() % (d.Length() + 1));
    FindResult want;
    for (uint32_t line = d.LineOfPosition(start); line < d.LineCount() && !want.found; ++line) {
      const uint32_t ls = d.LineStart(line);
      const std::string frame = "\x01" + d.LineText(line) + "\x02";
      size_t off = 0;
      if (line == d.LineOfPosition(start) && start > ls) off = std::min<size_t>(start - ls, d.LineLength(line)) + 1;
      const char *ms, *me;
      if (FindText(frame.data() + off, frame.size() - off, p.data(), p.size(), flags, 1, &ms, &me))
        want = FindResult{true, static_cast<uint32_t>(ls + (ms - frame.data()) - 1),
                          static_cast<uint32_t>(ls + (me - frame.data()) - 1), 0};
    }
    const FindResult got = d.FindInText(p, flags, 1, start, nullptr);
    ASSERT_EQ(got.found, want.found) << round;
    if (want.found) {
      ASSERT_EQ(got.start, want.start) << round;
      ASSERT_EQ(got.end, want.end) << round;
    }
  }
}

// The find dialog's hold on a running search: new values go on from the
// last match; a Replace during the search, or freeing it, starts anew.
TEST(FindState, UpdateMarkAndFree) {
  EditDocument d;
  d.SetText("ab xy ab xy AB");
  EXPECT_FALSE(d.UpdateFind("ab", 1, 1, false, true, false, false));
  EXPECT_FALSE(d.FindReplacePending());
  ASSERT_EQ(d.StartFind("ab", 1, 1, false, true, false, false), 0);
  // A new text: the next match of it after the last match.
  ASSERT_TRUE(d.UpdateFind("xy", 1, 1, false, true, false, false));
  EXPECT_EQ(d.NextFind(), 3);
  // Case ignored from now on: "AB" at the end is found after "ab".
  ASSERT_TRUE(d.UpdateFind("ab", 1, 1, false, false, false, false));
  EXPECT_EQ(d.NextFind(), 6);
  EXPECT_EQ(d.NextFind(), 12);
  ASSERT_EQ(d.StartFind("xy", 1, 1, false, true, false, false), 3);
  d.MarkFindReplacePending("xy", "Q");
  EXPECT_TRUE(d.FindReplacePending());
  EXPECT_TRUE(d.HasFindState());
  d.FreeFind();
  EXPECT_FALSE(d.HasFindState());
  EXPECT_FALSE(d.FindReplacePending());
  EXPECT_EQ(d.NextFind(), -1);
}

}  // namespace
