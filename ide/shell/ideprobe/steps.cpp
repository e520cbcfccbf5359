// The step grammar of every verb that takes steps ("dialog", "debdialog",
// "windowfont", "filenew" and the rest): steps are separated by ';', and a
// quoted text is one word that may hold ';' and blanks (its quotes stay in
// the word, as on a script line); and the one place where the texts of a
// script cross to and from the product's code page.
#include <cctype>
#include <string>
#include <vector>

#include "kzui/services.h"
#include "probe.h"

namespace ideprobe {

// Splits a line at blanks outside double quotes (quotes stay in the words).
std::vector<std::string> split_words(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  bool in_quote = false, any = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (in_quote) {
      cur += c;
      if (c == '\\' && i + 1 < line.size()) cur += line[++i];
      else if (c == '"') in_quote = false;
    } else if (c == ' ' || c == '\t') {
      if (any) out.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
      if (c == '"') in_quote = true;
    }
  }
  if (any) out.push_back(cur);
  return out;
}

std::vector<std::vector<std::string>> step_list(const std::string& text) {
  std::vector<std::vector<std::string>> steps;
  std::string step;
  bool in_quote = false;
  auto end_step = [&] {
    std::vector<std::string> words = split_words(step);
    if (!words.empty()) steps.push_back(std::move(words));
    step.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!in_quote && c == ';') {
      end_step();
      continue;
    }
    step += c;
    if (in_quote && c == '\\' && i + 1 < text.size()) step += text[++i];
    else if (c == '"') in_quote = !in_quote;
  }
  end_step();
  return steps;
}

std::vector<std::vector<std::string>> step_list(const std::vector<std::string>& words, size_t from) {
  std::string all;
  for (size_t i = from; i < words.size(); ++i) all += (i > from ? " " : "") + words[i];
  return step_list(all);
}

std::string Probe::to_product(const std::string& script_text) {
  return kzui::qstring_to_cp932(QString::fromUtf8(script_text.data(), qsizetype(script_text.size())));
}

std::string Probe::from_product(const std::string& product_text) {
  return kzui::cp932_to_qstring(product_text).toStdString();
}

KeyText parse_key_text(std::string s) {
  KeyText k;
  for (const auto& [prefix, mod] : {std::pair<const char*, Qt::KeyboardModifier>{"Shift+", Qt::ShiftModifier},
                                    {"Ctrl+", Qt::ControlModifier}, {"Alt+", Qt::AltModifier}})
    while (s.rfind(prefix, 0) == 0) {
      k.mods |= mod;
      s.erase(0, std::string(prefix).size());
    }
  static const std::pair<const char*, int> kNamed[] = {
      {"Up", Qt::Key_Up},       {"Down", Qt::Key_Down},     {"Left", Qt::Key_Left},    {"Right", Qt::Key_Right},
      {"Home", Qt::Key_Home},   {"End", Qt::Key_End},       {"Return", Qt::Key_Return}, {"Delete", Qt::Key_Delete},
      {"Escape", Qt::Key_Escape}, {"Space", Qt::Key_Space}, {"Apps", Qt::Key_Menu},    {"Tab", Qt::Key_Tab}};
  for (const auto& [name, code] : kNamed)
    if (s == name) return k.code = code, k;
  if (s.size() >= 2 && s[0] == 'F' && std::isdigit(static_cast<unsigned char>(s[1])))
    return k.code = Qt::Key_F1 + std::stoi(s.substr(1)) - 1, k;
  if (s.size() == 1) k.code = std::toupper(static_cast<unsigned char>(s[0]));
  return k;
}

std::string step_text(const std::vector<std::string>& step) {
  std::string text;
  for (size_t i = 0; i < step.size(); ++i) text += (i ? " " : "") + step[i];
  return text;
}

}  // namespace ideprobe
