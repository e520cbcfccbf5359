// Scriptable message box and common dialogs, filters, clipboard, wait cursor.
#include "kzui/services.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "kzui/dialog.h"
#include "kzui/frame.h"
#include "kzui/strings.h"

namespace {

using namespace kzui;

// Exercises the message box, the common dialogs, the filter parser, the clipboard conversion and
// the wait cursor, mostly with scripted fakes in place of real windows. While a fake object lives,
// message_box() or common_dialogs() take their answers from its queue in order and leave the
// requests in it for inspection. A request that finds the queue empty goes to the failure handler,
// which two tests replace and then put back. The tests named after Qt open real modal windows, so
// they queue their input with a timer before the call that blocks.
TEST(ScriptedMessageBox, AnswersFromTheScriptAndRecordsWhatWasAsked) {
  ScriptedMessageBox box;
  box.answer(kIdYes);
  box.answer(kIdRetry);
  EXPECT_EQ(message_box("Save changes?", "kzsuite", kMbYesNoCancel | kMbIconQuestion), kIdYes);
  EXPECT_EQ(message_box("Try again?", QString(), kMbRetryCancel), kIdRetry);
  ASSERT_EQ(box.asked().size(), 2u);
  EXPECT_EQ(box.asked()[0].text, "Save changes?");
  EXPECT_EQ(box.asked()[0].caption, "kzsuite");
  EXPECT_EQ(box.asked()[0].type, kMbYesNoCancel | kMbIconQuestion);
  EXPECT_EQ(box.unanswered(), 0u);
}

TEST(ScriptedMessageBox, RecordsTheHelpContext) {
  ScriptedMessageBox box;
  box.answer(kIdOk);
  box.answer(kIdOk);
  message_box("E4001S", QString(), kMbOk, nullptr, 40001);
  message_box("plain");
  ASSERT_EQ(box.asked().size(), 2u);
  EXPECT_EQ(box.asked()[0].help_context, 40001u);
  EXPECT_EQ(box.asked()[1].help_context, 0u);
}

// The real box: F1 asks help for its context, a box without one asks none.
TEST(QtMessageBox, F1AsksHelpForTheContext) {
  // Never shown; the request for help ends as a text in pane 0 of this frame, and that text is all
  // the test can observe.
  MainFrame frame;
  for (uint32_t context : {0u, 8013u}) {
    frame.set_pane_text(0, "");
    // message_box() does not return until the box closes, so the keys are queued first and the
    // timer fires inside the box's own loop.
    QTimer::singleShot(0, [] {
      QWidget* box = QApplication::activeModalWidget();
      ASSERT_NE(box, nullptr);
      QWidget* focus = box->focusWidget() ? box->focusWidget() : box;
      QTest::keyClick(focus, Qt::Key_F1);
      // Escape ends the loop; a box with only an OK button still answers kIdOk.
      QTest::keyClick(focus, Qt::Key_Escape);
    });
    EXPECT_EQ(message_box("Out of memory.", "kzsuite", kMbOk, nullptr, context), kIdOk);
    EXPECT_EQ(frame.pane_text(0), context ? "no help installed" : "") << context;
  }
}

TEST(ScriptedMessageBox, AnUnscriptedBoxFailsInsteadOfBlocking) {
  std::vector<std::string> failures;
  auto previous = set_fake_failure_handler([&](const std::string& m) { failures.push_back(m); });
  {
    ScriptedMessageBox box;
    // The fallback answer depends on the buttons: a Yes/No box gives kIdCancel, which is neither
    // of its own answers, while an OK box gives kIdOk.
    EXPECT_EQ(message_box("Delete?", QString(), kMbYesNo), kIdCancel);
    EXPECT_EQ(message_box("Done.", QString(), kMbOk), kIdOk);
  }
  // The handler refers to the local vector, so it must not stay installed after this test.
  set_fake_failure_handler(previous);
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_NE(failures[0].find("Delete?"), std::string::npos);
}

TEST(ScriptedMessageBox, ItsFailureEndsTheProgramByDefault) {
  // This style runs the test program again for the child instead of only forking, because a fork
  // is unreliable once a process has several threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ScriptedMessageBox box;
        message_box("Nobody answers", QString(), kMbOk);
      },
      "without a scripted answer: Nobody answers");
}

TEST(FileFilter, DescriptionsAndPatternsUpToTheDoubleBar) {
  // Fields alternate between description and patterns, and patterns are split at semicolons, so
  // "*.c;*.h" gives two. The empty description after "*.*" ends the list before "ignored" is
  // reached.
  const auto f = parse_file_filter("C source (*.c)|*.c;*.h|All files (*.*)|*.*||ignored|*.x|");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].first, "C source (*.c)");
  EXPECT_EQ(f[0].second, (QStringList{"*.c", "*.h"}));
  EXPECT_EQ(f[1].second, (QStringList{"*.*"}));
  EXPECT_TRUE(parse_file_filter("").empty());
}

TEST(ScriptedCommonDialogs, AnswerEachChooserFromItsQueue) {
  ScriptedCommonDialogs fake;
  fake.files.push_back({true, {"/w/a.c", "/w/b.c"}, 2});
  fake.folders.push_back(QString("/w"));
  fake.colours.push_back(0x00FF8000u);
  // An empty optional is a scripted answer too: the chooser returns no font and reports no
  // failure, unlike a chooser whose queue has run out.
  fake.fonts.push_back(std::nullopt);
  FileDialogRequest r;
  r.multi_select = true;
  r.filter = "C (*.c)|*.c|All (*.*)|*.*||";
  const FileDialogResult got = common_dialogs().choose_file(nullptr, r);
  EXPECT_TRUE(got.ok);
  EXPECT_EQ(got.paths.size(), 2);
  EXPECT_EQ(got.filter_index, 2);
  EXPECT_TRUE(fake.file_requests.at(0).multi_select);
  EXPECT_EQ(common_dialogs().choose_folder(nullptr, "Folder", "/"), QString("/w"));
  EXPECT_EQ(common_dialogs().choose_colour(nullptr, 0), 0x00FF8000u);
  EXPECT_FALSE(common_dialogs().choose_font(nullptr, QFont()).has_value());
  // A font request is kept with its pitch and title.
  fake.fonts.push_back(QFont("Mono"));
  FontDialogRequest fr;
  fr.fixed_pitch_only = false;
  fr.title = "Font";
  EXPECT_EQ(common_dialogs().choose_font(nullptr, fr)->family(), QString("Mono"));
  // Two fonts were asked for, but the call that passed a plain QFont left no entry here.
  ASSERT_EQ(fake.font_requests.size(), 1u);
  EXPECT_FALSE(fake.font_requests[0].fixed_pitch_only);
  EXPECT_EQ(fake.font_requests[0].title, QString("Font"));
  std::string failure;
  auto previous = set_fake_failure_handler([&](const std::string& m) { failure = m; });
  // The one file answer was used up above, so this request reports a failure and comes back as not
  // ok.
  EXPECT_FALSE(common_dialogs().choose_file(nullptr, r).ok);
  set_fake_failure_handler(previous);
  EXPECT_EQ(failure, "the file dialog was asked without a scripted answer");
}

// The toolkit's file dialog speaks the interface's language: its own
// labels come from Qt's translation in Japanese (the setup installs it) and
// stay Qt's English otherwise; the translation is gone once it closes.
TEST(QtCommonDialogs, TheFileDialogsOwnTextsFollowTheInterfacesLanguage) {
  // Without this file the Japanese round could only see English labels, so its absence is reported
  // first.
  ASSERT_TRUE(QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ja.qm"))
      << "Qt's translations are not installed (tools/setup installs them)";
  for (const Language language : {Language::japanese, Language::english}) {
    set_ui_language_override(language);
    QString look_in;
    // Runs inside the dialog's own loop, once it has started.
    QTimer::singleShot(0, [&] {
      auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(d, nullptr);
      look_in = d->labelText(QFileDialog::LookIn);
      d->reject();
    });
    FileDialogRequest r;
    r.open = true;
    r.folder = QDir::tempPath();
    EXPECT_FALSE(common_dialogs().choose_file(nullptr, r).ok);
    if (language == Language::english) {
      EXPECT_EQ(look_in, QString("Look in:"));
    } else {
      // The exact wording belongs to Qt's translation; it only has to be present and differ from
      // the English.
      EXPECT_FALSE(look_in.isEmpty() || look_in == QString("Look in:")) << look_in.toStdString();
    }
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString("Look in:"));
  }
  clear_ui_language_override();
}

TEST(Clipboard, CodePage932ToUnicodeAndBack) {
  // Six kana of two bytes each, then " A". The space also ends the last hex escape: an A right
  // behind \x67 would be read as one more hex digit.
  const std::string sjis = "\x83\x76\x83\x8D\x83\x57\x83\x46\x83\x4E\x83\x67 A";  // "プロジェクト A"
  ASSERT_TRUE(set_clipboard_cp932(sjis));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("プロジェクト A"));
  EXPECT_EQ(clipboard_cp932(), sjis);
  QGuiApplication::clipboard()->setText(QString::fromUtf8("a\u00e9b"));  // é has no CP932 form
  EXPECT_EQ(clipboard_cp932(), "a?b");
  EXPECT_EQ(cp932_to_qstring("ok\x81"), "ok?");  // a lead byte without its trail
}

TEST(WaitCursor, HoldsTheOverrideCursor) {
  {
    WaitCursor wait;
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  // A null cursor means the destructor took its entry off Qt's stack and left nothing behind.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
