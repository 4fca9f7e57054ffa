#pragma once

#include <string_view>

// What the RTF control words mean to a reader that keeps only the text.
namespace RtfKeywords {

enum class Action {
    Ignore,       // formatting and everything else unknown
    SkipGroup,    // a destination that holds no body text
    FontTable,    // skipped too, but its fonts' character sets are kept
    Character,    // stands for one character
    InTable,      // \intbl: the paragraph is in a table cell
    Cell,         // ends a table cell
    Row,          // ends a table row
    Unicode,      // \uN
    UnicodeSkip,  // \ucN
    Binary,       // \binN: N raw bytes follow
    CharacterSet, // \ansi \mac \pc \pca
    AnsiCodePage, // \ansicpgN
    DefaultFont,  // \deffN
    Font,         // \fN
    FontCharset,  // \fcharsetN
    FontCodePage, // \cpgN
    Plain,        // \plain: back to the default font
};

struct Keyword
{
    Action action = Action::Ignore;
    char16_t character = 0; // for Character
    int codePage = 0;       // for CharacterSet
};

Keyword lookup(std::string_view word);

// The Windows code page of a font's \fcharset, or 0 where the document's own
// ANSI code page applies.
int codePageOfCharset(int charset);

} // namespace RtfKeywords
