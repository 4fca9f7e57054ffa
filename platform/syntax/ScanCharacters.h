#pragma once

#include <QStringView>

#include <algorithm>
#include <initializer_list>

// Classes of characters that the scanners share.
namespace ScanCharacters {

// Space between the parts of a tag, and a line's end; U+2028 stands for a
// line break where lines share a block.
inline bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == 0x2028;
}

inline bool isAsciiLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

inline bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

inline bool isAsciiAlphanumeric(char16_t c)
{
    return isAsciiLetter(c) || isDigit(c);
}

inline char16_t lower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Beyond ASCII, any character may be part of a word but U+2028, which is
// space here, and a line break where lines share a block.
inline bool isWordBeyondAscii(char16_t c)
{
    return c >= 0x80 && c != 0x2028;
}

// Whether text is ascii, ignoring the case of its letters.
inline bool equalsLower(QStringView text, const char *ascii)
{
    qsizetype i = 0;
    for (; ascii[i]; ++i) {
        if (i >= text.size() || lower(text[i].unicode()) != char16_t(ascii[i]))
            return false;
    }
    return i == text.size();
}

inline bool isOneOf(QStringView word, std::initializer_list<const char *> list)
{
    return std::any_of(list.begin(), list.end(), [word](const char *each) { return equalsLower(word, each); });
}

} // namespace ScanCharacters
