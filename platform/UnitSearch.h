#pragma once

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Finding the next of a few UTF-16 units in a large text. One pass that tests
// eight units at once for all of them costs far less than a search for each,
// or a test of every unit in turn.
namespace UnitSearch {

// The first unit from from on that is one of units, or to.
template <std::size_t Count>
inline const char16_t *findAny(const char16_t *from, const char16_t *to, const char16_t (&units)[Count])
{
#if defined(__SSE2__)
    __m128i wanted[Count];
    for (std::size_t i = 0; i < Count; ++i)
        wanted[i] = _mm_set1_epi16(short(units[i]));
    for (; to - from >= 8; from += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        __m128i found = _mm_cmpeq_epi16(eight, wanted[0]);
        for (std::size_t i = 1; i < Count; ++i)
            found = _mm_or_si128(found, _mm_cmpeq_epi16(eight, wanted[i]));
        const int mask = _mm_movemask_epi8(found);
        if (mask != 0)
            return from + __builtin_ctz(unsigned(mask)) / 2;
    }
#endif
    for (; from != to; ++from) {
        for (const char16_t unit : units) {
            if (*from == unit)
                return from;
        }
    }
    return to;
}

} // namespace UnitSearch
