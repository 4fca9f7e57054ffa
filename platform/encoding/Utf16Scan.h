#pragma once

#include <algorithm>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Passes over a large text's UTF-16 units that test eight of them at once:
// one such pass costs far less than a search for each of several units, or a
// test of every unit in turn.
namespace Utf16Scan {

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

// How many of the units from from to to are unit.
inline std::size_t count(const char16_t *from, const char16_t *to, char16_t unit)
{
    std::size_t found = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(short(unit));
    // Each of eight lanes counts its own finds, as the sum of the all-ones
    // masks taken away; a lane is emptied before it could overflow. A bit
    // count of each mask would be a library call where the processor's own
    // instruction is not assumed.
    while (to - from >= 8) {
        const std::size_t steps = std::min<std::size_t>(std::size_t(to - from) / 8, 0xFFFF);
        __m128i lanes = _mm_setzero_si128();
        for (std::size_t i = 0; i < steps; ++i, from += 8) {
            const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
            lanes = _mm_sub_epi16(lanes, _mm_cmpeq_epi16(eight, wanted));
        }
        alignas(16) unsigned short counts[8];
        _mm_store_si128(reinterpret_cast<__m128i *>(counts), lanes);
        for (const unsigned short lane : counts)
            found += lane;
    }
#endif
    for (; from != to; ++from)
        found += *from == unit ? 1 : 0;
    return found;
}

// Copies length units from from to to, each before made after on the way;
// from and to may be the same place, but must not overlap otherwise.
inline void copyReplacing(const char16_t *from, std::size_t length, char16_t *to, char16_t before, char16_t after)
{
    const char16_t *const end = from + length;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi16(short(before));
    const __m128i replacement = _mm_set1_epi16(short(after));
    for (; end - from >= 8; from += 8, to += 8) {
        const __m128i eight = _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
        const __m128i found = _mm_cmpeq_epi16(eight, wanted);
        const __m128i replaced = _mm_or_si128(_mm_and_si128(found, replacement), _mm_andnot_si128(found, eight));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to), replaced);
    }
#endif
    for (; from != end; ++from, ++to)
        *to = *from == before ? after : *from;
}

} // namespace Utf16Scan
