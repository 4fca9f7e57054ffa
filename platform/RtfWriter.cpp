#include "platform/RtfWriter.h"

#include <QFont>

namespace {

bool isPlainAscii(char16_t unit)
{
    return unit >= 0x20 && unit < 0x7F && unit != u'\\' && unit != u'{' && unit != u'}';
}

void appendHexByte(QString &out, char16_t byte)
{
    static const char digits[] = "0123456789abcdef";
    out += QLatin1String("\\'");
    out += QLatin1Char(digits[(byte >> 4) & 0xF]);
    out += QLatin1Char(digits[byte & 0xF]);
}

// Raw line breaks in markup are layout and readers drop them, so each one in
// the text becomes a control; a carriage return goes as its code-page byte,
// which reads back as itself rather than as a second break. Characters beyond
// ASCII go as \u with the signed 16-bit value RTF asks for, one per UTF-16
// unit, so a character beyond the BMP is its two surrogates. Their '?'
// fallback is written as an escape too: some readers take a raw fallback
// character as the start of a word and skip the whole word.
void appendEscaped(QString &out, QStringView text, bool inFontTable)
{
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (isPlainAscii(unit) && !(inFontTable && unit == u';'))
            continue;
        out += text.sliced(runStart, i - runStart);
        runStart = i + 1;
        if (unit == u'\\' || unit == u'{' || unit == u'}') {
            out += QLatin1Char('\\');
            out += QChar(unit);
        } else if (unit == u'\n') {
            out += QLatin1String("\\par\n");
        } else if (unit == u'\t') {
            out += QLatin1String("\\tab ");
        } else if (unit < 0x80) {
            appendHexByte(out, unit);
        } else {
            out += QLatin1String("\\u");
            out += QString::number(unit > 0x7FFF ? int(unit) - 0x10000 : int(unit));
            out += QLatin1String("\\'3f");
        }
    }
    out += text.sliced(runStart);
}

} // namespace

namespace RtfWriter {

QString write(const QString &text, const QFont &font)
{
    QString out;
    // Most text is plain ASCII and goes out as it stands; the slack covers the
    // header and a fair share of escapes without growing again.
    out.reserve(text.size() + text.size() / 8 + 256);
    out += QLatin1String("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0");
    out += QLatin1String(font.fixedPitch() ? "\\fmodern\\fprq1" : "\\fnil");
    out += QLatin1String("\\fcharset0 ");
    appendEscaped(out, font.family(), true);
    out += QLatin1String(";}}\n\\uc1\\pard\\plain\\f0");
    if (font.pointSizeF() > 0) {
        out += QLatin1String("\\fs");
        out += QString::number(qRound(font.pointSizeF() * 2));
    }
    out += QLatin1Char(' ');
    appendEscaped(out, text, false);
    out += QLatin1String("}");
    return out;
}

} // namespace RtfWriter
