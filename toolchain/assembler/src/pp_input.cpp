// Preprocessor input and output: the stack of input frames, the reading of
// logical lines (continuation joints, Ctrl-Z, CR LF), the intermediate file
// and the macro expansion file with the record lines that map output lines
// back to source lines, and the queue of messages recorded after each
// statement.
#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "kzasm/files.h"
#include "kzasm/messages.h"
#include "kzasm/options.h"
#include "kzasm/runtime.h"
#include "kzasm/tables.h"
#include "kzasm/text.h"
#include "pp_internal.h"

namespace kzasm::pp {

PpState g_pp;

PpFrame* top() { return g_pp.frames.empty() ? nullptr : g_pp.frames.back().get(); }

PpFrame* cur_file() {
  for (auto it = g_pp.frames.rbegin(); it != g_pp.frames.rend(); ++it)
    if ((*it)->kind == kFrameFile) return it->get();
  return nullptr;
}

PpFrame* cur_macro() {
  for (auto it = g_pp.frames.rbegin(); it != g_pp.frames.rend(); ++it)
    if ((*it)->kind == kFrameMacro) return it->get();
  return nullptr;
}

const char* cur_name() {
  if (PpFrame* f = cur_file()) return f->name.c_str();
  const std::string* src = AMsrc_get(1);
  return src ? src->c_str() : "";
}

uint32_t cur_line() {
  PpFrame* f = cur_file();
  return f ? f->line : 0;
}

void advance_line() {
  PpFrame* t = top();
  if (t && t->kind == kFrameFile) ++t->line;
}

// ---- Frames ----

void PPpush_file(const std::string& name, uint8_t depth) {
  std::FILE* fp = FILopen(name.c_str(), "r");
  if (!fp) PPfatal(904, name);
  auto f = std::make_unique<PpFrame>();
  f->kind = kFrameFile;
  f->depth = depth;
  f->fp = fp;
  f->in.open(fp);
  f->name = name;
  g_pp.frames.push_back(std::move(f));
  g_pp.in_expansion = false;
}

namespace {

// The calling statement's last physical line becomes the file frame's
// current line, so that messages inside the expansion point at the call.
void prepare_expansion_frame(PpFrame& f) {
  if (PpFrame* file = cur_file()) {
    if (file == top() && file->phys > 0) file->line = file->first_line + file->phys - 1;
  }
  f.depth = top() ? top()->depth : 0;
  open_mexp();
  g_pp.in_expansion = true;
}

void record_b() {
  if (!g_pp.records) return;
  flush_dir();
  g_pp.out.put(";B>\n");
}

void record_j(uint32_t depth) {
  if (!g_pp.records) return;
  flush_dir();
  g_pp.out.print(";J>%u\n", depth);
}

// Takes a chunk of at most 4095 characters up to and including a line end
// from the frame's input into out; returns its length (0 at the end of the
// file) and whether the input ended inside it. A NUL byte reads as a
// blank, so that it cannot cut the line short.
size_t read_chunk(PpFrame& f, std::string& out, bool* ended) {
  constexpr size_t kMost = 4095;
  const size_t have = f.in.fill(kMost);
  const size_t most = have < kMost ? have : kMost;
  const char* b = f.in.data();
  const void* nl = std::memchr(b, '\n', most);
  const size_t n = nl ? static_cast<size_t>(static_cast<const char*>(nl) - b) + 1 : most;
  *ended = !nl && n < kMost;
  const size_t at = out.size();
  out.append(b, n);
  f.in.skip(n);
  for (char* z = static_cast<char*>(std::memchr(out.data() + at, '\0', n)); z;
       z = static_cast<char*>(std::memchr(z, '\0', out.data() + out.size() - z)))
    *z = ' ';
  return n;
}

// One physical line appended to out; false when nothing could be read.
bool read_physical(PpFrame& f, std::string& out) {
  const size_t start = out.size();
  for (;;) {
    const size_t at = out.size();
    bool ended = false;
    size_t n = read_chunk(f, out, &ended);
    if (n == 0) {
      f.eof = true;
      return out.size() > start;
    }
    char* buf = out.data() + at;
    if (buf[n - 1] == 0x1A) --n;
    if (n >= 2 && buf[n - 1] == '\n' && buf[n - 2] == '\r') {
      buf[n - 2] = '\n';
      --n;
    }
    out.resize(at + n);
    if (n == 0) {
      f.eof = true;
      return out.size() > start;
    }
    if (out.back() == '\n') return true;
    if (ended) {
      f.eof = true;
      return true;
    }
  }
}

// Whether a physical line (with its line end) goes on in the next one: the
// test of AMline_continues, asked only of lines that end in a backslash.
bool continues(const std::string& s, size_t from) {
  size_t n = s.size();
  while (n > from && (s[n - 1] == '\n' || s[n - 1] == '\r')) --n;
  if (n == from || s[n - 1] != '\\') return false;
  return AMline_continues(s.c_str() + from) != 0;
}

}  // namespace

void PPpush_macro(std::vector<std::pair<std::string, std::string>> bindings,
                  std::shared_ptr<PpMacroBody> body) {
  auto f = std::make_unique<PpFrame>();
  f->kind = kFrameMacro;
  prepare_expansion_frame(*f);
  f->bindings = std::move(bindings);
  f->body = std::move(body);
  f->serial = g_pp.next_serial++;
  g_pp.frames.push_back(std::move(f));
  ++g_pp.macro_depth;
}

void PPpush_repeat(uint32_t count, std::shared_ptr<PpMacroBody> body) {
  auto f = std::make_unique<PpFrame>();
  f->kind = kFrameRepeat;
  prepare_expansion_frame(*f);
  f->body = std::move(body);
  f->remaining = count > 0 ? count - 1 : 0;
  g_pp.frames.push_back(std::move(f));
}

int PPget_line() {
  PpFrame* f = top();
  g_pp.line.clear();
  g_pp.pos = 0;
  g_pp.stmt_extra = 0;
  g_pp.stmt_counted = false;
  if (!f) return -1;
  if (f->kind != kFrameFile) {
    if (!f->body || f->offset >= f->body->text.size()) return -1;
    const std::string& t = f->body->text;
    size_t nul = t.find('\0', f->offset);
    if (nul == std::string::npos) nul = t.size();
    g_pp.line.assign(t, f->offset, nul - f->offset);
    f->offset = nul + 1;
    f->phys = 1;
    return 0;
  }
  if (f->eof) return -1;
  f->first_line += f->phys;
  f->line = f->first_line;
  f->phys = 0;
  bool any = false;
  // The physical lines are read straight onto the end of the line.
  std::string& line = g_pp.line;
  for (;;) {
    const size_t from = line.size();
    if (!read_physical(*f, line)) break;
    any = true;
    ++f->phys;
    if (line.back() != '\n') break;  // end of file inside the line
    if (!continues(line, from)) {
      line.pop_back();
      break;
    }
    if (f->eof) break;
  }
  if (!any) {
    // Messages at the end of the file point at its last line.
    if (f->first_line > 1) f->line = f->first_line - 1;
    return -1;
  }
  // A continuation on the last line of a file keeps the line as it stands.
  if (!g_pp.line.empty() && g_pp.line.back() == '\n') g_pp.line.pop_back();
  return 0;
}

int PPpop_frame() {
  PpFrame* f = top();
  if (!f) return -1;
  if (f->cond != 0) {
    PPerror(137, "");
    f->cond = 0;
  }
  if (g_pp.in_comment && f->kind == kFrameFile) {
    PPwarn(1, 124, "");
    if (g_pp.keep_comments) g_pp.out.put("*/\n");
  }
  g_pp.in_comment = false;
  PPflush_messages();
  const PpFrame* below = g_pp.frames.size() >= 2 ? g_pp.frames[g_pp.frames.size() - 2].get() : nullptr;
  if (f->kind == kFrameFile) {
    FILclose(f->fp);
    f->fp = nullptr;
    if (f->depth > 0) record_j(f->depth);
    bool other_file = false;
    for (size_t i = 0; i + 1 < g_pp.frames.size(); ++i)
      if (g_pp.frames[i]->kind == kFrameFile) other_file = true;
    if (!other_file) {
      g_pp.frames.pop_back();
      return -1;
    }
  } else if (f->kind == kFrameMacro) {
    if (below && below->kind == kFrameFile) record_b();
    if (g_pp.macro_depth > 0) --g_pp.macro_depth;
  } else {
    if (f->remaining > 0) {
      --f->remaining;
      f->offset = 0;
      return 0;
    }
    if (below && below->kind == kFrameFile) record_b();
  }
  g_pp.frames.pop_back();
  g_pp.in_expansion = top() && top()->kind != kFrameFile;
  return 0;
}

// ---- Output ----

void write_empty_lines(uint32_t n) {
  for (uint32_t i = 0; i < n; ++i) g_pp.out.put('\n');
}

void flush_skip() {
  if (g_pp.pending_skip == 0) return;
  g_pp.out.print(";S>%u\n", g_pp.pending_skip);
  g_pp.pending_skip = 0;
}

void flush_dir() {
  if (g_pp.pending_dir == 0) return;
  g_pp.out.print(";M>%u\n", g_pp.pending_dir);
  g_pp.pending_dir = 0;
}

void PPput_line() {
  flush_skip();
  flush_dir();
  g_pp.out.line(g_pp.line);
  if (g_pp.in_expansion && g_pp.mexp) {
    std::fputs(g_pp.line.c_str(), g_pp.mexp);
    std::fputc('\n', g_pp.mexp);
  }
}

void add_skipped(uint32_t n) {
  if (n == 0) return;
  if (g_pp.records) {
    flush_dir();
    g_pp.pending_skip += n;
  } else {
    write_empty_lines(n);
  }
  if (g_pp.in_expansion && g_pp.mexp)
    for (uint32_t i = 0; i < n; ++i) std::fputc('\n', g_pp.mexp);
}

uint32_t statement_lines() {
  PpFrame* t = top();
  return (t ? t->phys : 0) + g_pp.stmt_extra;
}

void count_statement(uint32_t n) {
  if (g_pp.stmt_counted) return;
  g_pp.stmt_counted = true;
  PpFrame* t = top();
  if (!t || t->kind == kFrameFile) {
    if (g_pp.records) {
      flush_skip();
      g_pp.pending_dir += n;
    } else {
      write_empty_lines(n);
    }
    return;
  }
  // Inside an expansion a directive leaves a trace only when it drew
  // messages, so that the listing can show them with its text.
  if (g_pp.queue.empty()) return;
  flush_dir();
  write_empty_lines(n);
  if (g_pp.mexp) {
    std::fputs(g_pp.line.c_str(), g_pp.mexp);
    std::fputc('\n', g_pp.mexp);
  }
}

void record_x(uint32_t n) {
  if (g_pp.in_expansion || n == 0) return;
  if (g_pp.records) {
    flush_skip();
    flush_dir();
    g_pp.out.print(";X>%u\n", n);
  } else {
    write_empty_lines(n);
  }
}

void record_c(uint32_t n) {
  if (g_pp.in_expansion || n == 0) return;
  if (g_pp.records) {
    flush_skip();
    flush_dir();
    g_pp.out.print(";C>%u\n", n);
  } else {
    write_empty_lines(n);
  }
}

void record_a() {
  if (g_pp.records) g_pp.out.print(";A>\"%s\"\n", g_pp.mexp_name.c_str());
}

void record_i(uint32_t depth, const std::string& path) {
  if (!g_pp.records) return;
  flush_skip();
  if (g_pp.pending_dir)
    flush_dir();
  else
    g_pp.out.put(";S>0\n");
  g_pp.out.print(";I>%u,\"%s\"\n", depth, path.c_str());
}

void record_n(uint32_t lines, uint32_t number, const std::string& name) {
  if (!g_pp.records) return;
  flush_skip();
  flush_dir();
  g_pp.out.print(";N>%u,%u,%s\n", lines, number, name.c_str());
}

void open_mexp() {
  if (g_pp.mexp) return;
  const char* name = AMwork_ensure_name(kSlotMacroExpand, ".m");
  g_pp.mexp_name = name ? name : "";
  g_pp.mexp = AMwork_open(kSlotMacroExpand, "w");
}

void PPinit_output() {
  if (!AMwork_name(kSlotIntermediate)) {
    const std::string* src = AMsrc_get(1);
    const std::string name = FILbase(src ? *src : std::string("a")) + ".pur";
    AMwork_setname(kSlotIntermediate, name.c_str());
  }
  // The file is written only where it is a result (-P, -Pf) or is kept
  // (-@k); otherwise the front end reads the text from memory.
  if (AMopt_given(kOptPreprocOnly) || AMopt_given(kOptPreprocFile) || AMopt_given(kOptKeepTemp)) {
    std::FILE* fp = AMwork_open(kSlotIntermediate, "w");
    std::setvbuf(fp, nullptr, _IOFBF, 64 * 1024);
    g_pp.out.open_file(fp);
  } else {
    g_pp.out.open_memory();
  }
  if (AMwork_name(kSlotIncludeList)) g_pp.inclist = AMwork_open(kSlotIncludeList, "w");
}

void PPclose_output() {
  for (auto& f : g_pp.frames)
    if (f->fp) {
      FILclose(f->fp);
      f->fp = nullptr;
    }
  g_pp.frames.clear();
  if (g_pp.out) {
    std::vector<TextBlock> text = g_pp.out.close();
    if (AMwork_stream(kSlotIntermediate)) {
      AMwork_close(kSlotIntermediate);
    } else {
      AMwork_keep_text(kSlotIntermediate, std::move(text));
    }
  }
  if (g_pp.mexp) {
    g_pp.mexp = nullptr;
    AMwork_close(kSlotMacroExpand);
    if (AMopt_given(kOptPreprocOnly) || AMopt_given(kOptPreprocFile)) {
      if (const char* name = AMwork_name(kSlotMacroExpand)) FILremove(name);
      AMwork_setname(kSlotMacroExpand, nullptr);
    }
  }
  if (g_pp.inclist) {
    g_pp.inclist = nullptr;
    AMwork_close(kSlotIncludeList);
  }
}

// ---- The output text ----

void PpOut::open_file(std::FILE* fp) {
  fp_ = fp;
  open_ = true;
}

void PpOut::open_memory() {
  fp_ = nullptr;
  open_ = true;
  buf_.clear();
  reserve_block();
}

void PpOut::reserve_block() {
  // A block is written to its end before the next is begun; it comes from
  // the bulk storage without its pages, which are made present as the text
  // reaches them.
  buf_.reserve(kBlock + kSlack);
  used_ = 0;
  limit_ = 0;
  extend(1);
}

bool PpOut::extend(size_t n) {
  while (limit_ < kBlock && used_ + n > limit_) {
    const size_t step = std::min(kPresentStep, kBlock - limit_);
    MEMmake_present(buf_.data() + limit_, step);
    limit_ += step;
  }
  return used_ + n <= limit_;
}

std::vector<TextBlock> PpOut::close() {
  std::vector<TextBlock> blocks;
  if (!fp_ && used_ > 0) {
    buf_.resize(used_);
    blocks_.push_back(std::move(buf_));
  }
  blocks.swap(blocks_);
  buf_ = TextBlock();
  used_ = 0;
  fp_ = nullptr;
  open_ = false;
  return blocks;
}

void PpOut::next_block() {
  buf_.resize(used_);
  blocks_.push_back(std::move(buf_));
  buf_ = TextBlock();
  reserve_block();
}

void PpOut::room_to_next_block(size_t m) {
  const std::string text(buf_.data() + used_, m);
  next_block();
  put(text.data(), m);
}

void PpOut::line(const std::string& s) {
  const void* nul = std::memchr(s.data(), '\0', s.size());
  put(s.data(), nul ? static_cast<size_t>(static_cast<const char*>(nul) - s.data()) : s.size());
  put('\n');
}

void PpOut::print(const char* format, ...) {
  char small[256];
  va_list ap;
  va_start(ap, format);
  const int n = std::vsnprintf(small, sizeof small, format, ap);
  va_end(ap);
  if (n < 0) return;
  if (static_cast<size_t>(n) < sizeof small) {
    put(small, static_cast<size_t>(n));
    return;
  }
  std::string large(static_cast<size_t>(n) + 1, '\0');
  va_start(ap, format);
  std::vsnprintf(large.data(), large.size(), format, ap);
  va_end(ap);
  put(large.data(), static_cast<size_t>(n));
}

// ---- Messages ----

namespace {

void queue_message(int severity, uint32_t number, const std::string& text) {
  if (g_pp.queue.size() >= kMaxQueued) return;
  g_pp.queue.push_back({severity, static_cast<uint16_t>(number), cur_line(), text});
}

}  // namespace

void PPwarn(int level, uint32_t number, const std::string& text) {
  if (static_cast<int>(AMopt_warning_level()) < level) return;
  ERwarning(number, level, cur_line(), cur_name(), text.empty() ? nullptr : text.c_str());
  queue_message(1, number, text);
}

void PPerror(uint32_t number, const std::string& text) {
  ERerror(number, cur_line(), cur_name(), text.empty() ? nullptr : text.c_str());
  queue_message(2, number, text);
}

void PPfatal(uint32_t number, const std::string& text) {
  ERfatal_msg(number, text.empty() ? nullptr : text.c_str());
  PPclose_output();
  ERexit(3);
}

void PPflush_messages() {
  if (g_pp.records && g_pp.out) {
    for (const QueuedMessage& m : g_pp.queue) {
      flush_skip();
      flush_dir();
      g_pp.out.print(";E>%c,%u,%u,%s\n", m.severity == 1 ? 'W' : 'E', m.number, m.line, m.text.c_str());
    }
  }
  g_pp.queue.clear();
}

}  // namespace kzasm::pp
