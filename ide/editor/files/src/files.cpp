// Load and save of the editor's text: detection, the EUC, UTF-16 and line
// end conversions, the illegal-character check, backups and their messages.
#include "kzedfiles/files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "kzedtext/messages.h"
#include "kzedtext/util.h"
#include "kzedtext/wide.h"
#include "kzsys/drives.h"
#include "kzsys/files.h"
#include "kzsys/text.h"

namespace kzedfiles {

using kzedtext::MessageIcon;

namespace {

// In bytes; limits both the name given to Load and the path that backup builds.
constexpr size_t kMaxName = 260;

// The texts are kept in UTF-8 here and turned into code page 932 when FileMessageText is first
// called.
struct Text {
  int id;
  const char* utf8;
};
const Text kFileTexts[] = {
    {1405, "%lu行目"},
    {1463, "ﾊﾞｯｸｱｯﾌﾟﾌｧｲﾙのﾌｧｲﾙ名に次の文字は使用できません。\r\n/\\:;,*?\"<>|"},
    {1476, "ﾌｧｲﾙのUnicodeﾃｷｽﾄは %s ﾊﾞｲﾄ目から読めません。\r\nそれより前のﾃｷｽﾄだけを表示します。"},
    {1477, "ﾌｧｲﾙ %s を書き込めませんでした。\r\n%s\r\nﾌｧｲﾙは変更されていません。"},
};

bool IsPlainAscii(std::string_view bytes) {
  for (char c : bytes)
    if (static_cast<uint8_t>(c) >= 0x80) return false;
  return true;
}

// realpath resolves links and fails unless the path exists, so an empty result tells Load and Save
// that there is no such file.
std::string canonical(const std::string& name) {
  char buf[PATH_MAX];
  if (!realpath(name.c_str(), buf)) return {};
  return buf;
}

}  // namespace

// The table is filled once, under call_once, and not changed afterwards, so the returned
// references stay valid and may be read from several threads.
const std::string& FileMessageText(int id) {
  static std::once_flag once;
  static std::map<int, std::string> table;
  std::call_once(once, [] {
    for (const Text& t : kFileTexts) {
      std::string sjis;
      // A text that cannot be converted is kept as UTF-8 rather than lost.
      if (!kzsys::utf8_to_sjis(t.utf8, sjis)) sjis = t.utf8;
      table.emplace(t.id, std::move(sjis));
    }
  });
  auto it = table.find(id);
  return it == table.end() ? kzedtext::MessageText(id) : it->second;
}

// Two JIS rows share one lead byte: the odd row takes the lower trail bytes, the even row those
// from 0x9F. So 0x2121 becomes 0x8140 and 0x2422 becomes 0x82A0.
uint16_t JisToSjis(uint16_t jis) {
  const unsigned j1 = jis >> 8, j2 = jis & 0xFF;
  if (j1 < 0x21 || j1 > 0x7E || j2 < 0x21 || j2 > 0x7E) return 0;
  // The offset changes after row 0x5E so that the leads jump from 0x9F to 0xE0, over the
  // single-byte katakana range.
  const unsigned s1 = ((j1 + 1) >> 1) + (j1 <= 0x5E ? 0x70 : 0xB0);
  // In an odd row 0x5F gives 0x7E and 0x60 gives 0x80, because 0x7F is not a trail byte.
  const unsigned s2 = j2 + ((j1 & 1) ? (j2 >= 0x60 ? 0x20 : 0x1F) : 0x7E);
  return static_cast<uint16_t>(s1 << 8 | s2);
}

// Undoes JisToSjis: 0x82A0 gives (0x82 - 0x70) * 2 = 0x24 and 0xA0 - 0x7E = 0x22, together 0x2422.
uint16_t SjisToJis(uint16_t sjis) {
  const unsigned s1 = sjis >> 8, s2 = sjis & 0xFF;
  if (!kzsys::sjis_is_lead(static_cast<uint8_t>(s1)) || !kzsys::sjis_is_trail(static_cast<uint8_t>(s2))) return 0;
  unsigned j1 = (s1 - (s1 <= 0x9F ? 0x70 : 0xB0)) << 1;
  unsigned j2;
  if (s2 < 0x9F) {
    // A trail below 0x9F belongs to the odd row of the two, one less than the doubled lead.
    j1 -= 1;
    j2 = s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
  } else {
    j2 = s2 - 0x7E;
  }
  // Leads from 0xF0 up land beyond row 0x7E and give 0; ConvertForSave relies on this to refuse
  // them for EUC.
  if (j1 < 0x21 || j1 > 0x7E || j2 < 0x21 || j2 > 0x7E) return 0;
  return static_cast<uint16_t>(j1 << 8 | j2);
}

namespace {
// The Shift-JIS form of an EUC pair, 0 when the pair has none.
uint16_t euc_pair(uint8_t a, uint8_t b) {
  if (a < 0xA1 || a > 0xFE || b < 0xA1 || b > 0xFE) return 0;
  // EUC is the JIS code with both high bits set, so subtracting 0x8080 leaves the JIS code.
  const uint16_t s = JisToSjis(static_cast<uint16_t>(((a << 8) | b) - 0x8080));
  if (!s || !kzsys::sjis_is_lead(static_cast<uint8_t>(s >> 8)) || !kzsys::sjis_is_trail(static_cast<uint8_t>(s))) return 0;
  return s;
}
}  // namespace

// Goes from the strongest sign to the weakest: the byte-order mark, valid UTF-8, then a scan that
// stops at the first pair taken as Shift-JIS. Plain ASCII and undecided bytes come out as one of
// the Shift-JIS types.
uint16_t DetectFileType(std::string_view bytes, bool japanese) {
  if (bytes.empty()) return kTypeSjisCrLf;
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t n = bytes.size();
  // A byte-order mark counts only at the start.
  if (n >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF))) return kTypeUnicode;
  // UTF-8 sources are read as such: valid UTF-8 with characters beyond
  // ASCII is hardly ever meant as another code page.
  if (kzedtext::IsWideUtf8(bytes)) {
    const size_t lf = bytes.find('\n');
    // A file without any line break counts as the LF type.
    return lf != std::string_view::npos && lf > 0 && bytes[lf - 1] == '\r' ? kTypeUtf8CrLf : kTypeUtf8Lf;
  }
  bool line_end = false, crlf = false, sjis = false, euc = false;
  for (size_t i = 0; i < n && p[i] != 0;) {
    const uint8_t b = p[i];
    if (b == '\n' || (b == '\r' && i + 1 < n && p[i + 1] == '\n')) {
      // Only the first line break sets the line-end type; later ones of another kind do not change
      // it.
      if (!line_end) {
        line_end = true;
        crlf = b == '\r';
      }
      i += b == '\r' ? 2 : 1;
      // Outside Japanese the scan ends here, so "a", LF and then EUC pairs is type 5, where
      // Japanese gives 3.
      if (!japanese) break;
      continue;
    }
    if (i + 1 < n && kzsys::sjis_is_lead(b) && kzsys::sjis_is_trail(p[i + 1])) {
      // 0x8E with 0xA0 to 0xDF is a Shift-JIS pair but also the EUC form of a half-width katakana,
      // so it is stepped over as proof of neither.
      if (b == 0x8E && p[i + 1] >= 0xA0 && p[i + 1] <= 0xDF) {
        i += 2;
        continue;
      }
      sjis = true;
      break;
    }
    if (b >= 0xA1 && b <= 0xFE) {
      // A high byte that starts no EUC pair rules EUC out, even if pairs were found before it.
      if (i + 1 >= n || !euc_pair(b, p[i + 1])) {
        euc = false;
        break;
      }
      euc = true;
      i += 2;
      continue;
    }
    ++i;
  }
  if (!sjis && euc) return crlf ? kTypeEucCrLf : kTypeEucLf;
  return line_end && !crlf ? kTypeSjisLf : kTypeSjisCrLf;
}

// Save uses this to keep the type of the file it replaces. For "a", NUL, "b", LF the scan stops at
// the NUL and says 1; the LF found here makes it 5.
uint16_t RefinedFileType(std::string_view bytes, bool japanese) {
  uint16_t t = DetectFileType(bytes, japanese);
  // The first line break of the whole file, as the load finds it (a NUL
  // before it ends only the detection's scan).
  const size_t lf = bytes.find('\n');
  if (lf != std::string_view::npos) {
    const bool crlf = lf > 0 && bytes[lf - 1] == '\r';
    if (t == kTypeSjisCrLf && !crlf) t = kTypeSjisLf;
    if (t == kTypeEucLf && crlf) t = kTypeEucCrLf;
  }
  return t;
}

// Appends to out. Bytes that form no EUC pair are copied unchanged, for the illegal-character
// check in make_text to find.
void EucToSjisLine(std::string_view line, std::string& out) {
  const auto* p = reinterpret_cast<const uint8_t*>(line.data());
  const size_t n = line.size();
  const size_t base = out.size();
  out.resize(base + n);  // never longer than the input
  char* d = out.data() + base;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = p[i];
    if (b >= 0x8E && i + 1 < n) {
      if (const uint16_t s = euc_pair(b, p[i + 1])) {
        *d++ = static_cast<char>(s >> 8);
        *d++ = static_cast<char>(s & 0xFF);
        ++i;
        continue;
      }
      // The 0x8E prefix is dropped: 0x8E 0xB1 becomes the single byte 0xB1.
      if (b == 0x8E && p[i + 1] >= 0xA0 && p[i + 1] <= 0xDF) {
        *d++ = static_cast<char>(p[++i]);
        continue;
      }
    }
    *d++ = static_cast<char>(b);
  }
  out.resize(static_cast<size_t>(d - out.data()));
}

// Works in two stages: first the units are checked for form, then the well-formed part is
// converted, and if that fails its longest convertible prefix is searched for.
bool DecodeUtf16(std::string_view bytes, std::string& out, size_t* bad_at) {
  out.clear();
  if (bad_at) *bad_at = 0;
  bool big = false;
  size_t at = 0;
  if (bytes.size() >= 2) {
    const auto a = static_cast<uint8_t>(bytes[0]), b = static_cast<uint8_t>(bytes[1]);
    if (a == 0xFF && b == 0xFE) at = 2;
    if (a == 0xFE && b == 0xFF) at = 2, big = true;
  }
  // The division leaves out an odd last byte; the test for whole notices it later.
  std::u16string units((bytes.size() - at) / 2, u'\0');
  const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
  const int lo = big ? 1 : 0, hi = big ? 0 : 1;
  for (size_t k = 0; k < units.size(); ++k, p += 2) units[k] = static_cast<char16_t>(p[lo] | p[hi] << 8);
  // The units up to the first that cannot be read: an unpaired surrogate,
  // or the odd byte at the end.
  size_t good = 0;
  while (good < units.size()) {
    const char16_t u = units[good];
    if (u >= 0xD800 && u <= 0xDBFF && good + 1 < units.size() && units[good + 1] >= 0xDC00 && units[good + 1] <= 0xDFFF) {
      good += 2;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      break;
    } else {
      ++good;
    }
  }
  const bool whole = good == units.size() && (bytes.size() - at) % 2 == 0;
  std::u16string_view v(units.data(), good);
  if (v.empty() || kzsys::utf16_to_sjis(v, out)) {
    // Units are two bytes wide: after a mark, three good units put the bad place at 2 + 2 * 3 = 8.
    if (!whole && bad_at) *bad_at = at + 2 * good;
    return whole;
  }
  // A character without a code page 932 form: the longest prefix that
  // converts (a pair is never split).
  size_t ok = 0, fail = good;
  // A binary search: the first ok units convert and the first fail units do not. It holds because
  // a character without a code spoils every prefix that contains it.
  while (fail - ok > 1) {
    size_t mid = ok + (fail - ok) / 2;
    if (mid > 0 && v[mid - 1] >= 0xD800 && v[mid - 1] <= 0xDBFF) --mid;
    // Stepping back off a pair may land on ok itself; without this the range would stop shrinking
    // and the loop would not end.
    if (mid <= ok) mid = ok + 1;
    std::string probe;
    if (kzsys::utf16_to_sjis(v.substr(0, mid), probe)) {
      ok = mid;
      // Leaves in out the text of the longest prefix converted so far.
      out.swap(probe);
    } else {
      fail = mid;
    }
  }
  // No prefix converted, so nothing the failed conversion of the whole may have left in out can
  // pass as text.
  if (ok == 0) out.clear();
  if (bad_at) *bad_at = at + 2 * ok;
  return false;
}

bool ConvertForSave(std::string_view text, int encoding, bool keep_crlf, std::string& out) {
  std::string lines;
  std::string_view t = text;
  if (!keep_crlf) {
    lines.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
      // Drops a CR only when an LF follows; a lone CR is text, so "a", CR LF, "b", CR, "c" loses
      // just the first CR.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      lines += text[i];
    }
    t = lines;
  }
  out.clear();
  if (encoding == kEncodingSjis) {
    out.assign(t);
    return true;
  }
  if (encoding == kEncodingUtf8) return kzedtext::EditorTextToUtf8(t, out);
  if (encoding == kEncodingUnicode) {
    std::u16string units;
    // Empty text skips the converter and still gets its mark, a file of two bytes.
    if (!t.empty() && !kzsys::sjis_to_utf16(t, units)) return false;
    out.reserve(2 + units.size() * 2);
    out += '\xFF';
    out += '\xFE';
    for (char16_t u : units) {
      out += static_cast<char>(u & 0xFF);
      out += static_cast<char>(u >> 8);
    }
    return true;
  }
  if (encoding != kEncodingEuc) return false;
  out.reserve(t.size() + t.size() / 4);
  const auto* p = reinterpret_cast<const uint8_t*>(t.data());
  for (size_t i = 0; i < t.size(); ++i) {
    const uint8_t b = p[i];
    if (kzsys::sjis_is_lead(b) && i + 1 < t.size() && kzsys::sjis_is_trail(p[i + 1])) {
      // A pair without a JIS X 0208 form (user-defined or vendor rows)
      // cannot be written as EUC: the save fails rather than garble it.
      const uint16_t j = SjisToJis(static_cast<uint16_t>(b << 8 | p[i + 1]));
      if (!j) return false;
      // Sets both high bits, turning JIS 0x2422 into EUC 0xA4A2.
      const uint16_t e = static_cast<uint16_t>(j + 0x8080);
      out += static_cast<char>(e >> 8);
      out += static_cast<char>(e & 0xFF);
      ++i;
    } else if (b >= 0xA0 && b <= 0xDF) {
      // A half-width katakana needs the 0x8E prefix in EUC, so it grows from one byte to two.
      out += '\x8E';
      out += static_cast<char>(b);
    } else {
      out += static_cast<char>(b);
    }
  }
  return true;
}

FileIo::FileIo(kzedtext::EditDocument& doc, FileHost& host, uint16_t language)
    : doc_(doc), host_(host), language_(language) {}

void FileIo::message(int id, const std::string& text, MessageIcon icon) { host_.ShowMessage(id, text, icon); }

// The converted text of the file (CR LF line ends), the working type, and
// whether characters were replaced; false when the load fails (aborted at
// an illegal character, or undecodable).
bool FileIo::make_text(std::string_view bytes, uint16_t type, uint16_t* working, std::string& text, bool* replaced,
                       bool* aborted) {
  *aborted = false;
  *replaced = false;
  if (type == kTypeEucLf && !japanese()) type = kTypeSjisCrLf;
  uint16_t work = type;
  if (type == kTypeAuto) work = DetectFileType(bytes, japanese());
  // A file named as one code page but not valid in it, that is valid UTF-8,
  // is UTF-8.
  if ((work == kTypeSjisCrLf || work == kTypeEucLf) && kzedtext::FindIllegalChar(bytes) != std::string_view::npos &&
      kzedtext::IsWideUtf8(bytes))
    work = DetectFileType(bytes, japanese());
  // work keeps the line-end variant for the caller, while conv only picks the decoder: 5 becomes
  // 1, 6 becomes 3 and 8 becomes 7.
  uint16_t conv = work;
  if (work == kTypeSjisLf) conv = kTypeSjisCrLf;
  if (work == kTypeEucCrLf) conv = kTypeEucLf;
  if (work == kTypeUtf8Lf) conv = kTypeUtf8CrLf;
  if ((conv < 1 || conv > 3) && conv != kTypeUtf8CrLf) return false;
  std::string decoded;
  if (conv == kTypeUtf8CrLf) {
    if (!kzedtext::Utf8ToEditorText(bytes, decoded)) return false;
    bytes = decoded;
  }
  if (conv == kTypeUnicode) {
    // Text that cannot be read whole is shown up to its first bad unit, said,
    // and counts as converted (dialog 316 then guards editing and saving).
    size_t bad_at = 0;
    if (!DecodeUtf16(bytes, decoded, &bad_at)) {
      message(kMsgUnicodeCut,
              kzedtext::FormatText(host_.MessageFormat(kMsgUnicodeCut), {std::to_string(bad_at)}),
              MessageIcon::kExclamation);
      *replaced = true;
    }
    // bytes is a view, so decoded has to live as long as the line loop below.
    bytes = decoded;
  }
  // A NUL byte is not a character of the text: like any other illegal byte
  // it is asked about (replaced by a space, or the load refused).

  text.clear();
  text.reserve(bytes.size() + bytes.size() / 16);
  const uint32_t max_line = doc_.MaxLineLength();
  std::vector<uint32_t> cut;
  bool replace_all = false, first_break = true;
  std::string converted;
  size_t pos = 0;
  // The test is <= so that a text ending in a line break gets its empty last line; the has_break
  // test inside ends the loop.
  for (uint32_t line_no = 0; pos <= bytes.size(); ++line_no) {
    const size_t lf = bytes.find('\n', pos);
    const bool has_break = lf != std::string_view::npos;
    size_t end = has_break ? lf : bytes.size();
    const bool crlf = has_break && end > pos && bytes[end - 1] == '\r';
    // The first line break settles the type that is reported, while every line, whatever its
    // break, is joined with CR LF.
    if (has_break && first_break) {
      first_break = false;
      if (work == kTypeSjisCrLf && !crlf) work = kTypeSjisLf;
      if (work == kTypeEucLf && crlf) work = kTypeEucCrLf;
      if (work == kTypeUtf8CrLf && !crlf) work = kTypeUtf8Lf;
      if (work == kTypeUtf8Lf && crlf) work = kTypeUtf8CrLf;
    }
    std::string_view line = bytes.substr(pos, end - (crlf ? 1 : 0) - pos);
    converted.clear();
    if (conv == kTypeEucLf) {
      EucToSjisLine(line, converted);
    } else {
      converted.assign(line);
    }
    // Illegal characters: replaced by a space, or the load is aborted.
    for (const char* p = converted.data(); p < converted.data() + converted.size();) {
      const char* q = p;
      // A result of 0 means a legal character, and q has then moved past all its bytes.
      if (kzedtext::LegalCharStep(&q, converted.data() + converted.size()) == 0) {
        p = q;
        continue;
      }
      const auto b = static_cast<uint8_t>(*p);
      if (!replace_all) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x", b);
        const IllegalAnswer a = host_.AskIllegalChar(b, kzedtext::FormatText(host_.MessageFormat(kMsgIllegalChar), {hex}));
        if (a == IllegalAnswer::kAbort) {
          *aborted = true;
          return false;
        }
        // kConvert covers this one byte and the next illegal one asks again; kConvertAll silences
        // the question for the rest of the file.
        replace_all = a == IllegalAnswer::kConvertAll;
      }
      // One byte for one byte: the length stays the same and p remains valid. The byte after it is
      // then checked on its own.
      converted[static_cast<size_t>(p - converted.data())] = ' ';
      *replaced = true;
      ++p;
    }
    // 0xFFFFFFFF stands for no limit.
    if (max_line != 0xFFFFFFFFu && converted.size() > max_line) {
      size_t keep = 0;
      // Cuts between characters: with a limit of 5, three double-byte characters are cut to 4
      // bytes, not to two and a half characters.
      for (const char* p = converted.data(); static_cast<size_t>(p - converted.data()) < max_line;) {
        const size_t step = kzsys::sjis_is_lead(static_cast<uint8_t>(*p)) ? 2 : 1;
        if (keep + step > max_line) break;
        keep += step;
        p += step;
      }
      converted.resize(keep);
      cut.push_back(line_no + 1);
    }
    text += converted;
    if (!has_break) break;
    text += "\r\n";
    pos = lf + 1;
  }
  if (!cut.empty()) {
    std::string list;
    // Collects the cut lines, so one message names them together.
    for (uint32_t n : cut) list += kzedtext::FormatText(host_.MessageFormat(kStrLineNo), {std::to_string(n)}) + "\r\n";
    message(kMsgLinesCut, kzedtext::FormatText(host_.MessageFormat(kMsgLinesCut), {list}), MessageIcon::kExclamation);
  }
  *working = work;
  return true;
}

bool FileIo::Load(const std::string& name, uint16_t file_type, bool read_only_in, bool* read_only_out) {
  if (name.empty() || name.size() > kMaxName) return false;
  const uint16_t low = file_type & 0xFF, high = file_type >> 8;
  // 0x0104 is automatic detection, quiet. Types 5 to 8 are not accepted as arguments; they come
  // out of a load as its result.
  if (high > 1 || low > 4) return false;
  const std::string path = canonical(name);
  struct stat st;
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // What a killed save of this file left beside it goes now.
  kzsys::remove_stale_temporaries(path);
  std::string bytes;
  if (!kzsys::read_file(path, bytes)) return false;
  if (low == 0) return false;

  // These locks belong to the previous load; the code below sets them anew if characters were
  // replaced.
  state_.editing_locked = false;
  state_.forbid_unedited_overwrite = false;
  uint16_t working = low;
  bool replaced = false;
  if (!bytes.empty()) {
    std::string text;
    bool aborted = false;
    // A load aborted at an illegal byte fails and leaves an empty editor.
    if (!make_text(bytes, low, &working, text, &replaced, &aborted)) {
      // Only an abort empties the editor; other failures of make_text leave the old text in place.
      if (aborted) doc_.ClearText();
      return false;
    }
    if (!doc_.SetText(std::move(text))) {
      message(kMsgTooLarge, host_.MessageFormat(kMsgTooLarge), MessageIcon::kExclamation);
      return false;
    }
  } else {
    doc_.SetText({});
    // Empty bytes give nothing to detect, so automatic becomes type 1 and any other accepted type
    // is kept.
    working = low == kTypeAuto || (low == kTypeEucLf && !japanese()) ? uint16_t{kTypeSjisCrLf} : low;
  }
  state_.file_type = working;
  state_.loaded_path = path;
  state_.file_read_only = (st.st_mode & S_IWUSR) == 0;
  state_.converted = false;
  // A quiet load with replaced characters asks nothing and leaves converted false.
  if (replaced && high == 0) {
    state_.converted = true;
    if (state_.file_read_only) {
      state_.editing_locked = state_.forbid_unedited_overwrite = true;
    } else {
      bool edit = false, overwrite = false;
      if (host_.AskConversion(&edit, &overwrite)) {
        // The check boxes permit and the fields forbid, hence the negations.
        state_.editing_locked = !edit;
        state_.forbid_unedited_overwrite = !overwrite;
        if (overwrite) host_.Changed();
      }
    }
  }
  state_.file_name = name;
  if (read_only_out) *read_only_out = read_only_in || state_.editing_locked;
  return true;
}

// Copies the file's present content to the backup name before Save replaces it. made is set only
// on success, which is how Save knows whether there is a backup to announce or remove.
bool FileIo::backup(const std::string& target, std::string* made) {
  const size_t slash = target.rfind('/');
  if (slash == std::string::npos || slash + 1 == target.size()) return false;
  const std::string folder = target.substr(0, slash + 1), file = target.substr(slash + 1);
  struct stat st;
  if (stat(target.c_str(), &st) != 0) return false;
  if ((st.st_mode & S_IWUSR) == 0) {
    message(kMsgBackupReadOnly, kzedtext::FormatText(host_.MessageFormat(kMsgBackupReadOnly), {target}), MessageIcon::kInformation);
    return false;
  }
  // Only the last extension goes: with the default rule "x.tar.gz" is backed up as "x.tar.BAK".
  // Without a dot rfind gives npos, and substr takes the whole name.
  const size_t dot = file.rfind('.');
  std::string path = folder + state_.backup_prefix + file.substr(0, dot) + state_.backup_postfix;
  if (!state_.backup_extension.empty()) path += "." + state_.backup_extension;
  if (path.size() > kMaxName) {
    message(kMsgBackupNameLong, host_.MessageFormat(kMsgBackupNameLong), MessageIcon::kExclamation);
    return false;
  }
  // Happens when "a.BAK" itself is saved under the default rule; the copy would land on its own
  // source.
  if (path == target) {
    message(kMsgBackupSameName, host_.MessageFormat(kMsgBackupSameName), MessageIcon::kExclamation);
    return false;
  }
  std::string data;
  if (!kzsys::read_file(target, data) || !kzsys::write_file_atomic(path, data, true, st.st_mode & 07777)) {
    message(kMsgBackupFailed, kzedtext::FormatText(host_.MessageFormat(kMsgBackupFailed), {path}), MessageIcon::kExclamation);
    return false;
  }
  *made = path;
  return true;
}

// Settles the target and type first, then converts the whole text in memory, and only then touches
// the disk, so text that the encoding cannot hold costs neither the file nor a backup.
bool FileIo::Save(const std::string& name, uint16_t file_type) {
  if (name.empty()) return false;
  const std::string text = doc_.Text();
  uint16_t type = file_type & 0xFF;
  if ((type == kTypeEucLf || type == kTypeEucCrLf) && !japanese()) type = kTypeSjisCrLf;
  // An existing file's real path, so a link stays a link.
  std::string target = canonical(name);
  struct stat st;
  const bool exists = !target.empty() && stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  if (!exists) target = name;
  if (type == kTypeAuto) {
    // The existing file's type; a new file, or one of plain ASCII, is
    // written as UTF-8 (with the file's own line ends).
    std::string old;
    const bool read = exists && kzsys::read_file(target, old);
    type = read ? RefinedFileType(old, japanese()) : uint16_t{kTypeUtf8Lf};
    if (read && (type == kTypeSjisCrLf || type == kTypeSjisLf) && IsPlainAscii(old))
      type = type == kTypeSjisLf || old.find('\n') == std::string::npos ? kTypeUtf8Lf : kTypeUtf8CrLf;
    if ((type == kTypeEucLf || type == kTypeEucCrLf) && !japanese()) type = kTypeSjisCrLf;
  }
  int encoding;
  switch (type) {
    case kTypeSjisCrLf: case kTypeSjisLf: encoding = kEncodingSjis; break;
    case kTypeUnicode: encoding = kEncodingUnicode; break;
    case kTypeEucLf: case kTypeEucCrLf: encoding = kEncodingEuc; break;
    case kTypeUtf8CrLf: case kTypeUtf8Lf: encoding = kEncodingUtf8; break;
    default: return false;
  }
  std::string out;
  // The types not listed, UTF-16 among them, keep CR LF.
  const bool lf = type == kTypeEucLf || type == kTypeSjisLf || type == kTypeUtf8Lf;
  if (!ConvertForSave(text, encoding, !lf, out)) return false;
  std::string made;
  if (exists) {
    // Guards only the file that was loaded, and only while the text is unmodified; saving under
    // another name goes through.
    if (doc_.ModifiedState() == kzedtext::kUnmodified && state_.forbid_unedited_overwrite &&
        target == state_.loaded_path) {
      message(kMsgUneditedOverwrite, host_.MessageFormat(kMsgUneditedOverwrite), MessageIcon::kExclamation);
      return false;
    }
    // The result is not looked at: a refused backup leaves made empty and the save goes on.
    if (state_.create_backup) backup(target, &made);
  }
  // What a killed save of this file left beside it goes first.
  kzsys::remove_stale_temporaries(target);
  kzsys::OutputFile f;
  const bool writable = !exists || (st.st_mode & S_IWUSR) != 0;
  // A write that fails (a full disk, a quota) names the file and the
  // system's reason; the file keeps its old text.
  auto write_failed = [&](int error) {
    f.discard();
    message(kMsgWriteFailed,
            kzedtext::FormatText(host_.MessageFormat(kMsgWriteFailed), {kzsys::message_form(target), std::strerror(error)}),
            MessageIcon::kExclamation);
    // The backup belongs to a save that did not happen, so it is removed again.
    if (!made.empty()) unlink(made.c_str());
    return false;
  };
  if (!writable || !f.open(target, true, exists ? static_cast<int>(st.st_mode & 07777) : -1)) {
    // Copied at once, before another call can change errno. It is meaningful only if the open was
    // tried, which the next line checks through writable.
    const int error = errno;
    // Permission errors on an existing file fall through to the read-only message; others, such as
    // a full disk, are reported with the system's reason.
    if (writable && exists && error != EACCES && error != EPERM && error != EROFS) return write_failed(error);
    const int id = exists ? kMsgReadOnly : kMsgCannotCreate;
    message(id, host_.MessageFormat(id), MessageIcon::kExclamation);
    if (!made.empty()) unlink(made.c_str());
    return false;
  }
  // Empty text writes nothing but is still committed, leaving an empty file.
  if (!out.empty() && std::fwrite(out.data(), 1, out.size(), f.fp()) != out.size()) return write_failed(errno);
  if (!f.commit()) return write_failed(errno);
  // The event and the saved mark wait for the commit, so neither reports a save that failed.
  if (!made.empty()) host_.BackupCreated(made);
  doc_.MarkSaved();
  return true;
}

// The three lengths may add up to 260 bytes. All parts are checked before any is stored, so a
// refused rule leaves the former one whole.
bool FileIo::SetBackupName(std::string_view prefix, std::string_view postfix, std::string_view extension) {
  if (prefix.size() + postfix.size() + extension.size() >= 261) {
    message(kMsgBackupRuleLong, host_.MessageFormat(kMsgBackupRuleLong), MessageIcon::kExclamation);
    return false;
  }
  for (std::string_view part : {prefix, postfix, extension}) {
    if (kzedtext::FirstOfSet(part, "/\\:;,*?\"<>|") != std::string_view::npos) {
      message(kMsgBackupChars, host_.MessageFormat(kMsgBackupChars), MessageIcon::kExclamation);
      return false;
    }
  }
  state_.backup_prefix = prefix;
  state_.backup_postfix = postfix;
  state_.backup_extension = extension;
  return true;
}

}  // namespace kzedfiles
