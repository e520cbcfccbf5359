/*
 * Supplies the build engine's message texts and settles the character encoding of text on its way
 * to and from the output. Text finds a message by number, prefers the language table's version and
 * otherwise converts its own UTF-8 entry to Shift-JIS; Utf8 converts the other way. ToolLineText
 * brings a line printed by a tool to Shift-JIS where needed, guided by the KVLANG setting the tool
 * ran with. Where a conversion fails, the text is passed on unconverted rather than lost.
 */
#include "kzbld/texts.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "kzprj/message.h"
#include "kzsys/text.h"

namespace kzbld {

std::string Text(int id) {
  // Built once, on the first call; later calls only look up.
  static const std::map<int, const char*> t = {
      {msg::kOutOfMemory, "E4002W: ﾒﾓﾘ不足です。"},
      {msg::kRegistryWrite, "E4011W: ﾚｼﾞｽﾄﾘに登録できませんでした。"},
      {msg::kCommandLine, "E4301W: ﾂｰﾙを起動する為のｺﾏﾝﾄﾞﾗｲﾝの生成ができません。"},
      {msg::kToolStartFailed, "E4302W: 起動に失敗しました。"},
      {msg::kCompileRunning, "E4305W: ｺﾝﾊﾟｲﾙ/ｱｾﾝﾌﾞﾙが起動されています。"},
      {msg::kMakeRunning, "E4306W: ﾒｲｸが起動されています。"},
      {msg::kBuildRunning, "E4307W: ﾋﾞﾙﾄﾞが起動されています。"},
      {msg::kDependRunning, "E4308W: 依存関係の更新が起動されています。"},
      {msg::kToolRunning, "E4309W: ﾂｰﾙが起動されています。"},
      {msg::kProjectSave, "E4202W: ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙにｾｰﾌﾞできませんでした。"},
      {msg::kBadCpuInfo, "E4204W: ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙのCPU情報が不正です。ﾃﾞﾌｫﾙﾄ値を設定します。"},
      {msg::kSetupReadOnly, "E4400W: ｾｯﾄｱｯﾌﾟﾌｧｲﾙは読み取り専用です。ｾｯﾄｱｯﾌﾟ情報の変更は保存できません。"},
      {msg::kDefMissing, "E4401W: ﾃﾞﾊﾞｯｸﾞ環境ﾌｧｲﾙが見つかりません。"},
      {msg::kDefVersion, "E4402W: ﾃﾞﾊﾞｯｸﾞ環境ﾌｧｲﾙのﾌｫｰﾏｯﾄが正しくありません。"},
      {msg::kDirMissingAsk, "E4701W: 指定のﾃﾞｨﾚｸﾄﾘが存在しません。設定しますか?"},
      {msg::kSingleDir, "E4702W: 複数のﾃﾞｨﾚｸﾄﾘ記述はできません。"},
      {msg::kBadEnvValue, "E4703W: 環境変数の設定値が不正です。"},
      {msg::kAborting, "処理を中断しています..."},
      {msg::kDependDone, "依存関係は更新されました"},
      {msg::kListMove, "ｱｾﾝﾌﾞﾙﾘｽﾄﾌｧｲﾙが移動できませんでした。"},
      {msg::kAborted, "終了しました。"},
      {msg::kErrors, "ｴﾗｰが検出されました。"},
      {msg::kChdir, "ｶﾚﾝﾄﾃﾞｨﾚｸﾄﾘの移動ができません。"},
      {msg::kConverting, "ﾛｰﾄﾞﾓｼﾞｭｰﾙｺﾝﾊﾞｰﾀを起動しています..."},
      {msg::kLibrary, "ﾗｲﾌﾞﾗﾘを作成しています..."},
      {msg::kLinking, "ﾘﾝｸしています..."},
      {msg::kFatal, "致命的ｴﾗｰが検出されました。"},
      {msg::kNoErrors, "ｴﾗｰは検出されませんでした。"},
      {msg::kNoMembers, "ﾌﾟﾛｼﾞｪｸﾄﾒﾝﾊﾞにｺﾝﾊﾟｲﾙ/ｱｾﾝﾌﾞﾙ対象ﾌｧｲﾙが登録されていません。"},
      {msg::kNoExecutable, "環境変数のPATHで指定されたﾃﾞｨﾚｸﾄﾘに実行ﾌｧｲﾙが存在しません。"},
      {msg::kUpToDate, "最新のﾛｰﾄﾞﾓｼﾞｭｰﾙﾌｧｲﾙが存在します。"},
      {msg::kSeparator, "------------------------------"},
      {msg::kStartFailed, "起動に失敗しました。"},
      {msg::kDependStart, "依存関係を更新しています..."},
      {msg::kBuildStart, "ﾋﾞﾙﾄﾞを開始します..."},
      {msg::kCompileStart, "ｺﾝﾊﾟｲﾙ/ｱｾﾝﾌﾞﾙを開始します..."},
      {msg::kMakeStart, "ﾒｲｸを開始します..."},
      {msg::kWarnings, "警告が検出されました。"},
      {msg::kEnvKvlang, "言語ﾂｰﾙのﾒｯｾｰｼﾞのｺｰﾄﾞ系を指定します。\r\nASCII:ﾒｯｾｰｼﾞは英語で出力されます\r\nSJIS:ﾒｯｾｰｼﾞは日本語で出力されます"},
      {msg::kEnvKvtool, "言語ﾂｰﾙをｲﾝｽﾄｰﾙしたﾃﾞｨﾚｸﾄﾘを指定します。\r\n通常はVeltrix Dadurizevと言語ﾂｰﾙを同じﾃﾞｨﾚｸﾄﾘに\r\nｲﾝｽﾄｰﾙしてください。\r\nﾃﾞｨﾚｸﾄﾘを複数記述することはできません。"},
      {msg::kEnvInclude, "標準ﾍｯﾀﾞﾌｧｲﾙの検索を行うﾃﾞｨﾚｸﾄﾘを設定します。\r\nﾌﾟﾛｼﾞｪｸﾄに依存するｲﾝｸﾙｰﾄﾞﾌｧｲﾙの検索ﾃﾞｨﾚｸﾄﾘは、\r\nﾂｰﾙｵﾌﾟｼｮﾝの設定のｲﾝｸﾙｰﾄﾞﾊﾟｽの指定で行ってください。\r\nCｺﾝﾊﾟｲﾗは複数のﾃﾞｨﾚｸﾄﾘ記述を許していません。"},
      {msg::kEnvLibrary, "ﾃﾞﾌｫﾙﾄでﾘﾝｸするﾗｲﾌﾞﾗﾘのﾃﾞｨﾚｸﾄﾘを指定します。\r\nﾃﾞｨﾚｸﾄﾘを複数記述する場合は;をﾃﾞｨﾚｸﾄﾘ名の区切り記号\r\nであると解釈します。"},
      {msg::kEnvOpt, "ﾃﾞﾌｫﾙﾄｵﾌﾟｼｮﾝﾌｧｲﾙのﾃﾞｨﾚｸﾄﾘを指定します。\r\nﾃﾞｨﾚｸﾄﾘを複数記述することはできません。"},
      {msg::kEnvPath, "PATHを設定します。\r\n言語ﾂｰﾙの実行ﾌｧｲﾙは言語ﾂｰﾙをｲﾝｽﾄｰﾙしたﾃﾞｨﾚｸﾄﾘ\r\n+BINﾃﾞｨﾚｸﾄﾘに存在します。"},
      {msg::kEnvTmp, "ﾃﾝﾎﾟﾗﾘﾌｧｲﾙを作成する作業ﾃﾞｨﾚｸﾄﾘを指定します。\r\nﾃﾞｨﾚｸﾄﾘを複数記述できません。"},
      {msg::kConfigWord, "構成"},
      {msg::kTrustSteps,
       "I4690W: このﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙにはﾋﾞﾙﾄﾞ時に実行するｺﾏﾝﾄﾞが含まれています。実行しますか?"},
  };
  auto it = t.find(id);
  // Checked before the language table is asked, so that table can replace a text but not add a
  // number that is absent here.
  if (it == t.end()) return {};
  // The module's language table first (its English texts).
  if (std::string own = kzprj::ModuleMessageText(id); !own.empty()) return own;
  std::string out;
  if (!kzsys::utf8_to_sjis(it->second, out)) out = it->second;
  return out;
}

std::string Utf8(const std::string& cp932) {
  std::string u;
  return kzsys::sjis_to_utf8(cp932, u) ? u : cp932;
}

std::string ToolLineText(const std::string& line, const std::vector<std::string>& env) {
  // ASCII bytes need no conversion. The cast matters where char is signed, since a byte such as
  // 0x82 would be negative and pass as below 0x80.
  if (std::all_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) return line;
  // An empty environment is the inherited one.
  std::string kvlang;
  if (env.empty()) {
    if (const char* v = std::getenv("KVLANG")) kvlang = v;
  }
  // A list that is given counts alone: if it has no KVLANG, the value stays empty and our own
  // environment is not looked at. Of several entries the last one wins.
  for (const std::string& e : env)
    if (e.rfind("KVLANG=", 0) == 0) kvlang = e.substr(7);
  // With these two values the line goes through untouched, as the tool wrote it; with any other
  // value, or none, it is taken as UTF-8.
  if (kvlang == "SJIS" || kvlang == "EUC") return line;
  std::string out;
  return kzsys::utf8_to_sjis(line, out) ? out : line;
}

}  // namespace kzbld
