// CAP's texts: the two-language texts in the current text code, the
// Shift_JIS / EUC-JP conversion, and the option help listing.
#include <algorithm>
#include <cstring>
#include <string>

#include "cap_internal.h"
#include "kzasm/cap.h"
#include "kzasm/messages.h"
#include "kzasm/runtime.h"
#include "kzasm/text.h"
#include "kzsys/text.h"

namespace kzasm {

std::string cap_japanese(const std::string& utf8, int code) {
  std::string out;
  const bool ok = code == kTextEuc ? kzsys::utf8_to_euc(utf8, out) : kzsys::utf8_to_sjis(utf8, out);
  return ok ? out : utf8;
}

std::string CAPmsg_for(const char* text, int code) {
  if (!text) return {};
  const char* sep = std::strchr(text, '\001');
  if (code == kTextAscii || !sep) return sep ? std::string(text, sep) : std::string(text);
  return cap_japanese(sep + 1, code);
}

const char* CAPmsg(const char* text) {
  static std::string result;
  result = CAPmsg_for(text, CAPtext_code());
  return result.c_str();
}

void CAPconvert_kanji(std::string& t, int code) {
  std::string out;
  out.reserve(t.size());
  for (size_t i = 0; i < t.size();) {
    const auto a = static_cast<uint8_t>(t[i]);
    if (a < 0x80) {
      out += t[i++];
      continue;
    }
    if (i + 1 >= t.size()) {
      out += t[i];  // a lead byte right before the end ends the text
      break;
    }
    const auto b = static_cast<uint8_t>(t[i + 1]);
    const bool sjis = ((a >= 0x81 && a <= 0x9F) || (a >= 0xE0 && a <= 0xFC)) && b >= 0x40 && b <= 0xFC;
    const bool euc = a >= 0xA1 && a <= 0xFE && b >= 0xA0;
    if (sjis) {
      if (code == kTextEuc) {
        // Shift_JIS to JIS X 0208 row and cell, then EUC-JP.
        uint32_t j1 = a <= 0x9F ? (a - 0x71u) * 2 + 1 : (a - 0xB1u) * 2 + 1;
        uint32_t j2;
        if (b >= 0x9F) {
          ++j1;
          j2 = b - 0x7Eu;
        } else {
          j2 = b < 0x7F ? b - 0x1Fu : b - 0x20u;
        }
        out += static_cast<char>((j1 | 0x80) & 0xFF);
        out += static_cast<char>((j2 | 0x80) & 0xFF);
      } else {
        out += t[i];
        out += t[i + 1];
      }
      i += 2;
    } else if (euc) {
      if (code == kTextSjis) {
        const uint32_t j1 = a & 0x7Fu, j2 = b & 0x7Fu;
        uint32_t s1 = (j1 + 1) / 2 + (j1 <= 0x5E ? 0x70u : 0xB0u);
        uint32_t s2 = j1 & 1 ? j2 + (j2 <= 0x5F ? 0x1Fu : 0x20u) : j2 + 0x7Eu;
        out += static_cast<char>(s1 & 0xFF);
        out += static_cast<char>(s2 & 0xFF);
      } else {
        out += t[i];
        out += t[i + 1];
      }
      i += 2;
    } else {
      out += t[i++];
    }
  }
  t = std::move(out);
}

namespace {

bool selected(const CapOptionEntry* e, uint32_t mask) {
  const uint32_t word = static_cast<uint32_t>(e->group) << 8 | e->number;
  return mask == 0 || (word & mask) != 0;
}

struct HelpLayout {
  size_t name_width = 0;
  size_t desc_width = 0;
  size_t default_width = 0;
  bool long_names_alone = false;
  int code = 0;
};

// One piece of a description: up to width bytes, ending at a newline;
// double-byte characters stay whole and, in English, a cut inside a word
// moves back to the blank before it (which is dropped).
std::string cut_piece(const std::string& d, size_t& pos, size_t width, bool english) {
  const size_t start = pos;
  size_t i = start;
  while (i < d.size() && d[i] != '\n') {
    size_t step = 1;
    if (i + 1 < d.size() &&
        AMis_help_dbcs_pair(static_cast<uint8_t>(d[i]), static_cast<uint8_t>(d[i + 1])))
      step = 2;
    if (i + step - start > width) break;
    i += step;
  }
  if (i >= d.size()) {
    pos = d.size();
    return d.substr(start);
  }
  if (d[i] == '\n') {
    pos = i + 1;
    return d.substr(start, i - start);
  }
  if (english && d[i] != ' ' && i > start && d[i - 1] != ' ') {
    const size_t blank = d.rfind(' ', i - 1);
    if (blank != std::string::npos && blank >= start && blank > start) {
      pos = blank + 1;
      return d.substr(start, blank - start);
    }
  }
  pos = i;
  if (pos < d.size() && d[pos] == '\n') ++pos;
  return d.substr(start, i - start);
}

size_t print_width(const HelpLayout& l, size_t column) {
  if (column + l.desc_width + l.default_width + 3 >= 80) {
    const long w = 70 - static_cast<long>(l.name_width) - static_cast<long>(l.default_width);
    return static_cast<size_t>(std::max(w, 1L));
  }
  return l.desc_width;
}

void put(const std::string& s) { std::fwrite(s.data(), 1, s.size(), g_run.out); }

void option_line(const CapOptionEntry* e, const HelpLayout& l) {
  const bool plain = e->kind == CAP_ARG;
  std::string line = "  ";
  line += plain ? ' ' : '-';
  const std::string name_arg = std::string(e->name ? e->name : "") + CAPmsg_for(e->arg_text, l.code);
  line += name_arg;
  if (name_arg.size() > 22 && l.long_names_alone) {
    put(line + "\n");
    line.assign(l.name_width + 3, ' ');
  } else if (line.size() < l.name_width + 3) {
    line.resize(l.name_width + 3, ' ');
  }
  line += plain ? "   " : " : ";
  const size_t width = print_width(l, line.size());
  const std::string desc = CAPmsg_for(e->desc_text, l.code);
  const bool english = l.code == kTextAscii;
  size_t pos = 0;
  line += cut_piece(desc, pos, width, english);
  if (line.size() < l.name_width + width + 6) line.resize(l.name_width + width + 6, ' ');
  const std::string def = CAPmsg_for(e->default_text, l.code);
  if (e->default_text) line += " (" + def + ")";
  put(line + "\n");
  for (;;) {
    while (pos < desc.size() && desc[pos] == ' ') ++pos;
    if (pos >= desc.size()) break;
    put(std::string(l.name_width + 6, ' ') + cut_piece(desc, pos, width, english) + "\n");
  }
}

}  // namespace

void CAPhelp(const CapOptionEntry* table, uint32_t mask) {
  if (!table) return;
  HelpLayout l;
  l.code = CAPtext_code();
  for (const CapOptionEntry* e = table; e->name; ++e) {
    if (e->kind <= CAP_HEADING || !selected(e, mask)) continue;
    l.name_width = std::max(l.name_width, std::strlen(e->name) + CAPmsg_for(e->arg_text, l.code).size());
    l.desc_width = std::max(l.desc_width, CAPmsg_for(e->desc_text, l.code).size());
    l.default_width = std::max(l.default_width, CAPmsg_for(e->default_text, l.code).size());
  }
  if (l.default_width >= 1 && l.default_width <= 8) l.default_width = 9;
  if (l.name_width + l.desc_width + l.default_width + 9 >= 80 && l.name_width > 22) {
    l.name_width = 22;
    l.long_names_alone = true;
  }
  for (const CapOptionEntry* e = table; e->name; ++e) {
    if (!selected(e, mask)) continue;
    switch (e->kind) {
      case CAP_USAGE: {
        if (!e->arg_text) break;
        const size_t width = print_width(l, l.name_width + 6);
        put("\n" + CAPmsg_for("usage\001起動法", l.code) + " : ");
        put(CAPmsg_for(e->arg_text, l.code) + "\n------------\n");
        const std::string word = CAPmsg_for("options\001オプション", l.code);
        put(word + " :");
        if (l.default_width != 0) {
          const long blanks = static_cast<long>(l.name_width) - static_cast<long>(word.size()) +
                              static_cast<long>(width) + 4;
          if (blanks > 0) put(std::string(static_cast<size_t>(blanks), ' '));
          put(" (" + CAPmsg_for("default\001初期値", l.code) + ")\n");
        } else {
          put("\n");
        }
        break;
      }
      case CAP_HEADING:
        if (e->arg_text) put("\n            ------- " + CAPmsg_for(e->arg_text, l.code) + " -------\n");
        break;
      case CAP_ARG:
        if (e->arg_text) {
          put(CAPmsg_for(e->arg_text, l.code) + "\n");
        } else if (e->desc_text) {
          option_line(e, l);
        }
        break;
      default:
        option_line(e, l);
        break;
    }
  }
  put("\n");
}

}  // namespace kzasm
