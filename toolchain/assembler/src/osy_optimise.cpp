// The branch optimiser's points and their decision. Every code section
// keeps its points in source order with two provisional addresses each:
// the upper one (every open instruction in its long form) and the lower
// one (every open instruction short). An iteration walks the open points,
// shifts them by the growths decided so far in the walk, and decides a
// reference as soon as every address it can still take fits one form.
// When an iteration decides nothing, one forward reference is forced long,
// and when that does not help either every open reference is decided.
// Two modes: mode 1 keeps an alignment at its unfilled upper address and
// fills it up again from there; mode 0 keeps it at its filled upper address
// and adds the fill the shifted address needs, so a shrink smaller than the
// fill stays absorbed (coarser, never below the real address), and hands the
// decided forms out by running through the section records in order.
#include <algorithm>
#include <deque>
#include <functional>
#include <vector>

#include "kzasm/messages.h"
#include "kzasm/osy.h"
#include "kzasm/symtab.h"

namespace kzasm {

int OSYforce_decision = 0;

namespace {

struct KindRow {
  int32_t growth;
  int short_form;
  int long_form;
};
constexpr KindRow kKinds[12] = {
    {4, 3, 4}, {4, 2, 4}, {6, 2, 4}, {6, 3, 5}, {6, 2, 5}, {8, 2, 5},
    {6, 3, 4}, {6, 2, 4}, {8, 2, 4}, {8, 3, 5}, {8, 2, 5}, {10, 2, 5},
};
constexpr int64_t kLdi8High = 255;
constexpr int64_t kLdi20Limit = 0x100000;

void short_range(int form, int64_t& lo, int64_t& hi) {
  if (form == 3) {
    lo = -2048;
    hi = 2046;
  } else {
    lo = -256;
    hi = 254;
  }
}

// One is kept for every label and reference of a large source: the wide
// members first, so that it takes 40 bytes.
struct Point {
  int64_t upper = 0;
  int64_t lower = 0;
  union {
    const void* target = nullptr;
    const uint32_t* value_at;  // kinds 6 and 7: read when deciding, added
  };
  union {
    int64_t addend = 0;  // references (kinds 6 and 7: the known value)
    uint32_t align;      // alignment points
  };
  uint32_t region = 0;
  int8_t form = 0;
  uint8_t kind = 0;
  uint8_t branch_kind = 0;
  bool reference = false;
};
static_assert(sizeof(Point) == 40, "a point is kept for every label and reference");

// A label's section and point; its region is the point's.
struct LabelEntry {
  uint32_t section = 0xFFFF;
  uint32_t point = 0;
};

struct Section {
  uint32_t number = 0;
  // In blocks: a growing list never holds its old copy beside the new one.
  std::deque<Point> points;
  std::vector<uint32_t> open;  // label, reset, alignment and undecided points
  std::vector<uint32_t> refs;  // references in recording order
  uint32_t undecided = 0;
  int64_t upper_growth = 0;
  int64_t lower_growth = 0;
  uint32_t region = 0;
  uint32_t cursor = 0;
};

// A table keyed by pointers for every label and reference of a large
// source: open addressing in one array of 16-byte entries, filled to three
// quarters at most.
template <typename V>
class PointerTable {
 public:
  // The value of the key, made (default) when it is new.
  V& operator[](const void* key) {
    if ((count_ + 1) * 4 > slots_.size() * 3) grow();
    Entry& e = slots_[probe(key)];
    if (!e.key) {
      e.key = key;
      ++count_;
    }
    return e.value;
  }
  V* find(const void* key) {
    if (slots_.empty() || !key) return nullptr;
    Entry& e = slots_[probe(key)];
    return e.key ? &e.value : nullptr;
  }
  void clear() {
    std::vector<Entry>().swap(slots_);
    count_ = 0;
  }
  // Room for n keys without growing.
  void reserve(size_t n) {
    size_t size = slots_.empty() ? 1024 : slots_.size();
    while (n * 4 > size * 3) size *= 2;
    if (size > slots_.size()) rehash(size);
  }

 private:
  struct Entry {
    const void* key = nullptr;
    V value{};
  };
  size_t probe(const void* key) const {
    const size_t mask = slots_.size() - 1;
    size_t i = std::hash<const void*>{}(key) * 0x9E3779B97F4A7C15ull >> 20 & mask;
    while (slots_[i].key && slots_[i].key != key) i = (i + 1) & mask;
    return i;
  }
  void grow() { rehash(slots_.empty() ? 1024 : slots_.size() * 2); }
  void rehash(size_t size) {
    std::vector<Entry> old;
    old.swap(slots_);
    slots_.resize(size);
    for (const Entry& e : old)
      if (e.key) slots_[probe(e.key)] = e;
  }
  std::vector<Entry> slots_;
  size_t count_ = 0;
};

// Statement -> (section number, index in its reference list).
struct OwnerEntry {
  uint32_t section = 0;
  uint32_t index = 0;
};

// A label defined while no reference is recorded yet: until the first one
// nothing in front of it can grow, so its address is final, and most
// sources of the kind that records nothing never need its point or its
// entry. The label's address (its low 48 bits) with its section's place in
// the section list above them, and its location; its point would have
// stood in front of the section's point number region (before the first
// reference every point of a section is a reset or an alignment, each of
// which opens a region).
struct PendingLabel {
  uint64_t key = 0;
  uint32_t location = 0;
  uint32_t region = 0;
};
constexpr uint32_t kPendingShift = 48;
constexpr uint64_t kPendingAddress = (uint64_t{1} << kPendingShift) - 1;

struct State {
  bool recording = false;
  // Labels wait in pending until a reference is recorded; then they become
  // points and entries as if they had been recorded in their turn.
  bool pending_labels = true;
  std::deque<PendingLabel> pending;
  uint32_t mode = 1;
  uint32_t iterations = 0;
  std::vector<Section> sections;  // in order of first use
  uint32_t in_order = 0;          // mode 0: the section record being handed out
  PointerTable<LabelEntry> labels;
  PointerTable<OwnerEntry> owners;
};
State g_osy;

Section* find(uint32_t number) {
  for (Section& s : g_osy.sections)
    if (s.number == number) return &s;
  return nullptr;
}

Section& section(uint32_t number) {
  if (Section* s = find(number)) return *s;
  g_osy.sections.push_back(Section{});
  g_osy.sections.back().number = number;
  return g_osy.sections.back();
}

int64_t filled(int64_t x, uint32_t a) {
  const int64_t m = x % a;
  return m == 0 ? x : x + (a - (m < 0 ? m + a : m));
}

uint32_t add_point(Section& s, Point p) {
  p.region = s.region;
  s.points.push_back(p);
  const auto idx = static_cast<uint32_t>(s.points.size() - 1);
  s.open.push_back(idx);
  return idx;
}

// Upper and lower addresses at the current location of the recording.
void place(const Section& s, Point& p, uint32_t location) {
  p.upper = static_cast<int64_t>(location) + s.upper_growth;
  p.lower = p.upper - s.lower_growth;
}

void apply(Section& s, int32_t du, int32_t dl) {
  s.upper_growth += du;
  s.lower_growth += dl;
}

// Re-pads an alignment point after a shift by the growths in force: the
// points behind it move by the change of its filled addresses. The lower
// address is kept unfilled in both modes, so that it never rises above the
// real address: the decisions across an alignment rely on that bound.
void repad(Section& s, Point& p) {
  const int64_t nu = p.upper + s.upper_growth;
  const int64_t nl = p.lower + s.lower_growth;
  s.upper_growth = filled(nu, p.align) - filled(p.upper, p.align);
  s.lower_growth = filled(nl, p.align) - filled(p.lower, p.align);
  // Mode 0: the upper address stays filled (its fill is in the growth).
  p.upper = g_osy.mode == 0 ? filled(nu, p.align) : nu;
  p.lower = nl;
}

void decide(Section& s, Point& p, int form, int32_t du, int32_t dl) {
  p.form = static_cast<int8_t>(form);
  p.kind = kOsyDecided;
  apply(s, du, dl);
  --s.undecided;
}

// Evaluates one reference; true when it was decided.
bool evaluate(Section& s, uint32_t idx, bool& force_one, bool force_all) {
  Point& p = s.points[idx];
  p.upper += s.upper_growth;
  p.lower += s.lower_growth;
  int32_t du = 0, dl = 0;
  const LabelEntry* it = g_osy.labels.find(p.target);
  if (!it || it->section != s.number) {
    // Not a label of this section after all: the long form always fits.
    decide(s, p, CPUbranch_form(p.branch_kind, INT32_MIN * 4ll, INT32_MAX * 4ll, false, true, du, dl),
           du, dl);
    return true;
  }
  const LabelEntry& le = *it;
  const Point& t = s.points[le.point];
  const bool after = le.point > idx;  // not shifted yet in this walk
  const bool same_region = t.region == p.region;
  // A later target of the same region moves with the point. Behind an
  // alignment or reset the growths do not carry over as they are, but
  // upper addresses only fall and lower ones only rise, so the unshifted
  // addresses still bound it.
  const bool shift = after && same_region;
  const int64_t tu = t.upper + (shift ? s.upper_growth : 0);
  const int64_t tl = t.lower + (shift ? s.lower_growth : 0);
  int64_t dmin, dmax;
  if (p.kind == kOsyPcRelative) {
    if (same_region) {
      const int64_t du_ = tu - p.upper, dl_ = tl - p.lower;
      dmin = std::min(du_, dl_);
      dmax = std::max(du_, dl_);
    } else {
      // An alignment or reset lies between: the fills depend on every open
      // instruction before the point too.
      dmin = tl - p.upper;
      dmax = tu - p.lower;
    }
  } else {
    dmin = tl;
    dmax = tu;
  }
  dmin += p.addend;
  dmax += p.addend;
  const bool own = same_region && after;
  bool force = force_all;
  if (force_one && after) {
    force_one = false;
    force = true;
  }
  const int form = CPUbranch_form(p.branch_kind, dmin, dmax, own, force, du, dl);
  if (form == 0) return false;
  decide(s, p, form, du, dl);
  return true;
}

// The walks keep the points still open in place, in their order.
void initial_pass(Section& s) {
  s.upper_growth = s.lower_growth = 0;
  size_t kept = 0;
  for (size_t at = 0; at < s.open.size(); ++at) {
    const uint32_t idx = s.open[at];
    Point& p = s.points[idx];
    switch (p.kind) {
      case kOsySectionSize:
      case kOsyOtherSection: {
        p.upper += s.upper_growth;
        p.lower += s.lower_growth;
        int32_t du = 0, dl = 0;
        const int64_t value = p.addend + (p.value_at ? *p.value_at : 0);
        decide(s, p, CPUfinal_form(p.branch_kind, value, du, dl), du, dl);
        continue;
      }
      case kOsyReset:
        s.upper_growth = s.lower_growth = 0;
        break;
      case kOsyAlign:
        repad(s, p);
        break;
      default:
        p.upper += s.upper_growth;
        p.lower += s.lower_growth;
        break;
    }
    s.open[kept++] = idx;
  }
  s.open.resize(kept);
}

void optimise(Section& s) {
  bool force_one = false, force_all = false;
  while (s.undecided > 0) {
    ++g_osy.iterations;
    OSYforce_decision = force_all ? 1 : 0;
    const bool forcing = force_one;
    const uint32_t before = s.undecided;
    s.upper_growth = s.lower_growth = 0;
    size_t kept = 0;
    for (size_t at = 0; at < s.open.size(); ++at) {
      const uint32_t idx = s.open[at];
      Point& p = s.points[idx];
      switch (p.kind) {
        case kOsyLabel:
          p.upper += s.upper_growth;
          p.lower += s.lower_growth;
          break;
        case kOsyPcRelative:
        case kOsyAddress:
          if (evaluate(s, idx, force_one, force_all)) continue;
          break;
        case kOsyReset:
          s.upper_growth = s.lower_growth = 0;
          break;
        case kOsyAlign:
          repad(s, p);
          break;
        default:
          ERfatal(902, "OSYexe_optimize");
      }
      s.open[kept++] = idx;
    }
    s.open.resize(kept);
    force_one = false;
    if (s.undecided == before) {
      if (forcing) force_all = true;
      else force_one = true;
    }
  }
  OSYforce_decision = 0;
}

}  // namespace

int CPUbranch_form(uint32_t kind, int64_t dmin, int64_t dmax, bool own_shrink, bool force,
                   int32_t& upper_delta, int32_t& lower_delta) {
  upper_delta = lower_delta = 0;
  if (kind == kOsyKindLdi) {
    if (dmin >= 0 && dmax - (own_shrink ? 4 : 0) <= kLdi8High) {
      upper_delta = -4;
      return 1;
    }
    if (!force && dmin <= kLdi8High && dmax >= 0) return 0;
    if (dmin >= 0 && dmax - (own_shrink ? 2 : 0) < kLdi20Limit) {
      upper_delta = -2;
      lower_delta = 2;
      return 4;
    }
    if (!force && dmin < kLdi20Limit && dmax >= 0) return 0;
    lower_delta = 4;
    return 5;
  }
  if (kind < 1 || kind > 12) return 0;
  const KindRow& k = kKinds[kind - 1];
  int64_t lo, hi;
  short_range(k.short_form, lo, hi);
  if (dmin >= lo && dmax - (own_shrink ? k.growth : 0) <= hi) {
    upper_delta = -k.growth;
    return k.short_form;
  }
  if (!force && dmax >= lo && dmin <= hi) return 0;
  lower_delta = k.growth;
  return k.long_form;
}

int CPUfinal_form(uint32_t kind, int64_t d, int32_t& upper_delta, int32_t& lower_delta) {
  return CPUbranch_form(kind, d, d, false, true, upper_delta, lower_delta);
}

uint32_t OSYform_size(uint32_t kind, int form) {
  if (kind == kOsyKindLdi) return form == 1 ? 2 : form == 4 ? 4 : form == 5 ? 6 : 0;
  if (kind < 1 || kind > 12) return 0;
  const KindRow& k = kKinds[kind - 1];
  if (form == k.short_form) return 2;
  if (form == k.long_form) return 2 + static_cast<uint32_t>(k.growth);
  return 0;
}

namespace {

// The pending labels become points and entries in their places among the
// sections' resets and alignments, the first definition of a label
// counting, as OSYlabel would have made them; from here on labels are
// recorded as they come.
void settle_pending_labels() {
  if (!g_osy.pending_labels) return;
  g_osy.pending_labels = false;
  // Labels are symbols: their table is made once.
  g_osy.labels.reserve(SYMcount());
  std::vector<std::deque<Point>> points(g_osy.sections.size());
  std::vector<uint32_t> taken(g_osy.sections.size(), 0);  // old points moved over
  auto move_up_to = [&](size_t slot, uint32_t count) {
    Section& s = g_osy.sections[slot];
    for (; taken[slot] < count && taken[slot] < s.points.size(); ++taken[slot])
      points[slot].push_back(s.points[taken[slot]]);
  };
  for (const PendingLabel& e : g_osy.pending) {
    const auto slot = static_cast<size_t>(e.key >> kPendingShift);
    const void* label = reinterpret_cast<const void*>(static_cast<uintptr_t>(e.key & kPendingAddress));
    LabelEntry& le = g_osy.labels[label];
    if (le.section != 0xFFFF) continue;  // defined twice: the first definition counts
    // Its point follows the reset or alignment that opened its region.
    move_up_to(slot, e.region);
    Point p;
    p.kind = kOsyLabel;
    p.upper = p.lower = e.location;
    p.region = e.region;
    le.section = g_osy.sections[slot].number;
    le.point = static_cast<uint32_t>(points[slot].size());
    points[slot].push_back(p);
  }
  std::deque<PendingLabel>().swap(g_osy.pending);
  for (size_t slot = 0; slot < g_osy.sections.size(); ++slot) {
    Section& s = g_osy.sections[slot];
    move_up_to(slot, static_cast<uint32_t>(s.points.size()));
    if (points[slot].size() == s.points.size()) continue;
    // Nothing was decided or walked yet: every point is open, in order.
    s.points.swap(points[slot]);
    s.open.resize(s.points.size());
    for (uint32_t i = 0; i < s.open.size(); ++i) s.open[i] = i;
  }
}

}  // namespace

void OSYbegin(uint32_t mode) {
  OSYend();
  g_osy.recording = true;
  g_osy.mode = mode;
}

void OSYend() {
  g_osy.sections.clear();
  g_osy.labels.clear();
  g_osy.owners.clear();
  std::deque<PendingLabel>().swap(g_osy.pending);
  g_osy.pending_labels = true;
  g_osy.recording = false;
  g_osy.iterations = 0;
  OSYforce_decision = 0;
}

bool OSYrecording() { return g_osy.recording; }

void OSYlabel(uint32_t number, const void* label, uint32_t location) {
  if (!g_osy.recording) return;
  Section& s = section(number);
  if (g_osy.pending_labels) {
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(label));
    const auto slot = static_cast<uint64_t>(&s - g_osy.sections.data());
    // Before any reference nothing has grown, and every point of the
    // section opened a region.
    if (label && !(address >> kPendingShift) && slot < (uint64_t{1} << (64 - kPendingShift)) &&
        s.upper_growth == 0 && s.lower_growth == 0 && s.region == s.points.size() && s.refs.empty()) {
      g_osy.pending.push_back(PendingLabel{address | slot << kPendingShift, location, s.region});
      return;
    }
    settle_pending_labels();
  }
  LabelEntry& le = g_osy.labels[label];
  if (le.section != 0xFFFF) return;  // defined twice: the first definition counts
  Point p;
  p.kind = kOsyLabel;
  place(s, p, location);
  le.section = number;
  le.point = add_point(s, p);
}

namespace {

// Records a reference point p (its target fields set) of the given size
// class at the location, owned by the statement that will ask for its form.
int record_reference(uint32_t number, Point p, uint32_t kind, uint32_t location, uint32_t size,
                     const void* owner) {
  settle_pending_labels();
  Section& s = section(number);
  p.branch_kind = static_cast<uint8_t>(kind);
  p.reference = true;
  place(s, p, location);
  if (owner) {
    OwnerEntry& e = g_osy.owners[owner];
    e.section = number;
    e.index = static_cast<uint32_t>(s.refs.size());
  }
  s.refs.push_back(add_point(s, p));
  ++s.undecided;
  s.lower_growth += CPUprovisional_growth(kind, size);
  return -1;
}

}  // namespace

int OSYreference(uint32_t number, uint8_t point_kind, uint32_t kind, uint32_t location,
                 uint32_t size, const void* target, int32_t addend, const void* owner) {
  if (!g_osy.recording || (point_kind != kOsyPcRelative && point_kind != kOsyAddress)) return 0;
  if (kind < 1 || kind > kOsyKindLdi) return 0;
  Point p;
  p.kind = point_kind;
  p.target = target;
  p.addend = addend;
  return record_reference(number, p, kind, location, size, owner);
}

int OSYreference_value(uint32_t number, uint8_t point_kind, uint32_t kind, uint32_t location,
                       uint32_t size, int64_t value, const uint32_t* value_at, const void* owner) {
  if (!g_osy.recording || (point_kind != kOsySectionSize && point_kind != kOsyOtherSection)) return 0;
  if (kind < 1 || kind > kOsyKindLdi) return 0;
  Point p;
  p.kind = point_kind;
  p.addend = value;
  p.value_at = value_at;
  return record_reference(number, p, kind, location, size, owner);
}

void OSYreset(uint32_t number, uint32_t location) {
  if (!g_osy.recording) return;
  Section& s = section(number);
  ++s.region;
  Point p;
  p.kind = kOsyReset;
  p.upper = p.lower = location;
  add_point(s, p);
  s.upper_growth = s.lower_growth = 0;
}

void OSYalign(uint32_t number, uint32_t location, uint32_t value, const void* moved_label) {
  if (!g_osy.recording || value <= 1) return;
  if (moved_label) settle_pending_labels();
  Section& s = section(number);
  LabelEntry* moved = nullptr;
  if (moved_label) {
    LabelEntry* it = g_osy.labels.find(moved_label);
    if (it && it->section == number && !s.open.empty() && s.open.back() == it->point) {
      // Its old point drops out of the walks; a new one follows the fill.
      moved = it;
      s.open.pop_back();
    }
  }
  ++s.region;
  Point p;
  p.kind = kOsyAlign;
  p.align = value;
  place(s, p, location);
  if (g_osy.mode == 0) p.upper = filled(p.upper, value);
  add_point(s, p);
  // What follows lies at the filled addresses.
  s.upper_growth = filled(p.upper, value) - static_cast<int64_t>(filled(location, value));
  s.lower_growth = filled(p.upper, value) - filled(p.lower, value);
  if (moved) {
    Point l;
    l.kind = kOsyLabel;
    place(s, l, static_cast<uint32_t>(filled(location, value)));
    moved->point = add_point(s, l);
  }
}

void OSYoptimize() {
  g_osy.iterations = 0;
  for (Section& s : g_osy.sections) initial_pass(s);
  for (Section& s : g_osy.sections) optimise(s);
  OSYrewind();
}

void OSYrewind() {
  for (Section& s : g_osy.sections) s.cursor = 0;
  g_osy.in_order = 0;
}

namespace {

// The record whose next form goes to a reference of the section. Mode 0
// runs through the records in order; where the sections take turns in the
// source, the record in turn belongs to another section, and the section's
// own record is taken instead (its forms would go astray otherwise).
Section* handing_out(uint32_t number) {
  if (g_osy.mode == 0) {
    auto& list = g_osy.sections;
    while (g_osy.in_order < list.size() && list[g_osy.in_order].cursor >= list[g_osy.in_order].refs.size())
      ++g_osy.in_order;
    if (g_osy.in_order < list.size() && list[g_osy.in_order].number == number) return &list[g_osy.in_order];
  }
  return find(number);
}

}  // namespace

int OSYset_bra(uint32_t number) {
  Section* s = handing_out(number);
  if (!s || s->cursor >= s->refs.size()) ERfatal(902, "OSYset_bra");
  return s->points[s->refs[s->cursor++]].form;
}

bool OSYform_for(const void* owner, int& form) {
  const OwnerEntry* it = g_osy.owners.find(owner);
  if (!it) return false;
  Section* s = handing_out(it->section);
  // The walks meet the statements in the order they were recorded in.
  if (!s || s->cursor != it->index) ERfatal(902, "OSYset_bra");
  form = s->points[s->refs[s->cursor++]].form;
  return true;
}

void OSYcheck_handed_out() {
  for (const Section& s : g_osy.sections)
    if (s.cursor != s.refs.size()) ERfatal(902, "OSYset_bra");
}

uint32_t OSYreference_count(uint32_t number) {
  const Section* s = find(number);
  return s ? static_cast<uint32_t>(s->refs.size()) : 0;
}

int OSYform_of(uint32_t number, uint32_t n) {
  const Section* s = find(number);
  return s && n < s->refs.size() ? s->points[s->refs[n]].form : 0;
}

bool OSYany_reference() {
  for (const Section& s : g_osy.sections)
    if (!s.refs.empty()) return true;
  return false;
}

uint32_t OSYiterations() { return g_osy.iterations; }

}  // namespace kzasm
