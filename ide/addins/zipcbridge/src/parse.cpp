// The VIDA request protocol: the first-word and keyword tables, the token
// reader, the scope clause, the dispatcher with its error replies and
// output lines, and the tool's own replies ("Ok", "Ng").
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bridge.h"

namespace zipc {

namespace {

struct Word {
  const char* word;
  int code;
};

// Sorted case-insensitively: searched by bisection.
constexpr Word kFirstWords[16] = {{"nfBrk", 0}, {"nfEnd", 1}, {"nfRun", 2}, {"nfTrc", 3},  {"Ng", 15},    {"Ok", 14},
                                  {"txApp", 4}, {"txBrk", 5}, {"txExt", 6}, {"txFnc", 7},  {"txIpc", 8},  {"txMem", 9},
                                  {"txRun", 10}, {"txSpt", 11}, {"txSym", 12}, {"txTrc", 13}};

constexpr const char* kKeywords[55] = {
    "Adr2Sym",     "All",           "Byte",          "Changed",        "Clear",
    "CompanyName", "Connect",       "DataR",         "DataRW",         "DataW",
    "Del",         "Deleted",       "Disable",       "Disabled",       "Disconnect",
    "Download",    "Enable",        "Enabled",       "End",            "FileVersion",
    "FncList",     "Get",           "GetCompanyName", "GetData",       "GetFileVersion",
    "GetLegalCopyright", "GetProductName", "GetProductVersion", "Go", "LegalCopyright",
    "List",        "Long",          "PathList",      "ProductName",    "ProductVersion",
    "Query",       "Reset",         "ScopeGlobal",   "ScopeStatic",    "Set",
    "SetDat",      "SetFnc",        "SetSeq",        "SetSrc",         "Short",
    "Size",        "SrcList",       "Start",         "StepInto",       "StepOut",
    "StepOver",    "Stop",          "String",        "Sym2Adr",        "Value"};

bool white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

int keyword_code(const std::string& token) {
  if (token.empty()) return CParse::kNoKeyword;
  auto it = std::lower_bound(std::begin(kKeywords), std::end(kKeywords), token,
                             [](const char* k, const std::string& t) { return strcasecmp(k, t.c_str()) < 0; });
  if (it != std::end(kKeywords) && strcasecmp(*it, token.c_str()) == 0)
    return static_cast<int>(it - std::begin(kKeywords));
  return CParse::kNoKeyword;
}

}  // namespace

const char* CParse::SkipSpaces(const char* text) {
  if (!text) return nullptr;
  while (*text && white(*text)) ++text;
  return *text ? text : nullptr;
}

int CParse::ReadFirstWord(const char*& cursor, std::string& word) {
  word.clear();
  const char* p = SkipSpaces(cursor);
  if (!p) {
    cursor = nullptr;
    return kNoWord;
  }
  const char* end = p;
  while (*end && !white(*end)) ++end;
  word.assign(p, end);
  cursor = *end ? end + 1 : nullptr;
  if (cursor && !*cursor) cursor = nullptr;
  auto it = std::lower_bound(std::begin(kFirstWords), std::end(kFirstWords), word,
                             [](const Word& w, const std::string& t) { return strcasecmp(w.word, t.c_str()) < 0; });
  if (it != std::end(kFirstWords) && strcasecmp(it->word, word.c_str()) == 0) return it->code;
  return kNoWord;
}

int CParse::ReadToken(const char*& cursor, std::string& token) {
  token.clear();
  const char* p = SkipSpaces(cursor);
  if (!p) return kNoKeyword;  // the cursor stays
  const char* q = p;
  bool quoted = false;
  while (*q) {
    if (*q == '"') quoted = !quoted;
    else if (!quoted && (white(*q) || *q == ',')) break;
    ++q;
  }
  token.assign(p, q);
  cursor = *q ? q + 1 : nullptr;
  if (cursor && !*cursor) cursor = nullptr;
  if (!token.empty() && token.front() == '"' && token.back() == '"')
    token = token.size() >= 2 ? token.substr(1, token.size() - 2) : std::string();
  return keyword_code(token);
}

int CParse::ReadScope(const char*& cursor, std::vector<std::string>& names) {
  names.clear();
  const char* start = cursor;
  std::string t;
  const int k = ReadToken(cursor, t);
  if (k == kScopeGlobal) return kScopeGlobal;
  if (k == kScopeStatic) {
    std::string file;
    const char* before_file = cursor;
    ReadToken(cursor, file);
    if (file.empty()) {
      cursor = before_file;
    } else {
      names.push_back(file);
      const char* mark = cursor;
      std::string fn;
      const int fk = ReadToken(cursor, fn);
      if (!fn.empty() && fn[0] != '/' && fk == kNoKeyword)
        names.push_back(fn);
      else
        cursor = mark;
      return kScopeStatic;
    }
  }
  cursor = start;
  return kNoKeyword;
}

const char* CParse::FirstWordName(int code) {
  for (const Word& w : kFirstWords)
    if (w.code == code) return w.word;
  return nullptr;
}

const char* CParse::KeywordName(int code) { return code >= 0 && code < 55 ? kKeywords[code] : nullptr; }

std::string CParse::FormatError(int code, bool reply_form) {
  if (code == 0) return std::string();
  const uint32_t id = code >= 1 && code <= 8 ? 8499 + static_cast<uint32_t>(code) : 8508;
  char buffer[600];
  std::snprintf(buffer, sizeof buffer, reply_form ? "Ng -%d \"%s\"" : "-%d \"%s\"", code, text_local(id).c_str());
  return buffer;
}

void CParse::reply(const std::string& text) {
  reply_ = text;
  m_.Send(1, kNoWord, text);
}

int CParse::Dispatch(const Sender& from, const char* text) {
  const char* cursor = SkipSpaces(text);
  if (!cursor) return 0;
  std::string word;
  const int code = ReadFirstWord(cursor, word);
  int error = 1;
  if (code != kNoWord) {
    if (!m_.connected() && code != 8) return 0;
    static constexpr Handler kHandlers[16] = {
        &CParse::OnNfBrk, &CParse::OnNfEnd, &CParse::OnNfRun, &CParse::OnNfTrc, &CParse::OnTxApp, &CParse::OnTxBrk,
        &CParse::OnTxExt, &CParse::OnTxFnc, &CParse::OnTxIpc, &CParse::OnTxMem, &CParse::OnTxRun, &CParse::OnTxSpt,
        &CParse::OnTxSym, &CParse::OnTxTrc, &CParse::OnOk,    &CParse::OnNg};
    error = (this->*kHandlers[code])(from, cursor);
    if (error == 0) return 1;
  }
  char pending[512];
  m_.calls().error_message(pending);
  pending[sizeof pending - 1] = 0;
  reply(pending[0] ? std::string(pending) : FormatError(error, true));
  m_.output("VIDA Request: " + FormatError(error, false) + "\r\n");
  if (error == 3) m_.Disconnect(false);
  return 0;
}

// The tool's own notifications are not sent back to it: the echo would
// come back again as the tool's (a ping-pong without end).
int CParse::OnNfBrk(const Sender&, const char*) { return 0; }

int CParse::OnNfEnd(const Sender&, const char*) {
  m_.Disconnect(false);
  return 0;
}

int CParse::OnNfRun(const Sender&, const char*) { return 0; }

int CParse::OnNfTrc(const Sender&, const char*) { return 2; }
int CParse::OnTxTrc(const Sender&, const char*) { return 2; }

int CParse::OnNg(const Sender&, const char* rest) {
  m_.output(std::string("VIDA Response: ") + (rest ? rest : "") + "\r\n");
  if (m_.request_tag() == 1) m_.Disconnect(false);
  return 0;
}

int CParse::OnOk(const Sender&, const char* rest) {
  if (m_.request_tag() == 1 && SkipSpaces(rest)) m_.forget_tool();
  // The version answer is the reply to the txApp question itself: an
  // answer to an earlier request that arrives late is not taken for it.
  if (m_.last_request() == 4 && m_.request_tag() == m_.last_sent_tag()) {
    ParseToolVersion(rest);
    m_.ShowAbout();
  }
  return 0;
}

void CParse::ParseToolVersion(const char* rest) {
  static const char* const kNames[5] = {"CompanyName", "FileVersion", "LegalCopyright", "ProductName", "ProductVersion"};
  const char* cursor = rest;
  std::string t;
  while (SkipSpaces(cursor)) {
    ReadToken(cursor, t);
    for (int i = 0; i < 5; ++i)
      if (strcasecmp(t.c_str(), kNames[i]) == 0) {
        std::string v;
        ReadToken(cursor, v);
        m_.version_[i] = v;
      }
    if (!cursor) break;
  }
  m_.description_ = m_.version_[3] + "\r\n" + m_.version_[2];
}

}  // namespace zipc
