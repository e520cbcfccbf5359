/*
 * Turns message numbers into text and puts the text before the user through an exchangeable
 * MessageUi. A text is looked for first in a source that another module may set, then in the table
 * below, and last in kzopt. Inside the model texts travel in CP932; the default MessageUi converts
 * them to UTF-8 as it prints. ManMessageBox joins the text with what the caller puts before and
 * after it, then sends it either to the output or to a box whose button is the return value. The
 * current MessageUi and the text source are shared by the whole process and are set without a
 * lock.
 */
#include "kzprj/message.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "kzopt/paths.h"
#include "kzprj/context.h"
#include "kzsys/drives.h"
#include "kzsys/text.h"

namespace kzprj {
namespace {

// The model's own texts in UTF-8; MessageText hands them out in CP932.
const std::map<int, const char*> kTexts = {
    {msg::kOptionDataInvalid,
     "E4023W: ﾂｰﾙｵﾌﾟｼｮﾝﾃﾞｰﾀが不正です。\rﾂｰﾙのｵﾌﾟｼｮﾝはﾃﾞﾌｫﾙﾄ値が再設定されました。"},
    {msg::kDirUnreachable, "E4127W: このﾃﾞｨﾚｸﾄﾘにｱｸｾｽできません。\r"},
    {msg::kAskDeleteSetupFile, "I0230W: ﾃﾞﾊﾞｯｸﾞ環境ﾌｧｲﾙは既に存在します。削除しますか?\r"},
    {msg::kChangedOnDisk, "I0231W: ﾌｧｲﾙは読み込んだ後に他のﾌﾟﾛｸﾞﾗﾑで変更されています。上書きしますか?\r"},
    {msg::kFileCannotCopy, "E4137W: ﾌｧｲﾙをｺﾋﾟｰできません。\r"},
    {msg::kProjectFileFormat, "E4200W: ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙのﾌｫｰﾏｯﾄが正しくありません。\r"},
    {msg::kTargetDirMissing,
     "E4205W: ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙに記述されているﾀｰｹﾞｯﾄﾌｧｲﾙﾃﾞｨﾚｸﾄﾘが存在しません。ﾃﾞｨﾚｸﾄﾘを作成しますか?\r"},
    {msg::kLstDirMissing,
     "E4206W: ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙに記述されているﾘｽﾄﾌｧｲﾙﾃﾞｨﾚｸﾄﾘが存在しません。ﾃﾞｨﾚｸﾄﾘを作成しますか?\r"},
    {msg::kObjDirMissing,
     "E4207W: ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙに記述されているｵﾌﾞｼﾞｪｸﾄﾌｧｲﾙﾃﾞｨﾚｸﾄﾘが存在しません。ﾃﾞｨﾚｸﾄﾘを作成しますか?\r"},
    {msg::kContinueAdding, "E4239W: ﾒﾝﾊﾞの追加処理を継続しますか？"},
    {msg::kMemberRegistered, "E4240W: 既に登録済みのﾒﾝﾊﾞです。\r"},
    {msg::kMemberNameRegistered, "E4241W: このﾌｧｲﾙ名は既に登録されています。\r"},
    {msg::kTooManyFiles, "E4243W: 選択したﾌｧｲﾙが多すぎます。"},
    {msg::kConversionDone,
     "I0205W: ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙの変換が終了しました。\rﾒｲｸを実行する前に依存関係の更新をおこなってください。"},
    {msg::kCsvTooOld, "E4020W: CPU情報ﾌｧｲﾙのﾊﾞｰｼﾞｮﾝが古いです。"},
    {msg::kCsvChipKind, "E4021W: CPU情報ﾌｧｲﾙに記述されているﾁｯﾌﾟ種別は対象ではありません。"},
    {msg::kFileCannotRead, "E4132W: ﾌｧｲﾙを読み込めません。"},
    {msg::kFileCannotWrite, "E4133W: ﾌｧｲﾙが書き込めません。"},
    {msg::kFileMissing, "E4138W: ﾌｧｲﾙが見つかりません。\r"},
    {msg::kProjectOtherMcu, "E4201W: ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙはMCUﾀｲﾌﾟが異なるのでｵｰﾌﾟﾝすることはできません。\r"},
    {msg::kProjectCannotSave, "E4202W: ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙにｾｰﾌﾞできませんでした。\r"},
    {msg::kProjectNameInWorkspace,
     "E4203W: 選択されたﾌﾟﾛｼﾞｪｸﾄと同じ名前のﾌﾟﾛｼﾞｪｸﾄが、現在のﾜｰｸｽﾍﾟｰｽ内に既に存在します｡"},
    {msg::kWorkspaceOtherMcu, "E4235W: ﾜｰｸｽﾍﾟｰｽﾌｧｲﾙはMCUﾀｲﾌﾟが異なるのでｵｰﾌﾟﾝすることはできません。"},
    {msg::kCannotBeSubProject, "E4310W: 指定したﾌﾟﾛｼﾞｪｸﾄはｻﾌﾞﾌﾟﾛｼﾞｪｸﾄとして登録できません。"},
    {msg::kTargetMcuMissing, "E4403W: ﾀｰｹﾞｯﾄMCUが見つかりません。CPU情報ﾌｧｲﾙを指定しますか?\r"},
    {msg::kConfigNameInvalid, "E4661W: 構成名が不正です。"},
    {msg::kOldProjectFile,
     "I0200W: 以前のﾊﾞｰｼﾞｮﾝのﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙです。変換しますか?\r%s\r元のﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙのﾊﾞｯｸｱｯﾌﾟは %s で作成します｡"},
    {msg::kOptionDataReadOnly,
     "I0201W: ﾂｰﾙのｵﾌﾟｼｮﾝﾃﾞｰﾀﾌｧｲﾙは読み取り専用です。\rﾂｰﾙｵﾌﾟｼｮﾝの変更は保存されません。\r"},
    {msg::kProjectReadOnly,
     "I0203W: このﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙは読み取り専用です。\rﾌﾟﾛｼﾞｪｸﾄへの変更は保存されません。\r"},
    {msg::kAskSaveWorkspace, "I0208W: ﾜｰｸｽﾍﾟｰｽへの変更を保存しますか?"},
    {msg::kDatCannotSave, "I0215W: ﾌｧｲﾙの保存に失敗しました｡\r変更した内容は保存されません｡\r"},
    {8073, "E4209W: ﾜｰｸｽﾍﾟｰｽﾌｧｲﾙのﾌｫｰﾏｯﾄが正しくありません。"},
    {8077, "E4213W: 指定できない文字が含まれています。"},
    {8080, "E4216W: ﾜｰｸｽﾍﾟｰｽにｾｰﾌﾞできませんでした｡"},
    {8085, "E4221W: 指定のﾃﾞｨﾚｸﾄﾘが存在しません。\rﾃﾞｨﾚｸﾄﾘを作成しますか?"},
    {8100, "E4236W: ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙを指定してください。"},
    {8102, "E4238W: ﾜｰｸｽﾍﾟｰｽには、既にKERNIVAﾌﾟﾛｼﾞｪｸﾄが登録されています。"},
    {8311, "I0202W: 既にﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙは存在します。上書きしますか？"},
    {8323, "I0214W: このﾜｰｸｽﾍﾟｰｽﾌｧｲﾙは読み取り専用です｡\rﾜｰｸｽﾍﾟｰｽへの変更は保存されません｡"},
    {8326, "I0217W: 既にﾜｰｸｽﾍﾟｰｽﾌｧｲﾙが存在します｡"},
    {msg::kOpenWorkspaceInstead, "I0218W: 対応するﾜｰｸｽﾍﾟｰｽを指定されたﾌﾟﾛｼﾞｪｸﾄの代わりに開きます｡"},
    {msg::kTargetMcuChanged, "I0220W: ﾀｰｹﾞｯﾄMCUが変更されました。CPU情報をﾃﾞﾌｫﾙﾄ値に変更します。"},
    {msg::kCsvChanged, "I0226W: CPU情報ﾌｧｲﾙが変更されました。CPU情報をﾃﾞﾌｫﾙﾄ値に変更します。よろしいですか?"},
    {msg::kPathWithoutStoredForm,
     "E4244W: ﾌﾟﾛｼﾞｪｸﾄﾌｧｲﾙやﾜｰｸｽﾍﾟｰｽﾌｧｲﾙに保存できない文字を含むﾊﾟｽは使用できません。\r"},
    {msg::kSetDirectoriesAgain, "I0209W: [ﾌﾟﾛｼﾞｪｸﾄ]-[ﾌﾟﾛｼﾞｪｸﾄ設定]でﾃﾞｨﾚｸﾄﾘを再設定してください。"},
};

MessageUi g_default_ui;
// Not null at any time: SetMessageUi puts the default back when it is given null, so callers use
// it unchecked.
MessageUi* g_ui = &g_default_ui;

// Text that cannot be converted is shown with its bytes as they are rather than lost.
std::string utf8_of(const std::string& cp932) {
  std::string out;
  return kzsys::sjis_to_utf8(cp932, out) ? out : cp932;
}

bool pair_is(const std::string& t, const char* code) {
  return t.size() >= 2 && kzopt::EqualNoCase(t.substr(0, 2), code);
}

}  // namespace

MessageUi::~MessageUi() = default;

// Prints to stderr and answers at once without asking. The low four bits of style select the
// buttons. Yes/no questions get yes, so a question about creating a directory goes ahead;
// retry/cancel gets cancel.
int MessageUi::show(const std::string& text, int style, int) {
  std::string shown = utf8_of(text);
  for (char& c : shown)
    if (c == '\r') c = '\n';
  std::fprintf(stderr, "%s\n", shown.c_str());
  switch (style & 0xF) {
    case kMbYesNo:
    case kMbYesNoCancel: return kIdYes;
    case kMbRetryCancel: return kIdCancel;
    default: return kIdOk;
  }
}

int MessageUi::show_message(uint32_t, const std::string& text, int style, int help) {
  return show(text, style, help);
}

void MessageUi::output(const std::string& text) { std::fputs(utf8_of(text).c_str(), stdout); }

// Returns null when the default was in use, so a caller can pass the result back later to restore
// the former state. The pointer is only kept, not owned: ui must live until it is replaced.
MessageUi* SetMessageUi(MessageUi* ui) {
  MessageUi* old = g_ui == &g_default_ui ? nullptr : g_ui;
  g_ui = ui ? ui : &g_default_ui;
  return old;
}

static MessageTextSource g_text_source = nullptr;

void SetMessageTextSource(MessageTextSource source) { g_text_source = source; }

// Empty means that there is no source or that it has no text for this id; MessageText then looks
// further.
std::string ModuleMessageText(int id) {
  if (!g_text_source) return {};
  const std::string own = g_text_source(id);
  std::string out;
  if (own.empty() || !kzsys::utf8_to_sjis(own, out)) return own;
  return out;
}

std::string MessageText(int id) {
  // Asked before the cache and not stored in it, so a newly set source takes effect even for ids
  // already shown.
  if (std::string own = ModuleMessageText(id); !own.empty()) return own;
  static std::mutex m;
  static std::map<int, std::string> cache;
  std::lock_guard<std::mutex> lock(m);
  if (auto c = cache.find(id); c != cache.end()) return c->second;
  auto it = kTexts.find(id);
  // Texts from kzopt are returned without being cached; the cache holds entries of kTexts alone.
  if (it == kTexts.end()) return kzopt::message_text(id);
  std::string out;
  if (!kzsys::utf8_to_sjis(it->second, out)) out = it->second;
  return cache[id] = out;
}

// Without an icon in style, the first two characters decide: a text starting with I0230W gets the
// information icon, one starting with E4137W matches no pair and gets the exclamation. A caller's
// text put before the message hides this code.
int MessageIcon(const std::string& t, int style) {
  if (style & kIconInformation) return kIconInformation;
  if (style == kIconExclamation) return kIconExclamation;
  if (style == kIconStop) return kIconStop;
  if (pair_is(t, "I0") || pair_is(t, "W1")) return kIconInformation;
  if (pair_is(t, "F9")) return kIconStop;
  return kIconExclamation;
}

// With output set, the text goes out with a line end, style is not used and the result is 0. An id
// of 0 adds no text of its own.
int ManMessageBox(uint32_t id, std::string before, std::string after, int output, int style) {
  std::string t = std::move(before);
  if (id) t += MessageText(static_cast<int>(id));
  t += after;
  if (output) {
    g_ui->output(t + "\r\n");
    return 0;
  }
  // Only this range has a help number: 8209 passes 8209 on, 8311 passes 0.
  const int help = id >= 8007 && id <= 8282 ? static_cast<int>(id) : 0;
  return g_ui->show_message(id, t, style | MessageIcon(t, style), help);
}

bool StoredPathForm(const std::string& native, std::string& stored) {
  if (kzsys::from_native(native, stored) == kzsys::NativeStatus::ok) return true;
  ManMessageBox(msg::kPathWithoutStoredForm, "", kzsys::message_form(native), 0, kMbOk);
  stored.clear();
  return false;
}

// A leading slash marks a path already in native form. A path that has no native form is shown as
// it came.
std::string MessagePath(const std::string& path) {
  if (!path.empty() && path[0] == '/') return kzsys::message_form(path);
  const std::string native = kzsys::to_native(path);
  return native.empty() ? path : kzsys::message_form(native);
}

// Puts the path on a line of its own below the message. The text for kFileMissing ends in \r, so
// the path follows directly; the text for kFileCannotRead does not, so \r is put before it.
// fallback stands in only for this test and is not part of the result.
std::string MessagePathAfter(uint32_t id, const std::string& path, const std::string& fallback) {
  std::string text = MessageText(static_cast<int>(id));
  if (text.empty()) text = fallback;
  const bool breaks = !text.empty() && (text.back() == '\r' || text.back() == '\n');
  return (breaks ? "" : "\r") + MessagePath(path);
}

int ManMessageBoxText(uint32_t id, const std::string& text, int style) {
  return g_ui->show_message(id, text, style | MessageIcon(text, style), 0);
}

int ModelHost::message_box(int id, const std::string& before, const std::string& after, bool to_output,
                           int style) {
  return ManMessageBox(static_cast<uint32_t>(id), before, after, to_output ? 1 : 0, style);
}

void ModelHost::display_string(const std::string& text, int) { g_ui->output(text); }

std::string ModelHost::option_directory() { return ActiveOptionDirectory(); }

// For C:\a\b.prj and the name x this gives C:\a\x.prj: the old extension stays, so name comes
// without one.
std::string ReplaceFileName(const std::string& path, const std::string& name) {
  return kzopt::SplitPathParts(path, kzopt::kPartDrive | kzopt::kPartDir) + name +
         kzopt::SplitPathParts(path, kzopt::kPartExt);
}

}  // namespace kzprj
