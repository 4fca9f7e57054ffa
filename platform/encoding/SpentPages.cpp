#include "platform/encoding/SpentPages.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace SpentPages {

void release(const void *data, qsizetype size)
{
    // The pages at either end hold bytes outside the range, the buffer's own
    // header among them, and stay.
    static const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = (begin + std::uintptr_t(size)) & ~(page - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void *>(first), last - first, MADV_DONTNEED);
}

} // namespace SpentPages
