#include "platform/rtf/RtfWriter.h"

#include <algorithm>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

enum class Kind : unsigned char { Plain, Backslashed, Paragraph, Tab, HexByte };

// How each ASCII unit goes out; everything beyond ASCII goes as \u.
struct AsciiKinds
{
    Kind kinds[0x80];

    constexpr AsciiKinds()
        : kinds()
    {
        for (int unit = 0; unit < 0x80; ++unit)
            kinds[unit] = unit >= 0x20 && unit < 0x7F ? Kind::Plain : Kind::HexByte;
        kinds[int('\\')] = kinds[int('{')] = kinds[int('}')] = Kind::Backslashed;
        kinds[int('\n')] = Kind::Paragraph;
        kinds[int('\t')] = Kind::Tab;
    }
};

constexpr AsciiKinds Ascii;

bool isPlain(char16_t unit, bool inFontTable)
{
    return unit < 0x80 && Ascii.kinds[unit] == Kind::Plain && !(inFontTable && unit == u';');
}

// Past the plain units from at on. A large text is mostly plain, and eight
// units tested at once find the end of a run in a fraction of the time.
Q_ALWAYS_INLINE const char16_t *pastPlain(const char16_t *at, const char16_t *end, bool inFontTable)
{
#if defined(__SSE2__)
    if (!inFontTable) {
        const __m128i space = _mm_set1_epi16(0x20);
        const __m128i printable = _mm_set1_epi16(0x7E - 0x20);
        const __m128i zero = _mm_setzero_si128();
        for (; end - at >= 8; at += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
            // Units below the space wrap round to large values, so one
            // unsigned comparison tests both ends of the printable range.
            const __m128i beyond = _mm_subs_epu16(_mm_sub_epi16(units, space), printable);
            __m128i escaped = _mm_cmpeq_epi16(units, _mm_set1_epi16(u'\\'));
            escaped = _mm_or_si128(escaped, _mm_cmpeq_epi16(units, _mm_set1_epi16(u'{')));
            escaped = _mm_or_si128(escaped, _mm_cmpeq_epi16(units, _mm_set1_epi16(u'}')));
            const __m128i plain = _mm_andnot_si128(escaped, _mm_cmpeq_epi16(beyond, zero));
            const int mask = _mm_movemask_epi8(plain);
            if (mask != 0xFFFF)
                return at + __builtin_ctz(unsigned(~mask)) / 2;
        }
    }
#endif
    while (at != end && isPlain(*at, inFontTable))
        ++at;
    return at;
}

// The markup is written straight through a pointer into a string made
// larger ahead of it: the body of a large selection is millions of
// characters, and appending them one at a time costs a call and a check of
// room each. Room is checked once for each run of plain text and the escape
// that ends it.
class Output
{
public:
    // The longest form one UTF-16 unit can take: "\u-32768\'3f".
    static constexpr qsizetype LongestEscape = 12;

    Output(QString *text, qsizetype expected)
        : m_text(text)
    {
        grow(text->size(), expected);
    }

    void put(char16_t unit) { *m_at++ = unit; }
    void put(const char *ascii)
    {
        while (*ascii)
            *m_at++ = char16_t(*ascii++);
    }
    // Makes room for the run and one escape after it.
    void putRun(const char16_t *from, const char16_t *to)
    {
        const qsizetype length = to - from;
        if (m_end - m_at < length + LongestEscape)
            grow(m_at - begin(), std::max<qsizetype>(length + LongestEscape, (m_at - begin()) / 2));
        m_at = std::copy(from, to, m_at);
    }

    // Gives back what room is left, when there is much of it.
    void finish()
    {
        const qsizetype used = m_at - begin();
        m_text->resize(used);
        if (m_text->capacity() - used > used / 4)
            m_text->squeeze();
    }

private:
    char16_t *begin() { return reinterpret_cast<char16_t *>(m_text->data()); }

    void grow(qsizetype used, qsizetype room)
    {
        // Reserved to the character: a string grown by resizing rounds its
        // room up to far more than it needs.
        m_text->resize(used);
        m_text->reserve(used + room);
        m_text->resize(used + room);
        m_at = begin() + used;
        m_end = begin() + used + room;
    }

    QString *m_text;
    char16_t *m_at = nullptr;
    char16_t *m_end = nullptr;
};

template <typename Out>
void putNumber(Out &out, int value)
{
    if (value < 0) {
        out.put(u'-');
        value = -value;
    }
    char16_t digits[8];
    int count = 0;
    do {
        digits[count++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0)
        out.put(digits[--count]);
}

// Raw line breaks in markup are layout and readers drop them, so each one in
// the text becomes a control; a carriage return goes as its code-page byte,
// which reads back as itself rather than as a second break. Characters beyond
// ASCII go as \u with the signed 16-bit value RTF asks for, one per UTF-16
// unit, so a character beyond the BMP is its two surrogates. Their '?'
// fallback is written as an escape too: some readers take a raw fallback
// character as the start of a word and skip the whole word.
template <typename Out>
void putEscaped(Out &out, QStringView text, bool inFontTable)
{
    static const char digits[] = "0123456789abcdef";
    const char16_t *at = text.utf16();
    const char16_t *const end = at + text.size();
    while (at != end) {
        // Most units are plain and go out as they stand, a run at a time.
        const char16_t *const run = at;
        at = pastPlain(at, end, inFontTable);
        out.putRun(run, at);
        if (at == end)
            break;
        const char16_t unit = *at++;
        if (unit >= 0x80) {
            out.put("\\u");
            putNumber(out, unit > 0x7FFF ? int(unit) - 0x10000 : int(unit));
            out.put("\\'3f");
            continue;
        }
        const Kind kind = inFontTable && unit == u';' ? Kind::HexByte : Ascii.kinds[unit];
        switch (kind) {
        case Kind::Plain:
            out.put(unit);
            break;
        case Kind::Backslashed:
            out.put(u'\\');
            out.put(unit);
            break;
        case Kind::Paragraph:
            out.put("\\par\n");
            break;
        case Kind::Tab:
            out.put("\\tab ");
            break;
        case Kind::HexByte:
            out.put("\\'");
            out.put(char16_t(digits[unit >> 4]));
            out.put(char16_t(digits[unit & 0xF]));
            break;
        }
    }
}

// Most text is plain ASCII and goes out as it stands; the slack covers a
// generous share of escapes without growing again.
qsizetype expectedLength(qsizetype textLength)
{
    return textLength + textLength / 2 + 64;
}

void appendEscaped(QString &markup, QStringView text, bool inFontTable)
{
    Output out(&markup, expectedLength(text.size()));
    putEscaped(out, text, inFontTable);
    out.finish();
}

} // namespace

namespace RtfWriter {

QString write(const QString &text, const RtfFont &font)
{
    return write([&text](const std::function<void(QStringView)> &take) { take(text); }, text.size(), font);
}

QString write(const Pieces &pieces, qsizetype length, const RtfFont &font)
{
    return write(
        [&pieces](const std::function<void(QStringView, int)> &take) {
            pieces([&take](QStringView piece) { take(piece, 0); });
        },
        length, font, {});
}

QString write(const ColouredRuns &runs, qsizetype length, const RtfFont &font, const std::vector<unsigned> &colours)
{
    QString out;
    out += QLatin1String("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0");
    out += QLatin1String(font.fixedPitch ? "\\fmodern\\fprq1" : "\\fnil");
    out += QLatin1String("\\fcharset0 ");
    appendEscaped(out, font.family, true);
    out += QLatin1String(";}}");
    // The table's first entry is empty: colour 0 is the reader's own.
    if (!colours.empty()) {
        out += QLatin1String("{\\colortbl;");
        for (const unsigned rgb : colours) {
            out += QStringLiteral("\\red%1\\green%2\\blue%3;")
                       .arg((rgb >> 16) & 0xFF)
                       .arg((rgb >> 8) & 0xFF)
                       .arg(rgb & 0xFF);
        }
        out += QLatin1Char('}');
    }
    out += QLatin1String("\n\\uc1\\pard\\plain\\f0");
    if (font.pointSize > 0) {
        out += QLatin1String("\\fs");
        out += QString::number(qRound(font.pointSize * 2));
    }
    out += QLatin1Char(' ');
    // Each unit is escaped on its own, so pieces make the same markup as the
    // whole text would.
    Output body(&out, expectedLength(length));
    int current = 0;
    runs([&body, &current, &colours](QStringView run, int colour) {
        if (colour < 0 || size_t(colour) > colours.size())
            colour = 0;
        if (colour != current && !run.isEmpty()) {
            body.putRun(nullptr, nullptr);
            body.put("\\cf");
            putNumber(body, colour);
            body.put(u' ');
            current = colour;
        }
        putEscaped(body, run, false);
    });
    static constexpr char16_t closing[] = {u'}'};
    body.putRun(std::begin(closing), std::end(closing));
    body.finish();
    return out;
}

} // namespace RtfWriter
