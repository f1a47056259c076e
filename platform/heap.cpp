#include "platform/heap.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace trelmox {

void GrowHeapsInLargeSteps() {
#if defined(__GLIBC__) && defined(M_TOP_PAD)
  // 4 MiB: more saved nothing in alternating runs, less kept part of the cost.
  static const bool done = [] { return mallopt(M_TOP_PAD, 4 << 20) == 1; }();
  (void)done;
#endif
}

}  // namespace trelmox
