#pragma once

#include <QRandomGenerator>
#include <QString>
#include <iterator>
#include <utility>

namespace RandomText {

enum class Repertoire {
    AnyUnit,       // every UTF-16 unit, lone surrogates included
    SimpleScripts, // scripts that lay out without shaping tables, for widgets
};

inline QChar simpleScriptCharacter(QRandomGenerator &random)
{
    static const std::pair<char16_t, char16_t> ranges[] = {{0x0100, 0x024F}, {0x0370, 0x03FF}, {0x0400, 0x04FF},
                                                           {0x2000, 0x206F}, {0x3040, 0x30FF}, {0x4E00, 0x9FFF},
                                                           {0xAC00, 0xD7A3}, {0xFB00, 0xFB06}};
    const auto &[low, high] = ranges[random.bounded(int(std::size(ranges)))];
    return QChar(char16_t(random.bounded(int(low), int(high) + 1)));
}

// Letters, the characters RTF escapes, line breaks of every kind, controls,
// Latin-1, the rest of the BMP and astral characters, weighted so that short
// strings meet each kind often.
inline QString generate(QRandomGenerator &random, int maxLength = 200, Repertoire repertoire = Repertoire::AnyUnit)
{
    static const QString special = QStringLiteral("\\{}\n\r\t ;?'*~-_");
    QString text;
    const int length = random.bounded(0, maxLength);
    for (int i = 0; i < length; ++i) {
        switch (random.bounded(8)) {
        case 0:
        case 1:
            text += QChar(char16_t(random.bounded(0x20, 0x7F)));
            break;
        case 2:
            text += special.at(random.bounded(int(special.size())));
            break;
        case 3:
            text += QChar(char16_t(random.bounded(0x00, 0x20)));
            break;
        case 4:
            text += QChar(char16_t(random.bounded(0x80, 0x100)));
            break;
        case 5:
        case 6:
            text += repertoire == Repertoire::AnyUnit ? QChar(char16_t(random.bounded(0x100, 0x10000)))
                                                      : simpleScriptCharacter(random);
            break;
        default: {
            const char32_t astral = repertoire == Repertoire::AnyUnit ? char32_t(random.bounded(0x10000, 0x110000))
                                                                      : char32_t(random.bounded(0x1F300, 0x1F650));
            text += QString::fromUcs4(&astral, 1);
            break;
        }
        }
    }
    return text;
}

} // namespace RandomText
