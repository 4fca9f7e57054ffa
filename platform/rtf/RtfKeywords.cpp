/*
 * Maps RTF control words to the action that a text-only reader takes for them, and maps font
 * character sets to code pages. The word table is built once, on the first lookup, from the
 * destinations to skip, the words that stand for single characters, and the words with table,
 * Unicode, binary, font and encoding meaning. lookup answers the two most frequent words from
 * cached copies, and every unlisted word as Ignore.
 */
#include "platform/rtf/RtfKeywords.h"

#include <unordered_map>

namespace RtfKeywords {

namespace {

using Table = std::unordered_map<std::string_view, Keyword>;

Table makeTable()
{
    Table table;
    // Destinations whose text is no part of the body: document tables and
    // properties, pictures and embedded data, page furniture, notes, field
    // codes (their results are read), index entries and bookmarks. Any
    // destination marked \* is skipped as well.
    for (const char *word : {"colortbl",
                             "stylesheet",
                             "listtable",
                             "listoverridetable",
                             "revtbl",
                             "rsidtbl",
                             "filetbl",
                             "pgdsctbl",
                             "info",
                             "generator",
                             "template",
                             "docvar",
                             "userprops",
                             "themedata",
                             "colorschememapping",
                             "datastore",
                             "latentstyles",
                             "xmlnstbl",
                             "mmathPr",
                             "pict",
                             "nonshppict",
                             "objdata",
                             "objclass",
                             "objname",
                             "header",
                             "headerl",
                             "headerr",
                             "headerf",
                             "footer",
                             "footerl",
                             "footerr",
                             "footerf",
                             "footnote",
                             "ftnsep",
                             "ftnsepc",
                             "ftncn",
                             "aftnsep",
                             "aftnsepc",
                             "aftncn",
                             "annotation",
                             "atnid",
                             "atnauthor",
                             "atndate",
                             "atntime",
                             "atnref",
                             "atnicn",
                             "atrfstart",
                             "atrfend",
                             "fldinst",
                             "xe",
                             "tc",
                             "txe",
                             "rxe",
                             "bkmkstart",
                             "bkmkend",
                             "pn",
                             "pntxta",
                             "pntxtb",
                             "do",
                             "sp",
                             "sn",
                             "sv",
                             "shpinst",
                             "picprop",
                             "blipuid",
                             "private"})
        table[word] = {Action::SkipGroup};
    // The font table gets its own action rather than SkipGroup, because its font numbers and
    // character sets decide how later escaped bytes are decoded.
    table["fonttbl"] = {Action::FontTable};

    // Paragraph, line, section, page and column breaks all become one newline, since only the
    // text's line structure is kept.
    const std::pair<const char *, char16_t> characters[] = {
        {"par", u'\n'},         {"line", u'\n'},        {"sect", u'\n'},          {"page", u'\n'},
        {"column", u'\n'},      {"tab", u'\t'},         {"emdash", u'\u2014'},    {"endash", u'\u2013'},
        {"emspace", u'\u2003'}, {"enspace", u'\u2002'}, {"qmspace", u'\u2005'},   {"bullet", u'\u2022'},
        {"lquote", u'\u2018'},  {"rquote", u'\u2019'},  {"ldblquote", u'\u201C'}, {"rdblquote", u'\u201D'},
        {"zwj", u'\u200D'},     {"zwnj", u'\u200C'},    {"zwbo", u'\u200B'},      {"zwnbo", u'\u2060'},
        {"ltrmark", u'\u200E'}, {"rtlmark", u'\u200F'}};
    for (const auto &[word, character] : characters)
        table[word] = {Action::Character, character};

    table["intbl"] = {Action::InTable};
    // Nested table cells and rows end cells and rows just as top-level ones do.
    table["cell"] = table["nestcell"] = {Action::Cell};
    table["row"] = table["nestrow"] = {Action::Row};
    table["u"] = {Action::Unicode};
    table["uc"] = {Action::UnicodeSkip};
    table["bin"] = {Action::Binary};
    // These four words take no parameter, so the code page each one selects is carried in the
    // keyword itself; \ansicpg instead takes its code page from its parameter.
    table["ansi"] = {Action::CharacterSet, 0, 1252};
    table["mac"] = {Action::CharacterSet, 0, 10000};
    table["pc"] = {Action::CharacterSet, 0, 437};
    table["pca"] = {Action::CharacterSet, 0, 850};
    table["ansicpg"] = {Action::AnsiCodePage};
    table["deff"] = {Action::DefaultFont};
    table["f"] = {Action::Font};
    table["fcharset"] = {Action::FontCharset};
    table["cpg"] = {Action::FontCodePage};
    table["plain"] = {Action::Plain};
    return table;
}

} // namespace

Keyword lookup(std::string_view word)
{
    // A function-local static is built on the first call and shared after that; the language makes
    // that first construction happen once even with concurrent callers.
    static const Table table = makeTable();
    // A large body has a \par on every line and a \u for every character
    // beyond ASCII; they are answered without hashing.
    static const Keyword paragraph = table.at("par");
    static const Keyword unicode = table.at("u");
    if (word == "par")
        return paragraph;
    if (word == "u")
        return unicode;
    const auto found = table.find(word);
    // Words not in the table, which include all the formatting words, come back as a default
    // Keyword whose action is Ignore.
    return found == table.end() ? Keyword() : found->second;
}

int codePageOfCharset(int charset)
{
    // Unlisted charsets fall through to 0, which the parser's codePage treats like a font with no
    // code page, so the page set by \ansicpg or by \ansi, \mac, \pc or \pca applies instead.
    switch (charset) {
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return 0;
    }
}

} // namespace RtfKeywords
