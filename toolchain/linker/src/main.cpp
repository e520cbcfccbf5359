// objlink: the linker of the KZ tool chain.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "kzlink/driver.h"
#include "kzsys/cmdline.h"

namespace {

// A link touches tens of megabytes of fresh heap once (symbols, names,
// input images, tables) and frees little before it ends; a page fault per
// 4 KiB page was a fifth of its time. The heap is therefore taken in one
// large step advised for huge pages, large blocks come from it too, and it
// is never trimmed. Where huge pages are off, the advice does nothing.
void use_huge_heap_pages() {
  constexpr size_t kHuge = size_t{2} << 20;
  constexpr size_t kStep = size_t{256} << 20;
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, -1);
  mallopt(M_TOP_PAD, static_cast<int>(kStep));
  // A block larger than the heap's free top makes it grow by the step.
  void* probe = std::malloc(kHuge);
  const uintptr_t end = reinterpret_cast<uintptr_t>(::sbrk(0));
  if (probe && end != static_cast<uintptr_t>(-1)) {
    const uintptr_t from = (reinterpret_cast<uintptr_t>(probe) + kHuge - 1) & ~(kHuge - 1);
    const uintptr_t to = end & ~(kHuge - 1);
    if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  }
  std::free(probe);
}

}  // namespace

int main(int argc, char** argv) {
  use_huge_heap_pages();
  kzsys::AcceptLongHelp(argc, argv);
  const int status = kzlink::link_main(argc, argv);
  // The run has closed, committed or removed its files; the tables are not
  // taken apart one by one only to be dropped with the process.
  std::fflush(nullptr);
  std::_Exit(status);
}
