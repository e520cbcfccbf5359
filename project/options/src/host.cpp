/*
 * Supplies the message texts and the default surroundings the option code runs in: output, process
 * launching, environment variables and folders. Callers reach these through host(), which returns
 * the installed object or a built-in default that behaves as the base class does. Texts travel
 * through the program in CP932 and become UTF-8 on their way to the console. Several methods also
 * convert paths or values between the program's form and the native one.
 */
#include "kzopt/host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

#include "kzopt/command.h"
#include "kzopt/messages.h"
#include "kzopt/paths.h"
#include "kzsys/drives.h"
#include "kzsys/process.h"
#include "kzsys/text.h"
#include "kzsys/toolroot.h"

namespace kzopt {
namespace {

// The texts in UTF-8; message_text() hands them out in CP932.
const std::map<int, const char*>& texts() {
  static const std::map<int, const char*> t = {
      {msg::kCpuInfoFileName, "%s.csv"},
      {msg::kInvalidHandle, "E4001W: 無効なﾌｧｲﾙ ﾊﾝﾄﾞﾙが関連付けられています。\r"},
      {msg::kOutOfMemory, "E4002W: ﾒﾓﾘ不足です。"},
      {msg::kAccessDenied, "E4100W: ｱｸｾｽが拒否されました。\r"},
      {msg::kTooManyOpenFiles, "E4110W: ｵｰﾌﾟﾝするﾌｧｲﾙが多すぎます。\r"},
      {msg::kDriveNotReady, "E4121W: ﾄﾞﾗｲﾌﾞの準備ができていません。\r"},
      {msg::kDirPathInvalid, "E4122W: ﾃﾞｨﾚｸﾄﾘﾊﾟｽは無効です。\r"},
      {msg::kDirCannotCreate, "E4123W: ﾃﾞｨﾚｸﾄﾘが作成できません。\r"},
      {msg::kDiskFull, "E4125W: 出力先のﾃﾞｨｽｸがいっぱいです。\r"},
      {msg::kCurDirRemove, "E4126W: ｶﾚﾝﾄ ﾃﾞｨﾚｸﾄﾘは削除できません。\r"},
      {msg::kFileCannotCreate, "E4134W: ﾌｧｲﾙを作成できません。\r"},
      {msg::kFileCannotDelete, "E4135W: ﾌｧｲﾙを削除できません。"},
      {msg::kFileNotFound, "E4138W: ﾌｧｲﾙが見つかりません。\r"},
      {msg::kSeekFailed, "E4141W: ｼｰｸに失敗しました。\r"},
      {msg::kSharingViolation, "E4142W: ｱｸｾｽ中に共有違反が発生しました。\r"},
      {msg::kLockViolation, "E4143W: ｱｸｾｽ中にﾛｯｷﾝｸﾞ違反が発生しました。\r"},
      {msg::kSelectFolder, "ﾌｫﾙﾀﾞを選択して下さい。"},
      {msg::kSyntaxToolUndefined, "E4744W: ｼﾝﾀｯｸｽが不正です。\r\r定義されていないﾏｸﾛ記述が存在します。\r"},
      {msg::kErrJumpFormat, "E4760W: 登録されているｴﾗｰｼﾝﾀｯｸｽのﾌｫｰﾏｯﾄが変換できませんでした。\r"},
      {msg::kSyntaxUndefinedMacro, "E4761W: ｼﾝﾀｯｸｽが不正です。\r\r定義されていないﾏｸﾛ記述が存在します。"},
      {msg::kSyntaxNoDelimiter,
       "E4762W: ｼﾝﾀｯｸｽが不正です。\r\r%f, %* の区切りを示す文字が定義されていない為正しく解析できません。"},
      {msg::kSyntaxDuplicate, "E4763W: ｼﾝﾀｯｸｽが不正です。\r\rﾏｸﾛ記述が重複しています。"},
      {msg::kSyntaxBadEscape, "E4764W: ｼﾝﾀｯｸｽが不正です。\r\r\\記述が不正です。"},
      {msg::kSyntaxBadSet, "E4765W: ｼﾝﾀｯｸｽが不正です。\r\r%[]の記述が不正です。"},
      {msg::kSyntaxNoFile, "E4766W: ｼﾝﾀｯｸｽが不正です。\r\r%fが記述されていません。"},
      {msg::kSyntaxBadInSet, "E4767W: ｼﾝﾀｯｸｽが不正です。\r\r%[...]の間に不正なﾏｸﾛ記述が存在します。"},
      {msg::kEditorUndefined, "E4784W: ｼﾝﾀｯｸｽが不正です。\r\r定義されていないﾏｸﾛ記述が存在します。\r"},
      {msg::kEditorDuplicate, "E4785W: ｼﾝﾀｯｸｽが不正です。\r\rﾏｸﾛ記述が重複しています。"},
      {msg::kEditorNoFile, "E4786W: ｼﾝﾀｯｸｽが不正です。\r\r%fが記述されていません。"},
      {msg::kNotInWorkDir, "(実行時のﾃﾞｨﾚｸﾄﾘの指定では使用できません)"},
      {msg::kKindCode, "code"},
      {msg::kKindConst, "const"},
      {msg::kKindData, "data"},
      {msg::kKindIo, "IO"},
      {msg::kKindStack, "stack"},
      {msg::kFileProperties, "ﾌｧｲﾙのﾌﾟﾛﾊﾟﾃｨ"},
  };
  return t;
}

class DefaultHost : public Host {};

DefaultHost g_default;
Host* g_host = &g_default;

// Bytes that cannot be converted are passed on unchanged, so the message is still shown in some
// form.
std::string utf8_of(const std::string& cp932) {
  std::string out;
  return kzsys::sjis_to_utf8(cp932, out) ? out : cp932;
}

}  // namespace

// The lock covers both the lookup and the insertion, so no thread reads the cache while another
// adds to it. An unknown id gives empty text and is not cached. A failed conversion falls back to
// the UTF-8 bytes, and that result is cached.
std::string message_text(int string_id) {
  static std::mutex m;
  static std::map<int, std::string> cache;
  std::lock_guard<std::mutex> lock(m);
  auto c = cache.find(string_id);
  if (c != cache.end()) return c->second;
  auto it = texts().find(string_id);
  if (it == texts().end()) return {};
  std::string out;
  if (!kzsys::utf8_to_sjis(it->second, out)) out = it->second;
  cache[string_id] = out;
  return out;
}

Host::~Host() = default;

// A string_id of 0 adds no message, leaving just before and after. With to_output set, the result
// is 0 and not a button id.
int Host::message_box(int string_id, const std::string& before, const std::string& after, bool to_output,
                      int style) {
  const std::string text = before + (string_id ? message_text(string_id) : std::string()) + after;
  if (to_output) {
    display_string(text + "\r\n", 0);
    return 0;
  }
  std::string shown = utf8_of(text);
  // Many of the stored texts break lines with a lone carriage return, which on a terminal would
  // let one line overwrite the one before.
  for (char& c : shown)
    if (c == '\r') c = '\n';
  std::fprintf(stderr, "%s\n", shown.c_str());
  // Nobody answers: the box gives its last button.
  return (style & 0xF) == kMbOk ? kIdOk : kIdCancel;
}

void Host::display_string(const std::string& text, int) { std::fputs(utf8_of(text).c_str(), stdout); }

void Host::display_color_string(const std::string& text, uint32_t) { display_string(text, 0); }

// Returns 0 when the file can be opened for writing, 2 for an empty path, 3 for a path with no
// native form and 5 for a protected file. Other failures get a code derived from the failed open.
int Host::can_save_file(const std::string& path) {
  if (path.empty()) return 2;
  std::string n;
  if (kzsys::to_native(path, n) != kzsys::NativeStatus::ok) return 3;
  const size_t slash = n.find_last_of('/');
  const std::string name = slash == std::string::npos ? n : n.substr(slash + 1);
  struct stat st;
  // The mode bits are tested apart from the open below because a privileged process can open a
  // file whose write bits are all off. An existing file whose name begins with a dot counts as
  // protected too.
  if (::stat(n.c_str(), &st) == 0 && ((!name.empty() && name[0] == '.') || (st.st_mode & 0222) == 0)) return 5;
  // Without O_CREAT or O_TRUNC the test neither creates a file nor touches its content.
  const int fd = ::open(n.c_str(), O_RDWR);
  if (fd < 0) {
    const int cause = FileCauseOfErrno(errno);
    return errno == ENOENT ? 2 : (cause ? cause : 1);
  }
  ::close(fd);
  return 0;
}

// Converts the program name and out_file to native paths, while the other arguments go on
// unchanged. An empty command or a failed conversion gives -1 before anything is started.
int Host::exec_redirect_file(const std::string& command, const std::string& out_file) {
  std::vector<std::string> argv = SplitCommandLine(command);
  if (argv.empty()) return -1;
  kzsys::ProcessOptions opts;
  if (kzsys::to_native(out_file, opts.stdout_path) != kzsys::NativeStatus::ok) return -1;
  opts.stderr_path = opts.stdout_path;
  argv[0] = kzsys::to_native(argv[0]);
  if (argv[0].empty()) return -1;
  return kzsys::run_process(argv, opts);
}

int Host::exec_command(const std::vector<std::string>& argv, const std::string& cwd,
                       const std::vector<std::string>& env, const std::string& out_file, bool) {
  if (argv.empty()) return -1;
  kzsys::ProcessOptions opts;
  opts.cwd = cwd;
  opts.env = env;
  // Inheritance is requested only for an empty env, so a caller that passes a list must include
  // each variable the child needs.
  opts.inherit_env = env.empty();
  opts.stdout_path = out_file;
  opts.stderr_path = out_file;
  return kzsys::run_process(argv, opts);
}

void Host::stop_command() {}

std::string Host::update_build_info(int, const std::string&) { return {}; }

int Host::manager_mode(int) { return 0; }

std::string Host::env_value(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  if (!v) return {};
  // The conversion of a variable's last value is kept: a build asks for
  // PATH once per command line. The few names asked are looked up in turn.
  struct Last {
    std::string name, raw, text;
  };
  thread_local std::vector<Last> last;
  Last* l = nullptr;
  for (Last& x : last)
    if (x.name == name) l = &x;
  if (!l) l = &last.emplace_back(Last{name, {}, {}});
  // Empty text counts as not yet converted, so a conversion that gave nothing is tried again on
  // the next call.
  if (l->raw != v || l->text.empty()) {
    l->raw = v;
    l->text = kzsys::from_native(v);
  }
  return l->text;
}

bool Host::begin_execution(int) { return true; }
void Host::end_execution() {}

std::string Host::option_directory() { return {}; }

std::string Host::current_directory() {
  char buf[4096];
  if (!::getcwd(buf, sizeof buf)) return {};
  return kzsys::from_native(buf);
}

int Host::xset_rora() { return 0; }

std::string Host::tool_root() { return kzsys::tool_root(); }

Host& host() { return *g_host; }

// Passing null brings back the built-in default. The host is not owned here: the caller must keep
// it alive while it is installed, and can hand the returned pointer back later to restore the
// previous one.
Host* set_host(Host* h) {
  Host* prev = g_host;
  g_host = h ? h : &g_default;
  return prev;
}

}  // namespace kzopt
