// The hard-simulator output: after the listing, the statement list is walked
// once per file and the bytes of the selected sections are put into words of
// 2 or 4 bytes, each written as "@<word address> <hex digits>". Word
// addresses count from the start of each section. Every file is written
// through a temporary file and takes its name only when complete.
#include <cinttypes>
#include <cstdio>
#include <memory>

#include "hm_internal.h"
#include "kzasm/cpu_options.h"
#include "kzasm/expr.h"
#include "kzasm/fe.h"
#include "kzasm/files.h"
#include "kzasm/messages.h"
#include "kzasm/sections.h"
#include "kzasm/stmt.h"
#include "kzasm/tables.h"
#include "kzsys/files.h"

namespace kzasm {

namespace {

// The file being written. Kept outside the writer so that a run ended by a
// stop request in the middle of a file removes the partial output when the
// process exits.
std::unique_ptr<kzsys::OutputFile> g_out;

class WordWriter {
 public:
  WordWriter(std::FILE* fp, uint32_t bytes_per_word) : fp_(fp), b_(bytes_per_word) {}

  // Starts a statement record: its bytes count from the record's location.
  void begin_record() { offset_ = 0; }
  // Moves the record's first byte back before the location the walk has
  // already reached (.ALIGN, .ORG, .SKIP).
  void set_offset(int64_t offset) { offset_ = offset; }

  void put(uint8_t byte) {
    static const char kDigits[] = "0123456789abcdef";
    const uint32_t at = 2 * (count_ % b_);
    word_[at] = kDigits[byte >> 4];
    word_[at + 1] = kDigits[byte & 15];
    ++count_;
    if (count_ % b_ == 0) {
      const int64_t address = (static_cast<int64_t>(SECoffset()) + offset_) / b_;
      word_[2 * b_] = '\0';
      std::fprintf(fp_, "@%04" PRIx64 " %s\n", static_cast<uint64_t>(address), word_);
    }
    ++offset_;
  }

  void zeros(uint64_t n) {
    for (uint64_t i = 0; i < n; ++i) put(0);
  }
  // Zeros up to the next multiple of b (at most limit of them).
  void fill_word(uint64_t limit) {
    for (uint64_t i = 0; i < limit && count_ % b_ != 0; ++i) put(0);
  }
  // Zeros until the byte count is a multiple of n (2 or b), but never past
  // the end of the current word.
  void pad(uint32_t n) {
    if (count_ % n == 0) return;
    fill_word(n - count_ % n);
  }

  // A value of 1, 2 or 4 bytes, most significant first; other sizes put
  // nothing.
  void value(uint32_t v, uint32_t size) {
    if (size != 1 && size != 2 && size != 4) return;
    for (uint32_t i = size; i-- > 0;) put(static_cast<uint8_t>(v >> (8 * i)));
  }
  void bytes(const uint8_t* p, uint32_t n) {
    for (uint32_t i = 0; p && i < n; ++i) put(p[i]);
  }

  uint32_t bytes_per_word() const { return b_; }
  bool at_word_start() const { return count_ % b_ == 0; }

 private:
  std::FILE* fp_;
  uint32_t b_;
  uint32_t count_ = 0;
  int64_t offset_ = 0;
  char word_[9] = {};
};

// The value of a data expression when it is an absolute constant, else 0.
uint32_t absolute_or_zero(uintptr_t field) {
  uint32_t v = 0;
  if (!AMexp_absval(reinterpret_cast<ExprRecord*>(field), &v)) v = 0;
  return v;
}

void instruction(WordWriter& w, const InstrRecord* r) {
  if (!r) return;
  w.pad(2);
  const uint8_t* code = INSTcode(*r);
  if (!code) {
    // No encoding (a failed statement): its size in zeros, as in the object.
    w.zeros(r->size);
    return;
  }
  // Code is a sequence of 16-bit words; an odd last byte is completed by 0.
  for (uint32_t i = 0; i < r->code_length; i += 2) {
    w.put(code[i]);
    w.put(i + 1 < r->code_length ? code[i + 1] : 0);
  }
}

// At a new location: zeros from the start of its word up to it. The
// position within the word is taken from the section offset, which the
// word addresses count in.
void origin(WordWriter& w) {
  const uint32_t v = SECoffset() % w.bytes_per_word();
  w.set_offset(-static_cast<int64_t>(v));
  w.zeros(v);
}

void directive(WordWriter& w, const DirectiveRecord* d) {
  if (!d) return;
  switch (d->code) {
    case 4:    // .ALIGN: field[1] the padding
    case 6: {  // .SKIP: field[1] the size
      const uint32_t n = static_cast<uint32_t>(d->field[1]);
      w.set_offset(-static_cast<int64_t>(n));
      w.fill_word(n);
      // A skip that leaves the current word ends inside a later one: that
      // word starts with zeros up to the new location, as after .ORG, so
      // that the following bytes stay at their addresses.
      if (d->code == 6 && w.at_word_start()) origin(w);
      break;
    }
    case 5:  // .ORG: the walk is at the new location already
      origin(w);
      break;
    case 12: {
      const uint32_t unit = static_cast<uint32_t>(d->field[1]);
      uint32_t count = 0;
      if (const uint32_t* p = FEpacked_values(d, count)) {
        for (uint32_t i = 0; i < count; ++i) w.value(p[i], unit);
        break;
      }
      for (auto* v = reinterpret_cast<const FeValue*>(d->field[2]); v; v = v->next)
        w.value(absolute_or_zero(reinterpret_cast<uintptr_t>(v->expr)), unit);
      break;
    }
    case 13: {
      const uint32_t unit = static_cast<uint32_t>(d->field[1]);
      if (unit != 1 && unit != 2 && unit != 4) break;
      const uint32_t v = absolute_or_zero(d->field[3]);
      for (uint32_t i = 0; i < d->size_bytes / unit; ++i) w.value(v, unit);
      break;
    }
    case 14:
      for (auto* v = reinterpret_cast<const FeValue*>(d->field[2]); v; v = v->next) w.bytes(v->bytes, v->length);
      break;
    case 15: {
      const auto* v = reinterpret_cast<const FeValue*>(d->field[3]);
      if (!v || v->length == 0) break;
      for (uint32_t i = 0; i < d->size_bytes / v->length; ++i) w.bytes(v->bytes, v->length);
      break;
    }
    case 16:
    case 17:
      w.zeros(d->size_bytes);
      break;
    case 18:
      for (auto* v = reinterpret_cast<const FeValue*>(d->field[0]); v; v = v->next) w.bytes(v->bytes, v->length);
      break;
    default:
      break;
  }
}

bool selected(uint32_t parts) {
  const AsmSection* s = SECcurrent();
  if (!s) return false;
  return (parts & (s->type == kSecCode ? kHmPartCode : kHmPartData)) != 0;
}

bool section_or_origin(const StmtNode* n) {
  return n && n->kind == kNodeDirective && n->payload.directive &&
         (n->payload.directive->code == 3 || n->payload.directive->code == 5);
}

}  // namespace

void HMwrite(const std::string& name, uint32_t word_bits, uint32_t parts) {
  g_out = std::make_unique<kzsys::OutputFile>();
  if (!g_out->open(name, false)) {
    g_out.reset();
    ERfatal(952, name.c_str());
  }
  WordWriter w(g_out->fp(), word_bits == 32 ? 4 : 2);
  for (StmtNode* n = STMfirst(); n; n = STMnext()) {
    w.begin_record();
    if (!selected(parts)) continue;
    if (n->kind == kNodeInstruction) {
      instruction(w, n->payload.instr);
    } else if (n->kind == kNodeDirective) {
      directive(w, n->payload.directive);
    }
    if (section_or_origin(n->next())) w.pad(w.bytes_per_word());
  }
  // The walk has moved past the last record: the padding lies at the
  // location it reached.
  w.begin_record();
  w.pad(w.bytes_per_word());
  std::unique_ptr<kzsys::OutputFile> out = std::move(g_out);
  if (!out->commit()) ERfatal(903, name.c_str());
}

void HMmain() {
  if (g_cpu.hso == 0) return;
  if (g_cpu.hso == 16 || g_cpu.hso == 32) {
    const std::string* source = AMsrc_get(1);
    if (source) HMwrite(FILset_ext(FILname(*source), ".hso"), g_cpu.hso, kHmPartBoth);
  }
  if (!g_cpu.hso_code_file.empty())
    HMwrite(FILadd_ext(g_cpu.hso_code_file, ".hso"), g_cpu.hso_code_width, kHmPartCode);
  if (!g_cpu.hso_data_file.empty())
    HMwrite(FILadd_ext(g_cpu.hso_data_file, ".hso"), g_cpu.hso_data_width, kHmPartData);
}

}  // namespace kzasm
