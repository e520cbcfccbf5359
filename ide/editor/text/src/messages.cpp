// The editor's message and string texts by id, in UTF-8, delivered in
// code page 932 (converted once, on first use), and the formatting of their
// inserts.
#include "kzedtext/messages.h"

#include <map>
#include <mutex>

#include "kzsys/text.h"

namespace kzedtext {

namespace {

// Holds the text table and turns ids into finished messages. MessageText converts the whole table
// on its first call and then only looks ids up; FormatMessage passes the found text to FormatText,
// which puts in the arguments. Arguments arrive as text, so a caller must turn numbers into digits
// first.
struct Text {
  int id;
  const char* utf8;
};

// Japanese texts of the editor's string table.
const Text kTexts[] = {
    {1403, "ﾌｧｲﾙが大きすぎるため、すべて表示することはできません。"},
    {1406, "次の行が長すぎます。\r\nｵｰﾊﾞｰした文字は切り捨てられます。保存しないで下さい。\r\n%s"},
    {1407, "ﾃｷｽﾄが大きすぎます。\r\n%lu文字しか保存できません。"},
    {1408, "ﾌｧｲﾙを書き込めません。読取専用です。"},
    {1409, "ﾌｧｲﾙが作成できませんでした。\r\nﾌｧｲﾙ名を確認してください。"},
    {1410, "不正な文字 %s がﾌｧｲﾙのﾃｷｽﾄ中に見つかりました。\n半角空白に変更して表示しますか？"},
    {1411, "%lu行が長すぎます。\r\nｵｰﾊﾞｰした文字は切り捨てられます。"},
    {1412, "ﾒﾓﾘが足りません。文字列を作成できませんでした。"},
    {1413, "%lu個の文字列を検索しました。"},
    {1414, "%lu個の文字列を置換しました。"},
    {1415, "GDI ﾘｿｰｽの作成に失敗しました。"},
    {1416, "文字列<%1>を含む行が、%2!u!行検索されました。 "},
    {1417, "ﾌｧｲﾙﾒﾓﾘの確保に失敗したため、ﾌｧｲﾙ検索は中断されました。"},
    {1419, "Cｷｰﾜｰﾄﾞﾌｧｲﾙがｵｰﾌﾟﾝできません。"},
    {1420, "ASMｷｰﾜｰﾄﾞﾌｧｲﾙがｵｰﾌﾟﾝできません。"},
    {1421, "拡張ｷｰﾜｰﾄﾞﾌｧｲﾙがｵｰﾌﾟﾝできません。"},
    {1422, "C++ｷｰﾜｰﾄﾞﾌｧｲﾙがｵｰﾌﾟﾝできません。"},
    {1423, "該当する行はありません。"},
    {1427, "%sｷｰﾜｰﾄﾞﾌｧｲﾙが作成できません。(ﾊﾟｽ：%s)"},
    {1428, "%sｷｰﾜｰﾄﾞﾌｧｲﾙが読み取りﾓｰﾄﾞで読み取れません。(ﾊﾟｽ：%s)"},
    {1429, "C"},
    {1430, "ASM"},
    {1431, "拡張"},
    {1432, "C++"},
    {1433, "「汎用1」"},
    {1434, "「汎用2」"},
    {1435, "「汎用3」"},
    {1436, "「汎用4」"},
    {1437, "「%s」ﾀﾞｲｱﾛｸﾞの作成に失敗しました。"},
    {1438, "ﾀｸﾞ一覧"},
    {1439, "検索"},
    {1440, "置換"},
    {1441, "全て置換(&L)"},
    {1442, "置換する文字列(&E)："},
    {1443, "置換(&P)"},
    {1444, "文字列の置換が終了しました。"},
    {1445, "文字列の検索が終了しました。"},
    {1446, "「指定行へｼﾞｬﾝﾌﾟ」"},
    {1448, "印刷ﾄﾞﾗｲﾊﾞが正しくｲﾝｽﾄｰﾙされていないため、印刷できません。"},
    {1449, "ﾌﾟﾚﾋﾞｭｰ"},
    {1450, "----------------"},
    {1451, "(無題)"},
    {1454, "検索ダイアログ"},
    {1455, "置換ダイアログ"},
    {1456, "ジャンプダイアログ"},
    {1457, "タグ一覧ダイアログ"},
    {1458, "印刷設定ダイアログ"},
    {1462, "編集されていないﾌｧｲﾙの上書き保存が禁止されているため、保存しません。"},
    {1464, "命名規則によって指定されているﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙのﾌｧｲﾙ名が長すぎます。"},
    {1465, "ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙのﾌｧｲﾙ名が上書き保存されるﾌｧｲﾙのﾌｧｲﾙ名と同じです。\r\nﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙを作成しません。"},
    {1466, "ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙのﾌｧｲﾙ名が長すぎます。\r\nﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙを作成しません。"},
    {1467, "ﾌｧｲﾙ %s は読取専用です。\r\nﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙを作成しません。"},
    {1468, "ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙ %s を作成できませんでした。"},
    {1470, "%1用ｽﾀｯｸの確保に失敗しました。(%2!u!ﾊﾞｲﾄ)"},
    {1471, "Undo"},
    {1472, "Redo"},
    {1473, "Undoﾊﾞｯﾌｧのｻｲｽﾞを超えたため、直前の操作を元に戻す事はできません。"},
    {1474, "ﾌｧｲﾙ %s 内の検索でﾒﾓﾘの確保に失敗しました。"},
    {1475, "ﾌｧｲﾙ %s にｱｸｾｽできませんでした。"},
};

}  // namespace

const std::string& MessageText(int id) {
  static std::once_flag once;
  static std::map<int, std::string> table;
  // Concurrent first callers wait until the table is full. Afterwards it is only read, so lookups
  // need no lock and returned references stay valid.
  std::call_once(once, [] {
    for (const Text& t : kTexts) {
      std::string sjis;
      // A text that cannot be converted is kept in UTF-8, so its id still finds something.
      if (!kzsys::utf8_to_sjis(t.utf8, sjis)) sjis = t.utf8;
      table.emplace(t.id, std::move(sjis));
    }
  });
  // Static, because an unknown id must also return a reference that outlives the call.
  static const std::string empty;
  auto it = table.find(id);
  return it == table.end() ? empty : it->second;
}

std::string FormatMessage(int id, std::initializer_list<std::string_view> args) {
  return FormatText(MessageText(id), args);
}

// "%s" and "%lu" take the next argument in turn, while "%1" to "%9" pick by position and do not
// advance that count. For example, "%2!u!-%1" with "a" and "7" gives "7-a". Inserted text is not
// scanned again, so a "%s" inside a path comes out unchanged.
std::string FormatText(std::string_view fmt, std::initializer_list<std::string_view> args) {
  std::string out;
  const std::string_view* a = args.begin();
  size_t next = 0;
  // A marker without a matching argument inserts nothing instead of reading past the list.
  auto arg = [&](size_t k) { return k < args.size() ? a[k] : std::string_view(); };
  for (size_t i = 0; i < fmt.size(); ++i) {
    // Insert markers are ASCII and never trail bytes of code page 932.
    if (fmt[i] != '%' || i + 1 >= fmt.size()) {
      out += fmt[i];
      continue;
    }
    const std::string_view rest = fmt.substr(i + 1);
    if (rest.substr(0, 2) == "lu") {
      out += arg(next++);
      // Skips "lu"; the loop's own increment steps over the third byte of the marker.
      i += 2;
    } else if (rest[0] == 's') {
      out += arg(next++);
      i += 1;
    } else if (rest[0] >= '1' && rest[0] <= '9') {
      out += arg(static_cast<size_t>(rest[0] - '1'));
      i += 1;
      // Drops a format part such as "!u!" by moving to its closing mark; without a closing mark
      // the "!" is copied as text.
      if (i + 1 < fmt.size() && fmt[i + 1] == '!') {
        const size_t close = fmt.find('!', i + 2);
        if (close != std::string_view::npos) i = close;
      }
    } else if (rest[0] == '%') {
      out += '%';
      i += 1;
    } else {
      // Copies only the percent sign of an unknown marker; the next pass handles the byte after
      // it, so "%x" stays "%x".
      out += fmt[i];
    }
  }
  return out;
}

}  // namespace kzedtext
