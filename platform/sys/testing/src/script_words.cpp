/*
 * Writes text as a quoted script word and splits script lines back into words. The splitter scans
 * once from left to right and reports a malformed line by throwing ScriptLineError, which the bool
 * wrapper turns into a message. Quoted output reads back unchanged only when the syntax decodes
 * every escape, because the two keeping modes leave \x sequences as written.
 */
#include "kztest/script_words.h"

#include <cstdio>

namespace kztest {

namespace {
int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string quote_script_text(std::string_view s, bool keep_high) {
  std::string out = "\"";
  char buf[8];
  for (char ch : s) {
    // Unsigned, so that a high byte passes the range tests as 0x80 or more and prints as two hex
    // digits.
    const auto b = static_cast<unsigned char>(ch);
    if (ch == '\\' || ch == '"') {
      out += '\\';
      out += ch;
    } else if (ch == '\r') {
      out += "\\r";
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\t') {
      out += "\\t";
    } else if ((b >= 0x20 && b < 0x7F) || (keep_high && b >= 0x80)) {
      out += ch;
    } else {
      std::snprintf(buf, sizeof buf, "\\x%02X", b);
      out += buf;
    }
  }
  return out + "\"";
}

// Blanks separate words, and a blank line gives no words. An empty pair of quotes still gives a
// word, with empty text and quoted set.
std::vector<ScriptWord> split_script_line(const std::string& line, ScriptSyntax syntax) {
  const ScriptEscapes escapes = syntax.escapes;
  std::vector<ScriptWord> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    ScriptWord w;
    if (line[i] == '"') {
      w.quoted = true;
      ++i;
      for (;;) {
        if (i >= line.size()) throw ScriptLineError{"unterminated text"};
        const char c = line[i++];
        if (c == '"') break;
        if (c != '\\') {
          w.text += c;
          continue;
        }
        if (i >= line.size()) throw ScriptLineError{"unterminated text"};
        const char e = line[i++];
        if (e == '\\' || e == '"') {
          w.text += e;
          continue;
        }
        // For \new, quotes_kept leaves the backslash in place, while c_kept yields a newline and
        // "ew".
        if (escapes == ScriptEscapes::quotes_kept || (escapes == ScriptEscapes::c_kept && e != 'r' && e != 'n' && e != 't')) {
          w.text += '\\';
          w.text += e;
          continue;
        }
        switch (e) {
          case 'r': w.text += '\r'; break;
          case 'n': w.text += '\n'; break;
          case 't': w.text += '\t'; break;
          case 'x': {
            // A missing digit at the line's end counts as invalid. \x41 gives 4 * 16 + 1 = 65, the
            // letter A.
            const int h1 = i < line.size() ? hex(line[i]) : -1;
            const int h2 = i + 1 < line.size() ? hex(line[i + 1]) : -1;
            if (h1 < 0 || h2 < 0) throw ScriptLineError{"\\x needs two hex digits"};
            w.text += static_cast<char>(h1 * 16 + h2);
            i += 2;
            break;
          }
          default: throw ScriptLineError{std::string("unknown escape \\") + e};
        }
      }
      // "a"b is refused here, or becomes two words if touching_words is set. A quote inside an
      // unquoted word is ordinary text.
      if (!syntax.touching_words && i < line.size() && line[i] != ' ' && line[i] != '\t')
        throw ScriptLineError{"text runs into a word"};
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') w.text += line[i++];
    }
    words.push_back(std::move(w));
  }
  return words;
}

// On failure words ends up empty; on success error is left untouched.
bool split_script_words(const std::string& line, std::vector<std::string>* words, std::string* error,
                        ScriptSyntax syntax) {
  words->clear();
  try {
    for (ScriptWord& w : split_script_line(line, syntax)) words->push_back(std::move(w.text));
    return true;
  } catch (const ScriptLineError& e) {
    words->clear();
    *error = e.what;
    return false;
  }
}

}  // namespace kztest
