// The option table of objlink: one row per option (name, handler, argument
// kind for joining the command line) and the handlers that check each
// option's value and store it in the run state.
#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "kzlink/link.h"
#include "kzlink/options.h"
#include "kzlink/state.h"
#include "kztool/tooluse.h"
#include "option_values.h"
#include "paths.h"
#include "link_internal.h"

namespace kzlink {

namespace {

// Turns linker options into run state: find_option looks a name up in a sorted table, and the
// handler of its row reads any value at p, stores the result in g_link and returns the place where
// reading goes on. Handlers that take a value add it to the OptionCall's text, which messages then
// quote. Settings live in the bits of g_link.mode_setting, reached through mode(), or in the
// fields of g_link.opt, so a later option can override an earlier one. A bad value is reported
// through link_report and the handler still returns a position; there is no failure result.
uint32_t& mode() { return g_link.mode_setting; }

// ---- Value helpers --------------------------------------------------------------

// Reads the value word and appends it to the option text.
const char* value_word(const char* p, OptionCall& c, std::string& v) {
  p = read_option_word(p, v);
  c.text += ' ';
  c.text += v;
  return p;
}

// A number value: 937 when it does not begin with a digit, 938 with the rest
// when something follows the number.
bool number_value(const char*& p, OptionCall& c, uint32_t& value) {
  std::string v;
  p = value_word(p, c, v);
  if (v.empty() || !is_digit(v[0])) {
    link_report(937, c.text.c_str());
    return false;
  }
  // The digit test above ensures that at least one digit is read here. "12k" gives 12 with "k"
  // left over, so 938 quotes only "k", while 937 quotes the whole option.
  const char* rest = parse_option_number(v.c_str(), value);
  if (*rest) {
    link_report(938, rest);
    return false;
  }
  return true;
}

// Both limits are allowed values. On false a message has already been given, so callers just leave
// their setting as it was; value may still hold the refused number.
bool number_in_range(const char*& p, OptionCall& c, uint32_t& value, uint32_t lo, uint32_t hi) {
  if (!number_value(p, c, value)) return false;
  if (value < lo || value > hi) {
    link_report(9026, c.text.c_str());
    return false;
  }
  return true;
}

// A file or directory name value; 937 when missing.
bool file_value(const char*& p, OptionCall& c, std::string& v) {
  p = value_word(p, c, v);
  if (v.empty()) {
    link_report(937, c.text.c_str());
    return false;
  }
  return true;
}

// A symbol or section name value: letters, digits, "$", "." and "_", not
// beginning with a digit (937), nothing after it (938).
bool name_value(const char*& p, OptionCall& c, std::string& v) {
  p = value_word(p, c, v);
  if (v.empty() || !is_name_char(v[0]) || is_digit(v[0])) {
    link_report(937, c.text.c_str());
    return false;
  }
  // Finds the first character that cannot be in a name: "ab-c" stops at 2 and 938 quotes "-c".
  size_t n = 0;
  while (n < v.size() && is_name_char(v[n])) ++n;
  if (n < v.size()) {
    link_report(938, v.c_str() + n);
    return false;
  }
  return true;
}

// Walks a list value (pieces separated by commas with blanks allowed around
// them), handing each piece to take. An empty piece reports 937 and ends it.
template <class F>
const char* list_value(const char* p, OptionCall& c, F&& take) {
  std::string piece;
  c.text += ' ';
  for (;;) {
    p = read_list_piece(p, piece);
    c.text += piece;
    if (piece.empty()) {
      link_report(937, c.text.c_str());
      return p;
    }
    // A piece takes effect at once, before the rest of the list is read. In "a,b," both a and b
    // are taken, and then the empty piece after the last comma reports 937 without undoing them.
    take(piece);
    // Blanks are skipped on a copy of the position, so when no comma follows, the caller gets p
    // back still in front of those blanks.
    const char* q = skip_blanks(p);
    if (*q != ',') return p;
    c.text += ',';
    p = skip_blanks(q + 1);
  }
}

// Names that the options hold as plain pointers must come from here, since the word they were read
// into is gone when the handler returns. Callers test for null, the sign that the copy failed, and
// then store no entry.
const char* pool_copy(std::string_view s) { return g_link.strings.copy_string(s); }

// ---- Switches ----------------------------------------------------------------------

#define SWITCH(fn, stmt)                              \
  const char* fn(const char* p, OptionCall&) {       \
    stmt;                                             \
    return p;                                         \
  }

// A switch has no value, so its handler returns p unchanged. Opposite switches write the same
// field or bit, and the last one given wins: -a clears the link field of the mode word and -r sets
// it to 1. Those that turn a map off also clear its file name, so that a later -ml, -sl or -xl
// does not pick up the old name.
SWITCH(o_dot_sec, opt().sec_relaxed = true)
SWITCH(o_dot_test, opt().test_mode = true)
SWITCH(o_dot_time, (void)0)
SWITCH(o_nci, opt().nci0302lib = true)
SWITCH(o_xnci, opt().nci0302lib = false)
SWITCH(o_plnk, opt().prelink = true)
SWITCH(o_xplnk, opt().prelink = false)
SWITCH(o_xalr, opt().alr = opt().alrf = false)
SWITCH(o_xals, (opt().als = opt().alsf = false, opt().xals = true))
SWITCH(o_xcheck_locate, opt().check_locate = false)
SWITCH(o_xcheck_rora, opt().check_rora = false)
SWITCH(o_xcheck_section, opt().check_section = false)
SWITCH(o_xcheck_size0, opt().check_size0_sec = false)
SWITCH(o_xcmsg, opt().cmsg = false)
SWITCH(o_xcwno, opt().cwno = false)
SWITCH(o_xdemangle, opt().demangle = false)
SWITCH(o_xdof, (void)0)  // acts on the command line while it is joined
SWITCH(o_xdqerr, opt().dqerr = false)
SWITCH(o_xg, mode() &= ~kModeDebug)
SWITCH(o_xm, mode() |= kModeNoListFile)
SWITCH(o_xml, (opt().section_map = false, opt().section_map_name.clear()))
SWITCH(o_symtab, opt().symtab = true)   // -symtab and -Xnered
SWITCH(o_nered, opt().symtab = false)   // -nered and -Xsymtab
SWITCH(o_xngs, opt().global_symbols = true)
SWITCH(o_ngs, opt().global_symbols = false)
SWITCH(o_xset_rora, opt().set_rora = false)
SWITCH(o_set_rora, opt().set_rora = true)
SWITCH(o_xsl, (opt().local_map = opt().local_map_extended = false, opt().local_map_name.clear()))
SWITCH(o_xxl, (opt().xref_map = false, opt().xref_map_name.clear()))
SWITCH(o_a, mode() &= ~kModeLinkMask)
SWITCH(o_r, mode() = (mode() & ~kModeLinkMask) | (1u << kModeLinkShift))
SWITCH(o_alr, opt().alr = true)
SWITCH(o_als, opt().als = true)
SWITCH(o_an, opt().abs_sort_by_address = true)
SWITCH(o_na, opt().abs_sort_by_address = false)
SWITCH(o_check_locate, opt().check_locate = true)
SWITCH(o_check_rora, opt().check_rora = true)
SWITCH(o_check_section, opt().check_section = true)
SWITCH(o_check_size0, opt().check_size0_sec = true)
SWITCH(o_cmsg, opt().cmsg = true)
SWITCH(o_cwno, opt().cwno = true)
SWITCH(o_demangle, opt().demangle = true)
SWITCH(o_dqerr, opt().dqerr = true)
SWITCH(o_dt, mode() |= kModeListDt)
SWITCH(o_fdi, mode() |= kModeKeepWorkFiles)
SWITCH(o_g, mode() |= kModeDebug)
SWITCH(o_help, opt().help = true)
SWITCH(o_ml, opt().section_map = true)
SWITCH(o_mmi, opt().mmi = true)
SWITCH(o_nd, mode() |= kModeNoDefaultLibraries)
SWITCH(o_sl, opt().local_map = true)
SWITCH(o_at_sl, (opt().local_map = true, opt().local_map_extended = true))
SWITCH(o_xl, opt().xref_map = true)

#undef SWITCH

// -nl: no library search; the -l list is dropped.
const char* o_nl(const char* p, OptionCall&) {
  mode() |= kModeNoLibrarySearch;
  // Order matters between -nl and -l, as -l clears the no-search bit again: "-nl -l a" leaves one
  // library to search, "-l a -nl" leaves none.
  g_link.libraries.clear();
  return p;
}

// -V and -@V: in the default option file they are only noted; the driver
// sets the banner bit once the file has been read.
const char* o_v(const char* p, OptionCall&) {
  if (g_link.reading_default_file)
    opt().held_banner = true;
  else
    mode() |= kModeBanner;
  return p;
}

// Same split as -V, with a second flag for the library banners: while the default file is read
// only the two held flags change, and neither the banner bit nor library_banners is touched.
const char* o_at_v(const char* p, OptionCall&) {
  if (g_link.reading_default_file) {
    opt().held_banner = true;
    opt().held_library_banners = true;
  } else {
    mode() |= kModeBanner;
    opt().library_banners = true;
  }
  return p;
}

const char* o_xv(const char* p, OptionCall&) {
  mode() &= ~kModeBanner;
  // The held flags go too, so that a -V noted earlier from the default option file does not bring
  // the banner back.
  opt().library_banners = opt().held_banner = opt().held_library_banners = false;
  return p;
}

// ---- Numbers ------------------------------------------------------------------------

const char* o_al(const char* p, OptionCall& c) {
  uint32_t v;
  // The old field is masked out first; or-ing alone would mix an earlier value into the new one,
  // turning 1 followed by 2 into 3.
  if (number_in_range(p, c, v, 0, 2)) mode() = (mode() & ~kModeAllocMask) | (v << kModeAllocShift);
  return p;
}

const char* o_omcl(const char* p, OptionCall& c) {
  uint32_t v;
  if (number_in_range(p, c, v, 0, 2)) opt().object_cpu_level = v;
  return p;
}

const char* o_p(const char* p, OptionCall& c) {
  uint32_t v;
  if (number_in_range(p, c, v, 0, 255)) opt().pad_byte = v;
  return p;
}

const char* o_pl(const char* p, OptionCall& c) {
  uint32_t v;
  if (!number_value(p, c, v)) return p;
  // 0 is let through besides 20 to 255 because it switches paging off: the map writer counts no
  // lines when the page length is 0.
  if (v != 0 && (v < 20 || v > 255))
    link_report(9026, c.text.c_str());
  else
    opt().page_length = v;
  return p;
}

const char* o_pw(const char* p, OptionCall& c) {
  uint32_t v;
  if (number_in_range(p, c, v, 70, 1023)) opt().page_width = v;
  return p;
}

const char* o_w(const char* p, OptionCall& c) {
  uint32_t v;
  if (number_in_range(p, c, v, 0, 2)) {
    // The level is kept twice, in the options and in the message state, and the two must be set
    // together. reset_option_defaults also sets the message copy by itself.
    opt().warning_level = v;
    g_link.msg.warning_level = static_cast<int>(v);
  }
  return p;
}

const char* o_ps(const char* p, OptionCall& c) {
  std::string v;
  p = value_word(p, c, v);
  static const char kSizes[] = "TSMLH";
  // Clearing bit 0x20 makes a letter upper case, so "s" finds "S" at index 1, and that index
  // becomes the ProgramSize. The order of kSizes must therefore follow the enum. A blank would
  // turn into 0 and match the end mark of kSizes, which is why the letter test below is needed as
  // well.
  const char* at = v.size() == 1 ? std::strchr(kSizes, v[0] & ~0x20) : nullptr;
  if (!at || !is_letter(v[0]))
    link_report(937, c.text.c_str());
  else
    opt().program_size = static_cast<ProgramSize>(at - kSizes);
  return p;
}

// ---- Names and files -------------------------------------------------------------------

const char* o_cpu(const char* p, OptionCall& c) {
  std::string v;
  // Reads the word directly instead of through value_word, so that a missing name is reported as
  // plain "-cpu" and the option text gets no trailing blank.
  p = read_option_word(p, v);
  if (v.empty()) {
    link_report(937, "-cpu");
    return p;
  }
  c.text += ' ';
  c.text += v;
  size_t n = 0;
  while (n < v.size() && is_name_char(v[n])) ++n;
  if (n == 0 || is_digit(v[0]))
    link_report(937, c.text.c_str());
  else if (n < v.size())
    link_report(938, v.c_str() + n);
  else
    opt().cpu_name = v;
  return p;
}

const char* o_e(const char* p, OptionCall& c) {
  std::string v;
  if (name_value(p, c, v)) opt().entry_symbol = v;
  return p;
}

const char* o_o(const char* p, OptionCall& c) {
  std::string v;
  if (file_value(p, c, v)) opt().output_name = v;
  return p;
}

const char* o_m(const char* p, OptionCall& c) {
  std::string v;
  if (file_value(p, c, v)) {
    opt().list_name = v;
    // Undoes an earlier -Xm, which sets this bit; a refused name leaves the bit alone.
    mode() &= ~kModeNoListFile;
  }
  return p;
}

const char* o_cif(const char* p, OptionCall& c) {
  std::string v;
  if (file_value(p, c, v)) opt().cif_name = v;
  return p;
}

// A name kept in the string pool; when the copy fails the option stays off.
bool pooled_name(const char*& p, OptionCall& c, std::string& into) {
  std::string v;
  // The tests run in this order so that a missing name or a failed copy leaves both the old name
  // and the caller's switch untouched.
  if (!file_value(p, c, v) || !pool_copy(v)) return false;
  into = v;
  return true;
}

const char* o_mlf(const char* p, OptionCall& c) {
  if (pooled_name(p, c, opt().section_map_name)) opt().section_map = true;
  return p;
}

const char* o_xlf(const char* p, OptionCall& c) {
  if (pooled_name(p, c, opt().xref_map_name)) opt().xref_map = true;
  return p;
}

const char* o_slf(const char* p, OptionCall& c) {
  if (pooled_name(p, c, opt().local_map_name)) opt().local_map = true;
  return p;
}

const char* o_at_slf(const char* p, OptionCall& c) {
  if (pooled_name(p, c, opt().local_map_name)) opt().local_map = opt().local_map_extended = true;
  return p;
}

const char* o_alin(const char* p, OptionCall& c) {
  pooled_name(p, c, opt().alin);
  return p;
}

const char* o_alout(const char* p, OptionCall& c) {
  pooled_name(p, c, opt().alout);
  return p;
}

// -f: option files do not nest.
const char* o_f(const char* p, OptionCall& c) {
  std::string v;
  if (!file_value(p, c, v)) return p;
  // Checked after the name has been read, so that a refused nested -f still moves past its file
  // name and reading goes on with the next option.
  if (g_link.reading_option_file) {
    link_report(137, c.text.c_str());
    return p;
  }
  if (read_option_file(v.c_str(), true) == 0) c.text.clear();
  return p;
}

// ---- Lists -------------------------------------------------------------------------------

const char* o_l(const char* p, OptionCall& c) {
  mode() &= ~kModeNoLibrarySearch;
  return list_value(p, c, [](const std::string& piece) {
    std::string name = with_default_extension(piece, ".lib");
    // Names are compared after the extension is added, so "a" and "a.lib" count as the same
    // library. Wildcard names skip the test and may be repeated. A duplicate reports 130 and drops
    // only that piece; the rest of the list is still read.
    if (!has_wildcard(name)) {
      for (LinkInput* in = g_link.libraries.head; in; in = in->next) {
        if (name == in->path) {
          link_report(130, name.c_str());
          return;
        }
      }
    }
    LinkInput* in = pool_take<LinkInput>(g_link.input_pool);
    // The entry joins the list only once its path is set, because the duplicate search above
    // compares the path of each entry and relies on it not being null.
    if (!in || !(in->path = pool_copy(name))) return;
    in->origin = kOriginLibrary;
    g_link.libraries.append(in);
  });
}

const char* o_big_l(const char* p, OptionCall& c) {
  return list_value(p, c, [](const std::string& dir) {
    std::vector<const char*>& dirs = opt().library_dirs;
    // Compares the spelling only, so two ways of writing one directory are both kept.
    if (std::any_of(dirs.begin(), dirs.end(), [&](const char* d) { return dir == d; })) {
      link_report(130, dir.c_str());
      return;
    }
    if (const char* copy = pool_copy(dir)) dirs.push_back(copy);
  });
}

const char* abs_list_files(const char* p, OptionCall& c, NameList& list) {
  return list_value(p, c, [&list](const std::string& piece) {
    list.add(with_default_extension(piece, ".lst").c_str());
  });
}

const char* o_alsf(const char* p, OptionCall& c) {
  // Set before the names are read, so the listing stays on even when the list reports 937.
  opt().alsf = true;
  return abs_list_files(p, c, opt().abs_list_files);
}

const char* o_alrf(const char* p, OptionCall& c) {
  opt().alrf = true;
  return abs_list_files(p, c, opt().abs_debug_list_files);
}

// ---- Symbol definitions and extraction lists ---------------------------------------------

// -df name=value
const char* o_df(const char* p, OptionCall& c) {
  std::string v;
  p = value_word(p, c, v);
  const char* s = v.c_str();
  size_t n = 0;
  while (is_name_char(s[n])) ++n;
  // The character after "=" is looked at only when s[n] is "=", which keeps the test from reading
  // past the end of a word without one. "base=0x1000" gives n = 4 and goes on with "0x1000";
  // "base=" is refused with 937.
  if (n == 0 || is_digit(s[0]) || s[n] != '=' || s[n + 1] == '\0') {
    link_report(937, c.text.c_str());
    return p;
  }
  std::string name(s, n);
  const char* val = s + n + 1;
  SymbolDefinitionOption def{};
  if (is_digit(*val)) {
    const char* rest = parse_option_number(val, def.number);
    if (*rest) {
      link_report(938, rest);
      return p;
    }
    // The first character of the value picks the kind: a digit makes it a number (kind 1, in
    // def.number), another name character a symbol (kind 3, in def.symbol). "a=5" is kind 1 and
    // "a=b" is kind 3.
    def.kind = 1;
  } else if (is_name_char(*val)) {
    size_t m = 0;
    while (is_name_char(val[m])) ++m;
    if (val[m]) {
      link_report(938, val + m);
      return p;
    }
    def.kind = 3;
    if (!(def.symbol = pool_copy(val))) return p;
  } else {
    link_report(937, c.text.c_str());
    return p;
  }
  // The first definition of a name wins; a repeat reports 130 and is dropped even when its value
  // is the same.
  for (const SymbolDefinitionOption& d : opt().definitions) {
    if (name == d.name) {
      link_report(130, name.c_str());
      return p;
    }
  }
  if (!(def.name = pool_copy(name))) return p;
  opt().definitions.push_back(def);
  return p;
}

// Looks in the stored lists and also in the group still being read, which is not in opt() yet.
// Without the second search "a/a=x" would get through.
bool extract_symbol_listed(std::string_view sym, const ExtractListOption& pending) {
  for (const ExtractListOption& l : opt().extract_lists)
    for (const char* s : l.symbols)
      if (sym == s) return true;
  for (const char* s : pending.symbols)
    if (sym == s) return true;
  return false;
}

// -el symbol[/symbol...]=library[,...]
const char* o_el(const char* p, OptionCall& c) {
  mode() &= ~kModeNoLibrarySearch;
  std::string v;
  p = value_word(p, c, v);
  const char* s = v.c_str();
  for (;;) {
    // Each pass reads one "symbols=library" group. "a/b=x,c=y" stores a and b with x.lib, then c
    // with y.lib. An error ends the option at once, but groups already stored stay in force.
    ExtractListOption group{};
    for (;;) {
      size_t n = std::strcspn(s, "/=,");
      std::string sym(s, n);
      if (sym.empty()) {
        link_report(937, c.text.c_str());
        return p;
      }
      if (is_digit(sym[0])) {
        link_report(938, sym.c_str());
        return p;
      }
      if (extract_symbol_listed(sym, group)) {
        link_report(262, sym.c_str(), demangled_form(sym.c_str()));
        return p;
      }
      const char* copy = pool_copy(sym);
      if (!copy) return p;
      group.symbols.push_back(copy);
      s += n;
      if (*s == '/') {
        ++s;
        continue;
      }
      if (*s != '=') {
        link_report(937, c.text.c_str());
        return p;
      }
      ++s;
      break;
    }
    // Only a comma ends the library name, so "/" and "=" may be part of it, unlike in the symbol
    // part.
    size_t n = std::strcspn(s, ",");
    if (n == 0) {
      link_report(937, c.text.c_str());
      return p;
    }
    if (!(group.library = pool_copy(with_default_extension(std::string_view(s, n), ".lib")))) return p;
    opt().extract_lists.push_back(std::move(group));
    s += n;
    if (*s != ',') return p;
    ++s;
  }
}

// ---- Section groups and locations ------------------------------------------------------

bool section_listed(std::string_view name) {
  // A pattern with "*" is never taken as listed, so it may be repeated and may overlap plain
  // names. Other names must be unique over -gr and -sc together. The type takes no part in the
  // test: after "P/code", "P/data" is refused as well.
  if (name.find('*') != std::string_view::npos) return false;
  for (const SectionGroupOption& g : opt().groups)
    for (const SectionPattern& m : g.members)
      if (name == m.name) return true;
  for (const SectionLocationOption& l : opt().locations)
    for (const SectionPattern& m : l.names)
      if (name == m.name) return true;
  return false;
}

// The same test for the members read so far of the group or location under way, which
// section_listed cannot see until it is stored.
bool listed_in(std::string_view name, const std::vector<SectionPattern>& pending) {
  if (name.find('*') != std::string_view::npos) return false;
  return std::any_of(pending.begin(), pending.end(), [&](const SectionPattern& m) { return name == m.name; });
}

// Reads one section name with its optional type after "/". Returns false
// after 937 or 938; *skip is set when the name was refused with 261.
bool read_section_pattern(const char*& s, OptionCall& c, bool allow_at, SectionPattern& out,
                          const std::vector<SectionPattern>& pending, bool& skip) {
  const char* start = s;
  // The "@" is stepped over for the name checks but stays in the stored text, which is taken from
  // start. "@P" and "P" are thus two different names to the duplicate test.
  if (allow_at && *s == '@') ++s;
  const char* name = s;
  while (is_name_char(*s) || *s == '*') ++s;
  if (s == name) {
    link_report(937, c.text.c_str());
    return false;
  }
  if (is_digit(*name)) {
    link_report(938, start);
    return false;
  }
  std::string text(start, s);
  out.type = kAnySectionType;
  if (*s == '/') {
    const char* w = ++s;
    while (is_letter(*s)) ++s;
    static const char* const kTypes[] = {"code", "data", "stack", "const", "io"};
    std::string word(w, s);
    bool found = false;
    for (uint8_t t = 0; t < 5; ++t) {
      if (name_compare_nocase(word.c_str(), kTypes[t]) == 0 && word.size() == std::strlen(kTypes[t])) {
        // The position in kTypes is the type number, so "code" is 0 and "io" is 4, the same order
        // as the first names in type_name. Only letters are read as the type word; in "P/code1"
        // the "1" is left for the caller, which refuses it with 938.
        out.type = t;
        found = true;
      }
    }
    if (!found) {
      link_report(938, w);
      return false;
    }
  }
  // A refused name still returns true, so the caller goes on with the next item. out.name is null
  // in that case, which is why callers must look at skip before they store the pattern.
  skip = section_listed(text) || listed_in(text, pending);
  if (skip) {
    link_report(261, text.c_str());
    return true;
  }
  if (text.find('*') != std::string::npos) opt().section_wildcards = true;
  out.name = pool_copy(text);
  return out.name != nullptr;
}

// -gr group=section[/type][+section[/type]...][,group=...]
const char* o_gr(const char* p, OptionCall& c) {
  std::string v;
  p = value_word(p, c, v);
  const char* s = v.c_str();
  for (;;) {
    const char* gname = s;
    while (is_name_char(*s) || *s == '*') ++s;
    if (s == gname) {
      link_report(937, c.text.c_str());
      return p;
    }
    if (is_digit(*gname)) {
      link_report(938, gname);
      return p;
    }
    if (*s != '=') {
      // Something other than "=" after the name gives 938 with the rest; a value that simply ends
      // there gives 937.
      if (*s)
        link_report(938, s);
      else
        link_report(937, c.text.c_str());
      return p;
    }
    SectionGroupOption group{};
    std::string name(gname, s);
    bool duplicate = std::any_of(opt().groups.begin(), opt().groups.end(),
                                 [&](const SectionGroupOption& g) { return name == g.name; });
    // A repeated group reports 110 but its members are still read, which brings s to the next
    // group and reports their own errors. They are thrown away below, so their names remain free
    // for later groups.
    if (duplicate) link_report(110, name.c_str());
    ++s;
    for (;;) {
      SectionPattern m{};
      bool skip = false;
      if (!read_section_pattern(s, c, false, m, group.members, skip)) return p;
      if (!skip) group.members.push_back(m);
      if (*s == '+') {
        ++s;
        continue;
      }
      break;
    }
    // Only the end or a comma may follow a member list; in "g=P)x" the rest ")x" is quoted by 938.
    if (*s && *s != ',') {
      link_report(938, s);
      return p;
    }
    if (!duplicate) {
      if (!(group.name = pool_copy(name))) return p;
      opt().groups.push_back(std::move(group));
    }
    if (!*s) return p;
    ++s;
  }
}

// -sc [@]section[/type][+[@]section[/type]...][=value][,...]
const char* o_sc(const char* p, OptionCall& c) {
  std::string v;
  p = value_word(p, c, v);
  const char* s = v.c_str();
  for (;;) {
    SectionLocationOption loc{};
    for (;;) {
      SectionPattern m{};
      bool skip = false;
      if (!read_section_pattern(s, c, true, m, loc.names, skip)) return p;
      if (!skip) loc.names.push_back(m);
      if (*s == '+') {
        ++s;
        continue;
      }
      break;
    }
    // The value is optional; without it loc keeps the zeroed location_kind it started with.
    // "P+D=0x1000,B=RAM" stores P and D together with the address 0x1000, then B with the area
    // RAM. The first character decides: a digit means an address, any other name character an
    // area.
    if (*s == '=') {
      ++s;
      if (!*s || *s == ',') {
        link_report(937, c.text.c_str());
        return p;
      }
      if (is_digit(*s)) {
        s = parse_option_number(s, loc.address);
        loc.location_kind = kLocationAddress;
      } else if (is_name_char(*s)) {
        const char* a = s;
        while (is_name_char(*s)) ++s;
        if (!(loc.area = pool_copy(std::string_view(a, static_cast<size_t>(s - a))))) return p;
        loc.location_kind = kLocationArea;
      } else {
        link_report(938, s);
        return p;
      }
    }
    // Also catches what the number reader left behind: "P=0x1000z" stops at "z" and reports 938,
    // and the location is not stored.
    if (*s && *s != ',') {
      link_report(938, s);
      return p;
    }
    opt().locations.push_back(std::move(loc));
    if (!*s) return p;
    ++s;
  }
}

// -pk name: not together with -fill or -cs (1507 once; -pk is off then).
const char* o_pk(const char* p, OptionCall& c) {
  std::string v;
  if (!name_value(p, c, v)) return p;
  // Handles a -pk that comes after -fill or -cs; drop_pack_sections handles the other order. Both
  // share pack_conflict, so 1507 appears once however often the options are mixed.
  if (opt().fill_seen || opt().check_sum_seen) {
    if (!opt().pack_conflict) link_report(1507);
    opt().pack_conflict = true;
    opt().pack_sections.clear();
    return p;
  }
  if (const char* copy = pool_copy(v)) opt().pack_sections.push_back(copy);
  return p;
}

// ---- Areas, fill areas and check sums ----------------------------------------------------
// The value text is gathered here, with blanks around the separators
// dropped; its items are read by the area, fill and check-sum readers.

const char* area_option(const char* p, OptionCall& c, bool rom) {
  std::string v;
  p = read_spaced_value(p, v, ",=/");
  c.text += ' ';
  c.text += v;
  (rom ? opt().rom_area_texts : opt().ram_area_texts).push_back(v);
  parse_area_option(v.c_str(), c.text, rom);
  return p;
}

const char* o_ro(const char* p, OptionCall& c) { return area_option(p, c, true); }
const char* o_ra(const char* p, OptionCall& c) { return area_option(p, c, false); }

void drop_pack_sections() {
  // With no -pk so far there is nothing to report here; the seen flag that the caller sets next
  // makes a later -pk fail instead.
  if (!opt().pack_sections.empty() && !opt().pack_conflict) {
    link_report(1507);
    opt().pack_conflict = true;
  }
  opt().pack_sections.clear();
}

const char* o_fill(const char* p, OptionCall& c) {
  drop_pack_sections();
  // Set before the value is read, so even a faulty -fill rules out -pk.
  opt().fill_seen = true;
  std::string v;
  p = read_spaced_value(p, v, ",");
  c.text += ' ';
  c.text += v;
  opt().fill_texts.push_back(v);
  parse_fill_option(v.c_str(), c.text);
  return p;
}

const char* o_cs(const char* p, OptionCall& c) {
  drop_pack_sections();
  opt().check_sum_seen = true;
  std::string v;
  p = read_spaced_value(p, v, ",");
  c.text += ' ';
  c.text += v;
  opt().check_sum_texts.push_back(v);
  parse_check_sum_option(v.c_str(), c.text);
  return p;
}

// ---- The table ----------------------------------------------------------------------------

constexpr LinkOptionEntry kOptions[] = {
    {".sec", o_dot_sec, kArgPlain},
    {".test", o_dot_test, kArgPlain},
    {".time", o_dot_time, kArgPlain},
    {"@V", o_at_v, kArgPlain},
    {"@sl", o_at_sl, kArgPlain},
    {"@slf", o_at_slf, kArgPlain},
    {"AL", o_al, kArgPlain},
    {"L", o_big_l, kArgList},
    {"NCI0302LIB", o_nci, kArgPlain},
    {"PLNK", o_plnk, kArgPlain},
    {"PS", o_ps, kArgPlain},
    {"V", o_v, kArgPlain},
    {"XNCI0302LIB", o_xnci, kArgPlain},
    {"XPLNK", o_xplnk, kArgPlain},
    {"XV", o_xv, kArgPlain},
    {"Xalr", o_xalr, kArgPlain},
    {"Xals", o_xals, kArgPlain},
    {"Xcheck_locate", o_xcheck_locate, kArgPlain},
    {"Xcheck_rora", o_xcheck_rora, kArgPlain},
    {"Xcheck_section", o_xcheck_section, kArgPlain},
    {"Xcheck_size0_sec", o_xcheck_size0, kArgPlain},
    {"Xcmsg", o_xcmsg, kArgPlain},
    {"Xcwno", o_xcwno, kArgPlain},
    {"Xdemangle", o_xdemangle, kArgPlain},
    {"Xdof", o_xdof, kArgPlain},
    {"Xdqerr", o_xdqerr, kArgPlain},
    {"Xg", o_xg, kArgPlain},
    {"Xm", o_xm, kArgPlain},
    {"Xml", o_xml, kArgList},
    {"Xnered", o_symtab, kArgPlain},
    {"Xngs", o_xngs, kArgPlain},
    {"Xset_rora", o_xset_rora, kArgPlain},
    {"Xsl", o_xsl, kArgList},
    {"Xsymtab", o_nered, kArgPlain},
    {"Xxl", o_xxl, kArgList},
    {"a", o_a, kArgPlain},
    {"alin", o_alin, kArgList},
    {"alout", o_alout, kArgList},
    {"alr", o_alr, kArgPlain},
    {"alrf", o_alrf, kArgList},
    {"als", o_als, kArgPlain},
    {"alsf", o_alsf, kArgList},
    {"an", o_an, kArgPlain},
    {"check_locate", o_check_locate, kArgPlain},
    {"check_rora", o_check_rora, kArgPlain},
    {"check_section", o_check_section, kArgPlain},
    {"check_size0_sec", o_check_size0, kArgPlain},
    {"cif", o_cif, kArgList},
    {"cmsg", o_cmsg, kArgPlain},
    {"cpu", o_cpu, kArgPlain},
    {"cs", o_cs, kArgPlain},
    {"cwno", o_cwno, kArgPlain},
    {"demangle", o_demangle, kArgPlain},
    {"df", o_df, kArgPlain},
    {"dqerr", o_dqerr, kArgPlain},
    {"dt", o_dt, kArgPlain},
    {"e", o_e, kArgPlain},
    {"el", o_el, kArgNameValue},
    {"f", o_f, kArgList},
    {"fdi", o_fdi, kArgPlain},
    {"fill", o_fill, kArgPlain},
    {"g", o_g, kArgPlain},
    {"gr", o_gr, kArgPlain},
    {"help", o_help, kArgPlain},
    {"l", o_l, kArgList},
    {"m", o_m, kArgList},
    {"ml", o_ml, kArgPlain},
    {"mlf", o_mlf, kArgList},
    {"mmi", o_mmi, kArgPlain},
    {"na", o_na, kArgPlain},
    {"nd", o_nd, kArgPlain},
    {"nered", o_nered, kArgPlain},
    {"ngs", o_ngs, kArgPlain},
    {"nl", o_nl, kArgPlain},
    {"o", o_o, kArgList},
    {"omcl", o_omcl, kArgPlain},
    {"p", o_p, kArgPlain},
    {"pk", o_pk, kArgPlain},
    {"pl", o_pl, kArgPlain},
    {"pw", o_pw, kArgPlain},
    {"r", o_r, kArgPlain},
    {"ra", o_ra, kArgPlain},
    {"ro", o_ro, kArgPlain},
    {"sc", o_sc, kArgPlain},
    {"set_rora", o_set_rora, kArgPlain},
    {"sl", o_sl, kArgPlain},
    {"slf", o_slf, kArgList},
    {"symtab", o_symtab, kArgPlain},
    {"w", o_w, kArgPlain},
    {"xl", o_xl, kArgPlain},
    {"xlf", o_xlf, kArgList},
};

// Rows must be in strictly rising byte order, which also rules out a name given twice. In this
// order "." comes before "@", then upper case, then lower case, so "V" stands far ahead of "a". A
// row in the wrong place stops the build instead of making find_option miss names.
constexpr bool table_sorted() {
  for (size_t i = 1; i < std::size(kOptions); ++i)
    if (!(std::string_view(kOptions[i - 1].name) < std::string_view(kOptions[i].name))) return false;
  return true;
}
static_assert(table_sorted(), "the option table is searched by binary search");
// Adding or removing a row means changing this count too.
static_assert(std::size(kOptions) == 91);

}  // namespace

std::span<const LinkOptionEntry> option_table() { return kOptions; }

const LinkOptionEntry* find_option(std::string_view name) {
  auto it = std::lower_bound(std::begin(kOptions), std::end(kOptions), name,
                             [](const LinkOptionEntry& e, std::string_view n) { return std::string_view(e.name) < n; });
  // lower_bound gives the first row not less than the name, which need not be equal: "s" lands on
  // "sc". The comparison turns such a near hit into null. Case counts, so "l" and "L" are
  // different options.
  return it != std::end(kOptions) && name == it->name ? it : nullptr;
}

// Compares handlers, not names, so another row that used o_v or o_at_v would be treated the same
// way.
bool option_keeps_mode(const LinkOptionEntry* e) { return e->handler == o_v || e->handler == o_at_v; }

const char* parse_option_number(const char* text, uint32_t& value) {
  return kztool::tool_parse_number(&value, text);
}

void reset_option_defaults() {
  // Only the link field is cleared; the other mode bits, such as debug or banner, keep their
  // values. The message warning level lies outside LinkOptions and has to be set separately.
  // Strings already in the pool are not released here, only the options that pointed to them.
  g_link.mode_setting &= ~kModeLinkMask;
  g_link.opt = LinkOptions{};
  g_link.msg.warning_level = 1;
  g_link.inputs.clear();
  g_link.libraries.clear();
}

}  // namespace kzlink
