// Node memory and the fatal reports: n_alloc hands out zeroed records from
// large chunks and, with memory re-use (-F), takes freed records back onto
// per-size free lists; internal errors, syntax errors and warnings are
// written here, and end_run ends the run with status 16.
#include <sys/mman.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kzasmopt/asmopt.h"
#include "kzsys/signals.h"
#include "kzsys/text.h"

namespace kzasmopt {
namespace {

constexpr size_t kAlign = alignof(void*);
constexpr size_t kSmallChunk = size_t(256) << 10;
constexpr size_t kHuge = size_t(2) << 20;
constexpr size_t kLargeChunk = size_t(8) << 20;

// Free-list directory head: one per block size that has been freed.
struct FreeHead {
  FreeHead* next;
  size_t size;
  void* first;
};

// A chunk starts with its header; blocks are carved behind it.
struct Chunk {
  Chunk* prev;
  size_t size;
  bool mapped;
};
constexpr size_t kHeader = (sizeof(Chunk) + kAlign - 1) & ~(kAlign - 1);

struct Arena {
  Chunk* chunk = nullptr;
  size_t used = 0, cap = 0;
  uint32_t chunks = 0;
  FreeHead* heads = nullptr;
  FreeHead* last_head = nullptr;  // the head found last (sizes repeat)
};
Arena g_arena;

[[noreturn]] void out_of_memory() {
  q_msg("%s: Insufficient memory available\n", g_q.program.c_str());
  end_run();
}

// A zeroed chunk of at least size bytes. The first few are small; later
// ones are large, aligned to huge pages and marked for them, so that a big
// unit costs few page faults.
Chunk* new_chunk(size_t size) {
  if (g_arena.chunks < 4 && size <= kSmallChunk) {
    Chunk* c = static_cast<Chunk*>(std::calloc(1, kSmallChunk));
    if (!c) out_of_memory();
    c->size = kSmallChunk;
    return c;
  }
  const size_t want = size > kLargeChunk ? (size + kHuge - 1) & ~(kHuge - 1) : kLargeChunk;
  void* raw = mmap(nullptr, want + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) out_of_memory();
  const uintptr_t start = (reinterpret_cast<uintptr_t>(raw) + kHuge - 1) & ~(kHuge - 1);
  const size_t head = start - reinterpret_cast<uintptr_t>(raw);
  if (head) munmap(raw, head);
  if (kHuge - head) munmap(reinterpret_cast<char*>(start) + want, kHuge - head);
  madvise(reinterpret_cast<void*>(start), want, MADV_HUGEPAGE);
  Chunk* c = reinterpret_cast<Chunk*>(start);
  c->size = want;
  c->mapped = true;
  return c;
}

void* carve(size_t size) {
  const size_t need = (size + kAlign - 1) & ~(kAlign - 1);
  if (g_arena.used + need > g_arena.cap) {
    Chunk* c = new_chunk(need + kHeader);
    c->prev = g_arena.chunk;
    g_arena.chunk = c;
    ++g_arena.chunks;
    g_arena.used = kHeader;
    g_arena.cap = c->size;
  }
  void* p = reinterpret_cast<char*>(g_arena.chunk) + g_arena.used;
  g_arena.used += need;
  return p;
}

FreeHead* find_head(size_t size) {
  if (g_arena.last_head && g_arena.last_head->size == size) return g_arena.last_head;
  for (FreeHead* h = g_arena.heads; h; h = h->next)
    if (h->size == size) return g_arena.last_head = h;
  return nullptr;
}

// The current input name for messages.
std::string shown_input() { return g_q.have_input ? g_q.input_name : std::string("<stdin>"); }

}  // namespace

void* n_alloc(size_t size) {
  if (g_q.opt.reuse_memory) {
    if (FreeHead* h = find_head(size); h && h->first) {
      void* p = h->first;
      h->first = *static_cast<void**>(p);
      *static_cast<void**>(p) = nullptr;  // the free-list link; the rest was zeroed by n_free
      return p;
    }
  }
  // Blocks smaller than a link word are carved at link size, so that any
  // block can sit on a free list.
  return carve(size < sizeof(void*) ? sizeof(void*) : size);
}

void n_free(void* block, size_t size) {
  if (!block) internal_error("n_alloc", "n_free", __LINE__, "Heap area address is NULL.");
  if (!g_q.opt.reuse_memory) return;
  std::memset(block, 0, size);
  if (size < 4) return;
  FreeHead* h = find_head(size);
  if (!h) {
    FreeHead* hs = find_head(sizeof(FreeHead));
    if (hs && hs->first && hs->size == sizeof(FreeHead)) {
      h = static_cast<FreeHead*>(hs->first);
      hs->first = *static_cast<void**>(hs->first);
    } else {
      h = static_cast<FreeHead*>(carve(sizeof(FreeHead)));
    }
    h->size = size;
    h->first = nullptr;
    h->next = g_arena.heads;
    g_arena.heads = h;
  }
  *static_cast<void**>(block) = h->first;
  h->first = block;
}

void n_release_all() {
  while (Chunk* c = g_arena.chunk) {
    g_arena.chunk = c->prev;
    if (c->mapped) munmap(c, c->size);
    else std::free(c);
  }
  g_arena = Arena{};
}

char* n_strdup(const char* p, size_t n) {
  char* s = static_cast<char*>(n_alloc(n + 1));
  std::memcpy(s, p, n);
  return s;
}

void q_msg(const char* fmt, ...) {
  std::va_list ap;
  va_start(ap, fmt);
  std::vfprintf(g_q.msg, fmt, ap);
  va_end(ap);
}

void q_msg_text(q_text t) {
  if (t.n) std::fwrite(t.p, 1, t.n, g_q.msg);
}

// A line as a message ends it: with its newline, one added when it has none.
static void msg_line(q_text t) {
  q_msg_text(t);
  if (t.n == 0 || t.p[t.n - 1] != '\n') std::fputc('\n', g_q.msg);
}

void internal_error(const char* module, const char* function, long line, const char* text) {
  std::string shown = text ? text : "";
  // Texts written in Japanese go out in Shift-JIS, the suite's Japanese
  // encoding for console output.
  for (unsigned char ch : shown) {
    if (ch >= 0x80) {
      std::string sjis;
      if (kzsys::utf8_to_sjis(shown, sjis)) shown = sjis;
      break;
    }
  }
  if (text)
    q_msg("Internal Error at %s@%s.c@%s()@%ld /*%s*/\n", "BE3", module, function, line, shown.c_str());
  else
    q_msg("Internal Error at %s@%s.c@%s()@%ld\n", "BE3", module, function, line);
  q_msg("               in %s@%ld\n", g_q.have_input ? g_q.input_name.c_str() : "",
        static_cast<long>(g_q.lineno));
  msg_line(g_q.cur_line);
  end_run();
}

void end_run() { throw q_run_end{16}; }

void q_check_interrupt() {
  if (!kzsys::interrupted()) return;
  q_msg("%s: %s: interrupted\n", g_q.program.c_str(), shown_input().c_str());
  end_run();
}

void q_syntax_error(uint32_t lineno, q_text line, const char* what) {
  q_msg("\"%s\", line %ld: syntax error: %s: ", shown_input().c_str(), static_cast<long>(lineno), what);
  msg_line(line);
  end_run();
}

void q_warning(uint32_t lineno, const char* text) {
  if (g_q.opt.no_warnings) return;
  q_msg("\"%s\", line %ld: warning: %s", shown_input().c_str(), static_cast<long>(lineno), text);
}

}  // namespace kzasmopt
