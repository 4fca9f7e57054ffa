#pragma once

#include "platform/encoding/Utf16Scan.h"
#include "platform/syntax/SyntaxKind.h"

#include <QStringView>

#include <algorithm>

// The text a scanner reads and where it puts the kinds it tells: shared by
// the markup, style and script scanners. With kinds, every character gets
// its kind; without, only the state matters, and a scanner may pass over
// runs of characters that cannot change it.
template <bool WithKinds>
class ScanInput
{
public:
    ScanInput(QStringView text, SyntaxKind *kinds, bool separatorsBreakLines)
        : m_text(text)
        , m_kinds(kinds)
        , m_separators(separatorsBreakLines)
    {
    }

    qsizetype at = 0;
    // Where the token being read began in this text; negative when it began
    // in an earlier piece.
    qsizetype tokenStart = -1;

    QStringView text() const { return m_text; }
    qsizetype size() const { return m_text.size(); }
    bool atEnd() const { return at >= m_text.size(); }
    char16_t current() const { return m_text[at].unicode(); }
    char16_t peek(qsizetype offset) const
    {
        return at + offset < m_text.size() ? m_text[at + offset].unicode() : char16_t(0);
    }
    // '\n' breaks lines, and so does U+2028 where it stands for one, as in a
    // block that groups lines.
    bool isBreak(char16_t c) const { return c == u'\n' || (m_separators && c == 0x2028); }
    bool separatorsBreakLines() const { return m_separators; }
    SyntaxKind *kinds() const { return m_kinds; }

    void put(SyntaxKind kind)
    {
        if constexpr (WithKinds)
            m_kinds[at] = kind;
        ++at;
    }
    void put(SyntaxKind kind, qsizetype count)
    {
        if constexpr (WithKinds)
            std::fill(m_kinds + at, m_kinds + at + count, kind);
        at += count;
    }
    // Gives the characters from from (those of them in this text) up to the
    // current one a kind decided only now.
    void recolour(qsizetype from, SyntaxKind kind)
    {
        if constexpr (WithKinds)
            std::fill(m_kinds + std::max<qsizetype>(from, 0), m_kinds + at, kind);
    }
    void recolour(qsizetype from, qsizetype to, SyntaxKind kind)
    {
        if constexpr (WithKinds)
            std::fill(m_kinds + std::max<qsizetype>(from, 0), m_kinds + std::max<qsizetype>(to, 0), kind);
    }

    // The first character from the current one on that is one of units, or
    // the end.
    template <std::size_t Count>
    qsizetype find(const char16_t (&units)[Count]) const
    {
        const char16_t *const begin = m_text.utf16();
        return Utf16Scan::findAny(begin + at, begin + m_text.size(), units) - begin;
    }

private:
    QStringView m_text;
    SyntaxKind *m_kinds;
    bool m_separators;
};
