// ccdrive's built-in message texts (English and Japanese) and the message
// routine: errors raise the status to 2, fatal messages end the run with 3.
#include <cstdio>
#include <string>

#include "kzdrv/ccdrive.h"
#include "kzsys/text.h"

namespace kzdrv {

namespace {

struct Text {
  int number;
  const char* en;
  const char* ja;  // UTF-8 here; printed in Shift-JIS or EUC-JP
};

// The number alone sets the severity in message(): rows from 9000 up end the run, lower ones such
// as 4003 only raise the status. Choose the number of a new row accordingly.
const Text kTexts[] = {
    {4001, "option -cpu is not defined", "オプション -cpu が指定されていません"},
    {4003, "illegal cpu name", "不正なCPU名です"},
    {4004, "CPU infomation file not found", "CPU情報ファイルが見つかりません"},
    {4005, "CPU infomation not found", "CPU情報が見つかりません"},
    {9001, "source filename not specified", "ソースファイル名の指定がありません"},
    {9002, "illegal option-name", "オプション名に誤りがあります"},
    {9003, "illegal vaule", "指定値が不正です"},
    {9004, "illegal sub-option", "サブオプションに誤りがあります"},
    {9005, "illegal parameter description", "指定形式に誤りがあります"},
    {9006, "can not open option-file", "オプションファイルがオープンできません"},
    {9007, "nested option-file exceeds 8", "オプションファイルのネストレベルが8を越えました"},
    {9008, "insufficient memory", "メモリ不足です"},
    {9009, "can not open file", "ファイルがオープンできません"},
    {9010, "illegal section specification", "セクション指定に誤りがあります"},
    {9011, "illegal tool-item", "ツールアイテムに誤りがあります"},
    {9012, "tool execute is failed", "ツールの実行が失敗しました"},
    {9013, "illegal source file name", "不正なソースファイル名です"},
    {9014, "internal error", "インターナルエラーが発生しました"},
    {9016, "SIGINT", "SIGINT"},
    {9018, "SIGSEGV", "SIGSEGV"},
    {9019, "SIGTERM", "SIGTERM"},
    {9020, "Mismatch CPU information file version", "CPU情報ファイルのバージョンが適合しません"},
    {9021, "Internal error", "プログラム内部エラーが発生しました"},
    {9022, "Insufficient memory", "メモリが足りません"},
    {9023, "Illegal CPU information file format", "CPU情報ファイルの形式が正しくありません"},
};

const Text* find_text(int number) {
  for (const Text& t : kTexts)
    if (t.number == number) return &t;
  return nullptr;
}

// Language 0 gives the English text. Any other value converts the Japanese one, and a failed
// conversion falls back to English, so a message is still printed.
std::string localised(const Text& t, int language) {
  if (language == 0) return t.en;
  std::string out;
  const bool ok = language == 2 ? kzsys::utf8_to_euc(t.ja, out) : kzsys::utf8_to_sjis(t.ja, out);
  return ok ? out : std::string(t.en);
}

}  // namespace

void Driver::message(int number, const std::string& detail, bool has_detail) {
  // Callers may pass the short form of a 9000 number: 12 becomes 9012.
  if (number < 1000) number += 9000;
  const Text* t = find_text(number);
  std::string line;
  bool fatal = true;
  if (!t) {
    // Needs the 9014 row to stay in kTexts, since the result is used without a null check. An
    // unknown number is fatal because fatal keeps its initial true.
    const Text* internal = find_text(9014);
    line = "*** F9014D : " + localised(*internal, language) + " (errnum " +
           std::to_string(number) + ")\n";
  } else {
    fatal = number >= 9000;
    line = std::string("*** ") + (fatal ? "F" : "E") + std::to_string(number) + "D : " +
           localised(*t, language);
    // An empty detail prints no brackets, even when has_detail is set.
    line += has_detail && !detail.empty() ? " (" + detail + ")\n" : "\n";
  }
  // Opened in append mode and closed again for each message, so earlier messages stay. If the file
  // cannot be opened, the text goes to out_.
  std::FILE* f = s.error_output.empty() ? nullptr : std::fopen(s.error_output.c_str(), "a");
  std::fputs(line.c_str(), f ? f : out_);
  if (f)
    std::fclose(f);
  else
    std::fflush(out_);
  // Thrown only after the text has been closed or flushed, so it is written before the stack
  // unwinds.
  if (fatal) throw DriverExit{3};
  if (status < 2) status = 2;
}

}  // namespace kzdrv
