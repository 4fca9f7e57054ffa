#include "platform/encoding/PageAdvice.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace PageAdvice {

namespace {

// The advice applies to the whole pages inside the range; the pieces at
// either end hold bytes outside it, the buffer's own header among them, and
// are left as they are.
void advise(const void *data, qsizetype size, std::uintptr_t page, int advice)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + page - 1) & ~(page - 1);
    const std::uintptr_t last = (begin + std::uintptr_t(size)) & ~(page - 1);
    if (last > first)
        ::madvise(reinterpret_cast<void *>(first), last - first, advice);
}

} // namespace

void preferHugePages(void *data, qsizetype size)
{
    if (size >= HugePagesWorthwhile)
        advise(data, size, std::uintptr_t(2) << 20, MADV_HUGEPAGE);
}

void release(const void *data, qsizetype size)
{
    static const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    advise(data, size, page, MADV_DONTNEED);
}

} // namespace PageAdvice
