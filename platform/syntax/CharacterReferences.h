#pragma once

#include <QStringView>

// Where the HTML standard's tokenizer reads a character reference: "&amp;",
// "&#65;", "&#x41;", and the legacy names it takes without a semicolon
// ("&amp", "&copy"), the longest name that the text begins with ("&notit;"
// is "&not" and "it;"). Nothing else after an '&' is one: "&foo;" is text.
class CharacterReferences
{
public:
    // The length of the reference that begins at text[at], an '&', or 0
    // where it begins none. In an attribute's value, a name without its
    // semicolon that a letter, a digit or '=' follows is no reference, for
    // the sake of pages written before there were such names ("?a=1&copy=2").
    static int length(QStringView text, qsizetype at, bool inAttributeValue);

    // The names of the standard's table, each as it follows the '&', in the
    // order strcmp sorts them (NamedCharacterReferences.cpp, generated).
    static const char *const names[];
    static const int nameCount;
};
