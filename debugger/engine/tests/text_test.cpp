// Path and token helpers over code page 932 texts, and the text cursor.
#include <gtest/gtest.h>

#include <string>

#include "base/text.h"

namespace {

// A plain byte search for the last '\' would stop at the trail byte 0x5C and return ".c" here.
TEST(TextPaths, DoubleByteCharactersAreNeverSplit) {
  // 0x95 0x5C is one character whose second byte is '\'.
  const char name[] = "C:\\src\\\x95\x5C.c";
  EXPECT_STREQ(txtFindFileName(name), "\x95\x5C.c");
  const char trail[] = "dir\\\x95\x5C";
  EXPECT_STREQ(txtFindFileName(trail), "\x95\x5C");
  char out[64];
  EXPECT_STREQ(txtGetDirectory(name, out), "C:\\src\\");
  EXPECT_STREQ(txtGetFileName(name, out), "\x95\x5C.c");
  // The dot in the directory part is no extension, so the default is still added.
  EXPECT_STREQ(txtAddDefaultExtension("dir.v1\\prog", out, ".abs"), "dir.v1\\prog.abs");
  EXPECT_STREQ(txtAddDefaultExtension("prog.x", out, ".abs"), "prog.x");
  EXPECT_EQ(txtFindExtension("a.b\\c"), nullptr);
  ASSERT_NE(txtStripExtension("dir\\prog.abs", out), nullptr);
  EXPECT_STREQ(out, "dir\\prog");
  // Native paths are split at '/' only; a '\' is part of the name.
  EXPECT_STREQ(txtFindNativeFileName("/home/u/\x95\x5C.c"), "\x95\x5C.c");
  EXPECT_STREQ(txtFindNativeFileName("a\\b"), "a\\b");
}

TEST(TextTokens, BlanksTokensAndIdentifiers) {
  EXPECT_STREQ(txtSkipBlanks(" \t x"), "x");
  char t[] = "abc \t ";
  EXPECT_STREQ(txtTrimRight(t), "abc");
  char tok[32];
  const char* stop = txtCopyToken("name rest", tok, ' ');
  EXPECT_STREQ(tok, "name");
  EXPECT_STREQ(stop, " rest");
  stop = txtCopyToken("a\tb", tok, ' ');
  EXPECT_STREQ(tok, "a");
  stop = txtCopyToken("\x95\x2C,x", tok, ',');  // the trail byte 0x2C is no stop
  EXPECT_STREQ(tok, "\x95\x2C");
  EXPECT_STREQ(stop, ",x");
  // The return value is the character's length in bytes, 0 for none; a digit counts only after the
  // first position.
  EXPECT_EQ(txtIsIdentChar("\x95\x5C", 0), 2);
  EXPECT_EQ(txtIsIdentChar("_", 0), 1);
  EXPECT_EQ(txtIsIdentChar("5", 0), 0);
  EXPECT_EQ(txtIsIdentChar("5", 1), 1);
  EXPECT_EQ(txtDbcsLength("\x95"), 0);  // a lead byte before the end is a byte
  // The '=' right after the lead byte is taken as its second half, so the search stops at the next
  // one.
  EXPECT_STREQ(txtFindChar("\x95=a=b", '='), "=b");
}

TEST(TextCursor, BoundedAppend) {
  char buf[8];
  // The limit of 3 leaves out the terminator. Text beyond it is dropped, and backing up frees room
  // again.
  txtOutBegin(buf, 3);
  txtOutAppend("abcdef");
  EXPECT_STREQ(buf, "abc");
  EXPECT_EQ(txtOutRemaining(), 0u);
  txtOutBackUp(1);
  EXPECT_EQ(txtOutRemaining(), 1u);
  txtOutAppend("Z");
  EXPECT_STREQ(buf, "abZ");
}

TEST(SessionStart, ResetsTheCommandState) {
  // Static, so that the lambda can count without a capture; it is set to zero below in case the
  // test runs more than once.
  static int resets;
  resets = 0;
  EXPECT_EQ(engResetCommandState(), 0);
  engSetCommandStateReset([] { ++resets; });
  EXPECT_EQ(engResetCommandState(), 0);
  EXPECT_EQ(resets, 1);
  // Removes the handler so that later tests do not call it.
  engSetCommandStateReset(nullptr);
}

}  // namespace
