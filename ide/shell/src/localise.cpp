// The localisation table of the shell's dialogs and its procedure.
#include "kzshell/localise.h"

#include <QAbstractButton>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include "kzui/dialog.h"

namespace kzshell {

namespace {

struct ControlText {
  int id;
  const char* ja;
  const char* en;
};
struct DialogTexts {
  int id;
  const char* ja;
  const char* en;
  std::initializer_list<ControlText> controls;
};

// Texts whose string pair the table lacks are empty.
const DialogTexts kDialogs[] = {
    {1200, "ﾊﾞｰｼﾞｮﾝ情報", "Version information", {}},
    {1300, "ﾀﾞｲｱﾛｸﾞ", "Dialog",
     {{1402, "", ""}, {1403, "", ""}, {1404, "", ""}, {1405, "", ""}, {1406, "", ""}, {1407, "", ""},
      {1408, "", ""}, {1409, "", ""}, {1410, "", ""}, {1411, "", ""}, {1412, "", ""}, {1413, "", ""},
      {1414, "", ""}, {1415, "", ""}}},
    {1301, "ｼﾞｬﾝﾌﾟ", "Jump", {{1416, "指定形式(&T):", "&Type:"}, {1418, "表示位置(&P):", "&Position:"}}},
    {1302, "中断ﾀﾞｲｱﾛｸﾞ", "Abort dialog",
     {{1420, "処理中です", "Processing"}, {1421, "Progress1", "Progress1"}, {1422, "中断(&A)", "&Abort"},
      {1423, "", ""}}},
    {1310, "新規作成", "New", {{1450, "ﾌｧｲﾙの種類(&F):", "&File type:"}}},
    {1311, "開く", "Open", {{1452, "ﾌｧｲﾙの種類(&F):", "&File type:"}}},
    {1312, "上書き保存", "Overwrite save", {{1454, "ﾌｧｲﾙの種類(&F):", "&File type:"}}},
    {1313, "名前を付けて保存", "Save as", {{1456, "ﾌｧｲﾙの種類(&F):", "&File type:"}}},
    {1330, "ｷｰ定義", "Key Definition",
     {{1550, "種類(&K):", "&Kind:"}, {1552, "機能一覧(&F):", "&Function List:"},
      {1554, "新しい割り当て(&A):", "&Assign Key:"}, {1555, "Hotkey1", "Hotkey1"},
      {1556, "現在の設定(&N):", "&New Assign:"}, {1558, "説明", "Explain"}, {1559, "", ""},
      {1560, "設定(&S)", "&Set"}, {1561, "削除(&D)", "&Delete"}, {1562, "ﾘｾｯﾄ(&R)", "&Reset"},
      {1563, "定義一覧(&E)...", "D&efinition list..."}}},
    {1331, "ｷｰ定義ﾘｽﾄ", "Key definition list", {}},
    {1320, "検索", "Find",
     {{1580, "検索する文字列(&N)：", "Fi&nd what:"}, {1581, "単語単位で探す(&W)", "Match &whole word only"},
      {1582, "大文字と小文字を区別する(&C)", "Match &case"}, {1583, "正規表現(&E)", "R&egular Expressions"},
      {1584, "あいまい検索(&M)", "A&mbiguous"}, {1585, "上へ(&U)", "&Up"}, {1586, "下へ(&D)", "&Down"},
      {1587, "ｶｰｿﾙ(&S)", "Cur&sor"}, {1588, "ﾃｷｽﾄ先頭(&T)", "&Top"}, {1589, "ﾃｷｽﾄ末尾(&B)", "&Bottom"},
      {1594, "次を検索(&F)", "&Find Next"}, {1590, "すべて検索(&A)", "&All Find"}, {1591, "方向", "Direction"},
      {1592, "位置", "Position"}}},
    {1332, "ﾒﾆｭｰ一覧", "Menu List",
     {{1576, "種類(&K):", "&Kind:"}, {1575, "機能一覧(&F):", "&Function List:"}, {1573, "説明", "Explain"},
      {1572, "", ""}, {1574, "設定(&S)", "&Set"}}},
};

void set_text(QWidget* w, const QString& text) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
  else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
  else if (auto* g = qobject_cast<QGroupBox*>(w)) g->setTitle(text);
  else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
  else w->setWindowTitle(text);
}

QString text_of(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  return QString();
}

}  // namespace

QFont dialog_font(bool english) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  f.setPointSize(english ? 8 : 9);
  return f;
}

QFont fixed_font(bool english) {
  QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  f.setPointSize(english ? 8 : 9);
  return f;
}

int localise_dialog(QWidget* dialog, int id, bool english, bool use_fixed_font) {
  if (!dialog) return 0;
  const QFont font = use_fixed_font ? fixed_font(english) : dialog_font(english);
  for (const DialogTexts& d : kDialogs) {
    if (d.id != id) continue;
    dialog->setWindowTitle(QString::fromUtf8(english ? d.en : d.ja));
    for (const ControlText& c : d.controls) {
      QWidget* w = kzui::find_control(dialog, c.id);
      if (!w) continue;
      w->setFont(font);
      set_text(w, QString::fromUtf8(english ? c.en : c.ja));
    }
    break;
  }
  if (QWidget* cancel = kzui::find_control(dialog, kzui::kIdCancel)) {
    cancel->setFont(font);
    // A Cancel button made by the framework already reads "ｷｬﾝｾﾙ" in
    // Japanese: that is a Cancel too, and only other texts become "閉じる".
    const QString current = text_of(cancel);
    const QString cancel_ja = QString::fromUtf8("ｷｬﾝｾﾙ");
    if (!english) set_text(cancel, current == "Cancel" || current == cancel_ja ? cancel_ja : QString::fromUtf8("閉じる"));
  }
  return 0;
}

}  // namespace kzshell
