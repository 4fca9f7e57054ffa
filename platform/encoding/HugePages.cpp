#include "platform/encoding/HugePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace HugePages {

void prefer(void *data, qsizetype size)
{
    if (size < Worthwhile)
        return;
    // The advice applies to whole huge pages inside the buffer; the pieces
    // at either end keep small pages.
    constexpr std::uintptr_t HugePage = std::uintptr_t(2) << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + HugePage - 1) & ~(HugePage - 1);
    const std::uintptr_t last = (begin + std::uintptr_t(size)) & ~(HugePage - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
}

} // namespace HugePages
