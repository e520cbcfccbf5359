// The pre-linker's built-in message texts (English and Japanese), its
// message routine and its help text.
#include <string>

#include "kzprelink/prelinker.h"
#include "kzsys/text.h"

namespace kzprelink {

namespace {

struct Text {
  int number;
  const char* en;
  const char* ja;  // UTF-8 here; printed in EUC-JP or Shift-JIS
};

const Text kTexts[] = {
    {9001, "F9001L: Insufficient memory", "F9001L: メモリが足りません"},
    {9011, "F9011L: Input file is not found (%s)", "F9011L: ファイルが見つかりません (%s)"},
    {9015, "F9015L: File open error (%s)", "F9015L: ファイルがオープンできません (%s)"},
    {9016, "F9016L: File read error (%s)", "F9016L: ファイルからの読み込みができません (%s)"},
    {9017, "F9017L: File write error (%s)", "F9017L: ファイルへの書き込みができません (%s)"},
    {9022, "F9022L: Illegal option name (%s)", "F9022L: オプション名の指定に誤りがあります (%s)"},
    {9023, "F9023L: Illegal option parameter (%s)", "F9023L: パラメータの指定に誤りがあります (%s)"},
    {9027, "F9027L: '-f' option cannot be specified in option file",
     "F9027L: オプションファイル中では '-f' オプションは指定できません"},
    {9030, "F9030L: Missing input file name", "F9030L: 入力ファイル名の指定がありません"},
    {9033, "F9033L: Illegal file format (%s)", "F9033L: ファイルの形式が正しくありません (%s)"},
    {9999, "F9999L: Internal error (%s)", "F9999L: プログラム内部エラーが発生しました (%s)"},
    {9070, "F9070L: Cannot change directory (%s)", "F9070L: ディレクトリを変更できません (%s)"},
    {9072, "F9072L: Compile command process returns error", "F9072L: コンパイルプロセスでエラーが発生しました"},
    {9073, "F9073L: Instantiation assigned to more than one file (%s)",
     "F9073L: 同一の実体生成が複数ファイルで指定されています (%s)"},
    {9074, "F9074L: Instantiation information file is missing (%s)",
     "F9074L: 実体生成情報ファイルが見つかりません (%s)"},
    {4701, "E4701L: Symbol is referenced as an explicit specialization and a generated instantiation (%s)",
     "E4701L: 実体生成されたテンプレート関数と同一の関数が定義されています (%s)"},
    {4702, "E4702L: Error occurred during symbol name decoding (%s)",
     "E4702L: シンボル名のデコーディング中にエラーが発生しました (%s)"},
};

const Text kInvalid = {9999, "F9999L: Internal error (invalid error code)",
                       "F9999L: プログラム内部エラー (不正なエラーコード)"};

const char kHelpEn[] =
    "\nusage :  prelinker [-option ...] object-filename [...]\n"
    "------------\n"
    "options :\n"
    "  -f filename\t: specify input option file\n"
    "  -V\t\t: show start message\n"
    "  -XV\t\t: do not show start message (default)\n"
    "  -help\t\t: show help message\n"
    "  -cmsg\t\t: display message at prelinker end\n"
    "  -Xcmsg\t: suppress display message at prelinker end (default)\n";

const char kHelpJa[] =
    "\n起動法 :  prelinker [-オプション ...] オブジェクトファイル名 [...]\n"
    "------------\n"
    "オプション :\n"
    "  -f ファイル名\t: 入力オプションファイルを指定\n"
    "  -V\t\t: 開始メッセージを表示\n"
    "  -XV\t\t: 開始メッセージ非表示 (デフォルト)\n"
    "  -help\t\t: ヘルプメッセージを表示\n"
    "  -cmsg\t\t: 終了メッセージを表示\n"
    "  -Xcmsg\t: 終了メッセージ非表示 (デフォルト)\n";

// A built-in text in the run's language.
std::string localised(const char* en, const char* ja, int language) {
  if (language == 1) return en;
  std::string out;
  const bool ok = language == 2 ? kzsys::utf8_to_euc(ja, out) : kzsys::utf8_to_sjis(ja, out);
  return ok ? out : std::string(en);
}

}  // namespace

void Prelinker::message(int number, const std::string& detail) {
  const Text* t = &kInvalid;
  for (const Text& x : kTexts)
    if (x.number == number) t = &x;
  std::string text = localised(t->en, t->ja, language_);
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, detail);
  std::fprintf(out_, "*** %s\n", text.c_str());
  ++errors_;
  if (t->number >= 9000) {
    if (completion_line_) std::fprintf(out_, "PRELINKER COMPLETED FOUND %u ERROR\n", errors_);
    release();
    throw PlExit{3};
  }
}

void Prelinker::print_help() { std::fputs(localised(kHelpEn, kHelpJa, language_).c_str(), out_); }

void Prelinker::print_banner() {
  std::fprintf(out_, "Veltrix PreLinker %s\n", "V60L01");
  std::fputs("Copyright (C) 2024 kzsuite project. All rights reserved.\n", out_);
  std::fputs("Licensed for use with the KZ family tool chain.\n", out_);
  if (library_version_) std::fputs("KvOMF Library V03L01R00\n", out_);
}

}  // namespace kzprelink
