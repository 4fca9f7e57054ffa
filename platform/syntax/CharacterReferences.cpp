#include "platform/syntax/CharacterReferences.h"

#include "platform/syntax/ScanCharacters.h"

#include <algorithm>

namespace {

using namespace ScanCharacters;

bool isHexDigit(char16_t c)
{
    return isDigit(c) || (lower(c) >= u'a' && lower(c) <= u'f');
}

// "&#", an optional 'x', at least one digit, and the ';' if there is one.
int numericLength(QStringView text, qsizetype at)
{
    qsizetype i = at + 2;
    const bool hex = i < text.size() && lower(text[i].unicode()) == u'x';
    if (hex)
        ++i;
    const qsizetype digits = i;
    while (i < text.size() && (hex ? isHexDigit(text[i].unicode()) : isDigit(text[i].unicode())))
        ++i;
    if (i == digits)
        return 0;
    if (i < text.size() && text[i] == u';')
        ++i;
    return int(i - at);
}

// The length of the longest name that the text from "from" on begins with,
// or 0. The names that share the first k characters of the text are
// neighbours in the table, sorted by their next character; each further
// character narrows them down.
int longestName(QStringView text, qsizetype from)
{
    const char *const *lo = CharacterReferences::names;
    const char *const *hi = CharacterReferences::names + CharacterReferences::nameCount;
    int longest = 0;
    for (qsizetype k = 0; from + k < text.size(); ++k) {
        const char16_t c = text[from + k].unicode();
        if (c >= 0x80 || c == 0)
            break;
        const auto at = [k](const char *name) { return static_cast<unsigned char>(name[k]); };
        lo = std::lower_bound(lo, hi, c, [&](const char *name, char16_t unit) { return at(name) < unit; });
        hi = std::upper_bound(lo, hi, c, [&](char16_t unit, const char *name) { return unit < at(name); });
        if (lo == hi)
            break;
        // The name that is no longer than this sorts first.
        if ((*lo)[k + 1] == 0)
            longest = int(k + 1);
    }
    return longest;
}

} // namespace

int CharacterReferences::length(QStringView text, qsizetype at, bool inAttributeValue)
{
    if (at + 1 >= text.size())
        return 0;
    if (text[at + 1] == u'#')
        return numericLength(text, at);
    const int name = longestName(text, at + 1);
    if (name == 0)
        return 0;
    const qsizetype after = at + 1 + name;
    if (inAttributeValue && text[after - 1] != u';' && after < text.size()
        && (isAsciiAlphanumeric(text[after].unicode()) || text[after] == u'='))
        return 0;
    return 1 + name;
}
