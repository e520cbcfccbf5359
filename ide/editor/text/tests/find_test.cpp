// Search in the text: the first line's searched part, framing of lines,
// ambiguous matches across lines, and the host calls of the find methods.
#include <gtest/gtest.h>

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

}  // namespace
