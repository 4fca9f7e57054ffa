#include "platform/rtf/RtfReader.h"

#include "platform/encoding/Utf16Scan.h"
#include "platform/rtf/RtfKeywords.h"

#include <QHash>
#include <QStringDecoder>
#include <limits>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

using RtfKeywords::Action;

namespace {

// No writer nests this deep; deeper groups are counted rather than stacked, so
// hostile markup cannot exhaust memory, and their text is still read.
constexpr std::size_t MaxDepth = 1000;
// RTF keeps control words to 32 letters; a longer one is read whole and ignored.
constexpr int MaxWordLength = 32;

struct Group
{
    bool skip = false;
    bool fontTable = false;
    int unicodeSkip = 1; // \ucN: fallback characters that follow each \uN
    int font = -1;       // -1: the default font
};

bool isLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int hexValue(QChar c)
{
    if (isDigit(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

// Past the characters from at on that are text as they stand, which most of
// a large document's markup is.
const char16_t *pastText(const char16_t *at, const char16_t *end)
{
    static constexpr char16_t endsText[] = {u'{', u'}', u'\\', u'\r', u'\n'};
    return Utf16Scan::findAny(at, end, endsText);
}

QStringDecoder makeDecoder(int codePage)
{
    QByteArray name;
    if (codePage == 65001)
        name = "UTF-8";
    else if (codePage == 10000)
        name = "macintosh";
    else if (codePage == 20127)
        name = "US-ASCII";
    else if (codePage == 20866)
        name = "KOI8-R";
    else if (codePage == 21866)
        name = "KOI8-U";
    else if (codePage > 28590 && codePage < 28607)
        name = "ISO-8859-" + QByteArray::number(codePage - 28590);
    else
        name = "windows-" + QByteArray::number(codePage);
    // Each run of bytes stands alone: a lead byte cut off at its end is a
    // damaged character, not the start of the next run.
    constexpr auto flags = QStringDecoder::Flag::Stateless;
    for (const QByteArray &candidate : {name, "CP" + QByteArray::number(codePage), QByteArray("windows-1252")}) {
        QStringDecoder decoder(candidate.constData(), flags);
        if (decoder.isValid())
            return decoder;
    }
    return QStringDecoder(QStringDecoder::Latin1, flags);
}

class Parser
{
public:
    explicit Parser(QStringView markup);
    QString read();

private:
    bool atEnd() const { return m_pos >= m_in.size(); }
    Group &group() { return m_groups.back(); }
    bool skipping() const { return m_groups.back().skip || m_overflowSkip > 0; }
    void skipGroup();

    void openGroup();
    bool closeGroup();
    void readControl();
    void readHexByte();
    void controlWord(std::string_view word, bool hasParameter, int parameter);
    void fontTableWord(Action action, int parameter);
    void controlSymbol(QChar symbol);
    void character(QChar c);
    void text();
    bool skipsFallback();
    void append(QChar c);
    int codePage() const;
    // Called before every character taken, almost always with no bytes.
    void flushBytes()
    {
        if (!m_bytes.isEmpty())
            decodeBytes();
    }
    void decodeBytes();

    QStringView m_in;
    qsizetype m_pos = 0;
    QString m_out;
    std::vector<Group> m_groups;
    int m_overflow = 0;         // groups opened beyond MaxDepth and not yet closed
    int m_overflowSkip = 0;     // the one of them whose text is skipped, or 0
    bool m_ignorable = false;   // \* seen: the destination that follows is skipped
    int m_fallback = 0;         // characters still to skip after a \uN
    qsizetype m_cellStart = -1; // where the text of the current table cell began
    qsizetype m_cellTab = -1;   // where the tab of the latest \cell went

    int m_ansiCodePage = 1252;
    int m_defaultFont = 0;
    int m_fontBeingDefined = -1;
    QHash<int, int> m_fontCodePages;

    QByteArray m_bytes; // \'hh bytes not yet decoded, all in one code page
    int m_bytesCodePage = 0;
    std::map<int, QStringDecoder> m_decoders;
};

Parser::Parser(QStringView markup)
    : m_in(markup)
{
    // The text is never longer than the markup that carries it.
    m_out.reserve(markup.size());
    m_groups.reserve(64);
    m_groups.emplace_back();
}

QString Parser::read()
{
    while (!atEnd()) {
        const QChar c = m_in[m_pos++];
        if (c == u'{')
            openGroup();
        else if (c == u'}') {
            if (!closeGroup())
                break;
        } else if (c == u'\\')
            readControl();
        else if (c != u'\r' && c != u'\n')
            text();
    }
    flushBytes();
    return m_out;
}

void Parser::openGroup()
{
    m_ignorable = false;
    m_fallback = 0;
    if (m_groups.size() >= MaxDepth)
        ++m_overflow;
    else
        m_groups.push_back(m_groups.back());
}

// False once the document's own group has closed: what follows is not RTF.
bool Parser::closeGroup()
{
    m_ignorable = false;
    m_fallback = 0;
    if (m_overflow > 0) {
        if (m_overflowSkip == m_overflow)
            m_overflowSkip = 0;
        --m_overflow;
        return true;
    }
    m_groups.pop_back();
    return m_groups.size() > 1;
}

void Parser::readControl()
{
    if (atEnd())
        return;
    if (!isLetter(m_in[m_pos])) {
        const QChar symbol = m_in[m_pos++];
        if (symbol == u'\'')
            readHexByte();
        else
            controlSymbol(symbol);
        return;
    }

    char word[MaxWordLength];
    int length = 0;
    for (; !atEnd() && isLetter(m_in[m_pos]); ++m_pos) {
        if (length <= MaxWordLength) {
            if (length < MaxWordLength)
                word[length] = char(m_in[m_pos].unicode());
            ++length;
        }
    }

    bool negative = false;
    if (m_pos + 1 < m_in.size() && m_in[m_pos] == u'-' && isDigit(m_in[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    bool hasParameter = false;
    qint64 value = 0;
    for (; !atEnd() && isDigit(m_in[m_pos]); ++m_pos) {
        hasParameter = true;
        value = qMin<qint64>(value * 10 + (m_in[m_pos].unicode() - u'0'), std::numeric_limits<int>::max());
    }
    if (!atEnd() && m_in[m_pos] == u' ')
        ++m_pos;

    const std::string_view name = length > MaxWordLength ? std::string_view() : std::string_view(word, length);
    controlWord(name, hasParameter, int(negative ? -value : value));
}

void Parser::readHexByte()
{
    const int high = atEnd() ? -1 : hexValue(m_in[m_pos]);
    const int low = m_pos + 1 < m_in.size() ? hexValue(m_in[m_pos + 1]) : -1;
    if (high < 0 || low < 0) {
        // A broken escape is dropped with its one digit; what follows it is
        // read as usual.
        m_pos += high < 0 ? 0 : 1;
        m_ignorable = false;
        return;
    }
    const char byte = char(high * 16 + low);
    m_pos += 2;
    if (skipsFallback() || skipping())
        return;
    const int page = codePage();
    if (page != m_bytesCodePage)
        flushBytes();
    m_bytesCodePage = page;
    m_bytes.append(byte);
}

void Parser::controlWord(std::string_view word, bool hasParameter, int parameter)
{
    const RtfKeywords::Keyword keyword = RtfKeywords::lookup(word);
    if (keyword.action == Action::Binary)
        m_pos += qBound(qsizetype(0), qsizetype(hasParameter ? parameter : 0), m_in.size() - m_pos);

    const bool ignorable = std::exchange(m_ignorable, false);
    if (skipsFallback())
        return;
    Group &current = group();
    if (current.fontTable) {
        fontTableWord(keyword.action, parameter);
        return;
    }
    if (skipping())
        return;
    if (ignorable || keyword.action == Action::SkipGroup) {
        skipGroup();
        return;
    }
    if (keyword.action == Action::FontTable) {
        skipGroup();
        current.fontTable = m_overflow == 0;
        return;
    }
    // Groups too deep to stack share the state of the one around them, which
    // their formatting must not change; only their text is taken.
    const bool givesText = keyword.action == Action::Character || keyword.action == Action::Unicode
        || keyword.action == Action::InTable || keyword.action == Action::Cell || keyword.action == Action::Row;
    if (m_overflow > 0 && !givesText)
        return;

    switch (keyword.action) {
    case Action::Character:
        append(keyword.character);
        break;
    case Action::InTable:
        if (m_cellStart < 0) {
            flushBytes();
            m_cellStart = m_out.size();
        }
        break;
    case Action::Cell:
        // Cells are separated by tabs. Some writers end a cell's last
        // paragraph with \par as well; that break is the cell's end, not a line.
        flushBytes();
        if (m_cellStart >= 0 && m_out.size() > m_cellStart && m_out.back() == u'\n')
            m_out.back() = u'\t';
        else
            m_out.append(u'\t');
        m_cellTab = m_out.size() - 1;
        m_cellStart = m_out.size();
        break;
    case Action::Row:
        // The row's last cell already ended with a tab; the row break takes
        // its place instead of trailing after it.
        flushBytes();
        if (m_cellTab >= 0 && m_cellTab == m_out.size() - 1)
            m_out[m_cellTab] = u'\n';
        else
            m_out.append(u'\n');
        m_cellTab = -1;
        m_cellStart = -1;
        break;
    case Action::Unicode:
        if (!hasParameter)
            break;
        if (parameter >= -0x8000 && parameter <= 0xFFFF)
            append(QChar(char16_t(parameter < 0 ? parameter + 0x10000 : parameter)));
        m_fallback = current.unicodeSkip;
        break;
    case Action::UnicodeSkip:
        current.unicodeSkip = hasParameter ? qMax(0, parameter) : 1;
        break;
    case Action::CharacterSet:
        m_ansiCodePage = keyword.codePage;
        break;
    case Action::AnsiCodePage:
        if (parameter > 0)
            m_ansiCodePage = parameter;
        break;
    case Action::DefaultFont:
        m_defaultFont = parameter;
        break;
    case Action::Font:
        current.font = parameter;
        break;
    case Action::Plain:
        current.font = -1;
        break;
    default:
        break;
    }
}

void Parser::skipGroup()
{
    if (m_overflow == 0)
        group().skip = true;
    else if (m_overflowSkip == 0)
        m_overflowSkip = m_overflow;
}

void Parser::fontTableWord(Action action, int parameter)
{
    if (action == Action::Font)
        m_fontBeingDefined = parameter;
    else if (action == Action::FontCharset)
        m_fontCodePages[m_fontBeingDefined] = RtfKeywords::codePageOfCharset(parameter);
    else if (action == Action::FontCodePage)
        m_fontCodePages[m_fontBeingDefined] = parameter;
}

void Parser::controlSymbol(QChar symbol)
{
    m_ignorable = false;
    if (skipsFallback() || skipping())
        return;
    switch (symbol.unicode()) {
    case u'\\':
    case u'{':
    case u'}':
        append(symbol);
        break;
    case u'~':
        append(QChar(0x00A0));
        break;
    case u'_':
        append(QChar(0x2011));
        break;
    case u'*':
        m_ignorable = true;
        break;
    case u'\r':
    case u'\n':
        append(u'\n');
        break;
    default:
        // \- only marks where a word may be hyphenated; \: and \| belong to
        // index entries and formulas.
        break;
    }
}

void Parser::character(QChar c)
{
    m_ignorable = false;
    if (skipsFallback() || skipping())
        return;
    append(c);
}

// The run of characters that the one just read begins: they are taken, or
// skipped, all alike, unless one of them is the fallback for a \uN.
void Parser::text()
{
    const qsizetype start = m_pos - 1;
    if (m_fallback > 0) {
        character(m_in[start]);
        return;
    }
    const char16_t *const data = m_in.utf16();
    m_pos = pastText(data + m_pos, data + m_in.size()) - data;
    m_ignorable = false;
    if (skipping())
        return;
    flushBytes();
    m_out.append(m_in.sliced(start, m_pos - start));
}

// After \uN the next \ucN characters are the fallback for readers without
// Unicode; a character, an escape or a whole control word each count as one.
bool Parser::skipsFallback()
{
    if (m_fallback == 0)
        return false;
    --m_fallback;
    return true;
}

void Parser::append(QChar c)
{
    flushBytes();
    m_out.append(c);
}

int Parser::codePage() const
{
    const int font = m_groups.back().font >= 0 ? m_groups.back().font : m_defaultFont;
    const int page = m_fontCodePages.value(font, 0);
    return page > 0 ? page : m_ansiCodePage;
}

void Parser::decodeBytes()
{
    auto found = m_decoders.find(m_bytesCodePage);
    if (found == m_decoders.end())
        found = m_decoders.emplace(m_bytesCodePage, makeDecoder(m_bytesCodePage)).first;
    QStringDecoder &decoder = found->second;
    const qsizetype before = m_out.size();
    m_out.resize(before + decoder.requiredSpace(m_bytes.size()));
    const QChar *end = decoder.appendToBuffer(m_out.data() + before, m_bytes);
    m_out.resize(end - m_out.constData());
    m_bytes.resize(0);
}

} // namespace

namespace RtfReader {

bool isRtf(const QString &markup)
{
    return markup.startsWith(QLatin1String("{\\rtf"));
}

QString read(const QString &markup)
{
    if (!isRtf(markup))
        return markup;
    return Parser(markup).read();
}

} // namespace RtfReader
