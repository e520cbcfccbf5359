// ideprobe's verbs of the debugger windows, through the entry points of the
// module in the Debugger slot:
//   window probe KIND
//   window open KIND [NAME [CODE]]
//   window update|execute|query KIND CODE [VALUE [VALUE2 ["TEXT"]]]
//   window selection KIND             (the active pane's selected text, query 2 with a buffer)
//   window list
//   window close KIND [NAME]
//   window command KIND ID
//   window state KIND [NAME]          (the window's SaveState as the reopen takes it back)
//   window fonts                      (the font entries, as the font dialog walks them)
//   window font KIND "FACE" POINTS    (the font dialog's OK for one kind)
//   layout
//   layout save FILE
// KIND is written 0x1002; NAME "-" stands for none.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "probe.h"

namespace ideprobe {
namespace {

// The callback of "window probe" prints through this pointer, since a plain function pointer
// carries no context of its own. verb_window sets it on each call that gets past its word count
// check, and nothing here clears it, so the probe has to outlive the installed callback.
Probe* g_probe = nullptr;

// Base 0 lets the prefix choose the radix: "0x1002" gives 4098, "12" gives 12 and "010" gives 8. A
// minus sign is accepted and wraps, so "-1" becomes 0xffffffff. On failure *out keeps its old
// value, which lets callers preset a default.
bool number(const std::string& text, uint32_t* out) {
  char* end = nullptr;
  const unsigned long v = std::strtoul(text.c_str(), &end, 0);
  // With empty text the end pointer rests on the terminator just as after a full parse, so
  // emptiness needs its own test; *end catches trailing characters, as in "12x".
  if (text.empty() || *end) return false;
  *out = uint32_t(v);
  return true;
}

// The longest result, "0xffffffff", takes 11 bytes with its terminator, so 16 are enough.
std::string kindText(uint32_t kind) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", kind);
  return text;
}

// A NAME word: "-" none, a quoted text or the word itself.
bool nameOf(const std::string& w, std::string* out, bool* none) {
  *none = w == "-";
  // *out stays untouched here; callers look at *none and pass a null pointer instead of the text.
  // A quoted empty text differs: it leaves *none false and passes "".
  if (*none) return true;
  // The length test keeps a lone quote character from counting as both the opening and the closing
  // one.
  if (w.size() >= 2 && w.front() == '"' && w.back() == '"') {
    out->clear();
    for (size_t i = 1; i + 1 < w.size(); ++i) {
      // A backslash is dropped and the character after it taken literally, so "a\"b" yields a"b.
      // One standing directly before the closing quote has nothing to escape and is kept.
      if (w[i] == '\\' && i + 2 < w.size()) ++i;
      *out += w[i];
    }
    return true;
  }
  *out = w;
  // Every path answers true, so callers may ignore the result and test only *none.
  return true;
}

// Each branch looks up its entry point by name when it runs and fails the line when there is none.
// The returns use the comma operator: the message is stored in error first, then false is the
// value returned.
bool verb_window(Probe& p, const std::vector<std::string>& w, std::string& error) {
  if (w.size() < 2) return error = "window probe|open|update|execute|query|selection|list|close|command|fonts|font ...", false;
  p.ensure_started();
  p.drain();
  g_probe = &p;
  const std::string& what = w[1];
  uint32_t kind = 0;
  if (what == "list") {
    auto list = debugger_entry<int32_t (*)(char*, int32_t)>(p, "DebWndListText");
    if (!list) return error = "no debugger module", false;
    // The call with a null buffer serves only to learn the text's length; the extra byte holds the
    // terminator for the second call.
    std::string buffer(size_t(list(nullptr, 0)) + 1, '\0');
    list(buffer.data(), int32_t(buffer.size()));
    out_lines(p, buffer.c_str());
    return true;
  }
  // Like list, this is handled before the KIND check below because it takes no KIND.
  if (what == "fonts") {
    auto get = debugger_entry<int32_t (*)(char*, char*, int32_t*, char*, int32_t*, uint32_t*, int32_t*, int32_t*)>(
        p, "GetWindowFont");
    if (!get) return error = "no debugger module", false;
    // The cursor lives outside the loop so that what one call leaves in it reaches the next;
    // names, sizes and flags start fresh each round.
    int32_t cursor = 0, count = 0;
    // The walk ends at the first zero answer, or after 64 entries if none comes, so it cannot run
    // forever.
    for (int guard = 0; guard < 64; ++guard) {
      char name[512] = "", face[512] = "", def[512] = "";
      int32_t size = 0, defSize = 0, id = 0;
      uint32_t flags = 0;
      if (!get(name, face, &size, def, &defSize, &flags, &cursor, &id)) break;
      ++count;
      char line[1400];
      // A line longer than the array is cut at 1399 characters, not written past its end.
      std::snprintf(line, sizeof line, "font %s %s %s %d %s %d 0x%08x", kindText(uint32_t(id)).c_str(),
                    Probe::quote(name, false).c_str(), Probe::quote(face, false).c_str(), size,
                    Probe::quote(def, false).c_str(), defSize, flags);
      p.out(line);
    }
    p.out("fonts " + std::to_string(count));
    return true;
  }
  // An unknown word without a valid KIND also fails here; with one, as in "window foo 0x1002", it
  // falls through to the usage text at the end.
  if (w.size() < 3 || !number(w[2], &kind)) return error = "window " + what + " KIND ...", false;
  if (what == "font") {
    std::string face;
    bool none = true;
    uint32_t points = 0;
    // The count is tested first, so w[3] and w[4] exist when they are read. A face of "-" is
    // refused, as a font needs a name.
    if (w.size() != 5 || !nameOf(w[3], &face, &none) || none || !number(w[4], &points))
      return error = "window font KIND \"FACE\" POINTS", false;
    auto set = debugger_entry<void (*)(const char*, const char*, int32_t, int32_t)>(p, "SetWindowFont");
    if (!set) return error = "no debugger module", false;
    set("", face.c_str(), int32_t(points), int32_t(kind));
    p.drain(200);
    // The entry returns nothing, so "done" says only that the call was made.
    p.out("window font " + kindText(kind) + " done");
    return true;
  }
  if (what == "probe") {
    auto install = debugger_entry<int32_t (*)(uint32_t, void (*)(const char*))>(p, "DebWndProbeInstall");
    if (!install) return error = "no debugger module", false;
    // The lambda captures nothing, which is what lets it convert to the plain function pointer the
    // entry takes; hence g_probe.
    if (install(kind, [](const char* line) {
          if (g_probe) g_probe->out(line);
        }) != 0)
      return error = "no template of that kind", false;
    return true;
  }
  if (what == "open") {
    if (w.size() > 5) return error = "window open KIND [NAME [CODE]]", false;
    std::string name;
    // Starting as true makes a missing NAME the same as "-": both pass null.
    bool none = true;
    uint32_t code = 0;
    if (w.size() >= 4) nameOf(w[3], &name, &none);
    if (w.size() == 5 && !number(w[4], &code)) return error = "window open KIND [NAME [CODE]]", false;
    auto open = debugger_entry<int32_t (*)(uint32_t, const char*, int32_t)>(p, "DebWndOpenKind");
    if (!open) return error = "no debugger module", false;
    // Without a CODE word -1 is passed, so a CODE of 0 remains distinct from none.
    const int32_t r = open(kind, none ? nullptr : name.c_str(), w.size() == 5 ? int32_t(code) : -1);
    p.drain(200);
    // The entry's answer is printed, not judged: the line succeeds whatever the number is, and a
    // script has to compare the output.
    p.out("window open " + kindText(kind) + " " + std::to_string(r));
    return true;
  }
  if (what == "update" || what == "execute" || what == "query") {
    uint32_t code = 0, value = 0, value2 = 0;
    std::string text;
    bool none = true;
    // The short-circuit order keeps each index within the words present. Omitted values stay 0:
    // "window query 0x1002 2" sends code 2 with both values 0 and a null text.
    if (w.size() < 4 || w.size() > 7 || !number(w[3], &code) || (w.size() >= 5 && !number(w[4], &value)) ||
        (w.size() >= 6 && !number(w[5], &value2)))
      return error = "window " + what + " KIND CODE [VALUE [VALUE2 [\"TEXT\"]]]", false;
    // TEXT is recognised only as the seventh word, so both values must be written out before it.
    if (w.size() == 7) nameOf(w[6], &text, &none);
    auto send = debugger_entry<int32_t (*)(int32_t, uint32_t, uint32_t, uint32_t, uint32_t, const char*, uint32_t*, char*,
                                  int32_t)>(p, "DebWndRequestKind");
    if (!send) return error = "no debugger module", false;
    uint32_t outValue = 0;
    char outText[4096] = "";
    const int op = what == "update" ? 0 : what == "execute" ? 1 : 2;
    const int32_t r = send(op, kind, code, value, value2, none ? nullptr : text.c_str(), &outValue, outText,
                           int32_t(sizeof outText));
    p.out("answer " + std::to_string(r));
    // Only a query reports the value and text filled in by the call; the other two operations
    // print just the answer.
    if (op == 2) p.out("value " + std::to_string(outValue) + " text " + Probe::quote(outText, false));
    return true;
  }
  if (what == "selection") {
    if (w.size() != 3) return error = "window selection KIND", false;
    auto send = debugger_entry<int32_t (*)(int32_t, uint32_t, uint32_t, uint32_t, uint32_t, const char*, uint32_t*, char*,
                                  int32_t)>(p, "DebWndRequestKind");
    if (!send) return error = "no debugger module", false;
    uint32_t outValue = 0;
    char outText[4096] = "";
    // Any answer but 1 prints "none", so an empty selection answered with 1 still shows as a
    // quoted empty text. The text argument is "" here, where a query without TEXT passes null.
    if (send(2, kind, 2, 0, 0, "", &outValue, outText, int32_t(sizeof outText)) != 1) p.out("selection none");
    else p.out("selection " + Probe::quote(outText, false));
    return true;
  }
  if (what == "close") {
    std::string name;
    bool none = true;
    if (w.size() == 4) nameOf(w[3], &name, &none);
    auto close = debugger_entry<int32_t (*)(uint32_t, const char*)>(p, "DebWndCloseKind");
    if (!close) return error = "no debugger module", false;
    const int32_t r = close(kind, none ? nullptr : name.c_str());
    p.drain(200);
    p.out("window close " + kindText(kind) + " " + std::to_string(r));
    return true;
  }
  if (what == "state") {
    std::string name;
    bool none = true;
    if (w.size() > 4) return error = "window state KIND [NAME]", false;
    if (w.size() == 4) nameOf(w[3], &name, &none);
    auto state = debugger_entry<int32_t (*)(uint32_t, const char*, char*, int32_t)>(p, "DebWndStateText");
    if (!state) return error = "no debugger module", false;
    std::string buffer(8192, '\0');
    // The same buffer carries either the state or, on a nonzero answer, the message that becomes
    // the line's error.
    if (state(kind, none ? nullptr : name.c_str(), buffer.data(), int32_t(buffer.size())) != 0)
      return error = buffer.c_str(), false;
    p.drain(200);
    out_lines(p, buffer.c_str());
    return true;
  }
  if (what == "command") {
    uint32_t id = 0;
    if (w.size() != 4 || !number(w[3], &id)) return error = "window command KIND ID", false;
    auto command = debugger_entry<int32_t (*)(uint32_t, const char*, uint32_t)>(p, "DebWndFrameCommand");
    if (!command) return error = "no debugger module", false;
    // The name is passed as null, so this form cannot address a window by NAME.
    const int32_t r = command(kind, nullptr, id);
    p.drain(200);
    // The ID is echoed in decimal whatever its spelling: 0x10 comes back as 16.
    p.out("window command " + kindText(kind) + " " + std::to_string(id) + " " + std::to_string(r));
    return true;
  }
  return error = "window probe|open|update|execute|query|selection|list|close|command|fonts|font ...", false;
}

// The bare word lists the layout with the same two-call sizing as "window list"; any other form
// except save with one file fails with the usage text.
bool verb_layout(Probe& p, const std::vector<std::string>& w, std::string& error) {
  p.ensure_started();
  p.drain();
  if (w.size() == 1) {
    auto list = debugger_entry<int32_t (*)(char*, int32_t)>(p, "DebLayoutListText");
    if (!list) return error = "no debugger module", false;
    std::string buffer(size_t(list(nullptr, 0)) + 1, '\0');
    list(buffer.data(), int32_t(buffer.size()));
    out_lines(p, buffer.c_str());
    return true;
  }
  if (w.size() == 3 && w[1] == "save") {
    auto save = debugger_entry<int32_t (*)(const char*)>(p, "DebLayoutSave");
    if (!save) return error = "no debugger module", false;
    // The file word goes to the entry as it stands, without nameOf's unquoting, and the numeric
    // answer is printed while the line succeeds.
    p.out("layout save " + std::to_string(save(w[2].c_str())));
    return true;
  }
  return error = "layout [save FILE]", false;
}

}  // namespace

// Both verb functions are local to this source, so this registration is what makes them reachable
// by name.
void add_window_verbs() {
  Probe::add_verb("window", verb_window);
  Probe::add_verb("layout", verb_layout);
}

}  // namespace ideprobe
