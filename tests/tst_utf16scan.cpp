#include "platform/encoding/Utf16Scan.h"

#include <QtTest>

// The scans take eight units at a time and the rest one by one: each is
// checked against the plain meaning at every place in texts of every length
// around a multiple of eight.
class tst_Utf16Scan : public QObject
{
    Q_OBJECT

private slots:
    void findAny_data();
    void findAny();
    void copyReplacing_data();
    void copyReplacing();
    void count_data();
    void count();
    void countsPastWhatALaneHolds();
};

namespace {

constexpr char16_t Wanted[] = {u'{', u'\\', char16_t(0x2029)};

QString filler(int length)
{
    QString text;
    // Units next to the wanted ones, but none of them.
    static constexpr char16_t near[] = {u'|', u'[', char16_t(0x2028)};
    for (int i = 0; i < length; ++i)
        text += QChar(near[i % 3]);
    return text;
}

} // namespace

void tst_Utf16Scan::findAny_data()
{
    QTest::addColumn<int>("length");
    for (const int length : {0, 1, 7, 8, 9, 15, 16, 17, 33})
        QTest::addRow("%d units", length) << length;
}

void tst_Utf16Scan::findAny()
{
    QFETCH(int, length);
    const QString none = filler(length);
    const auto *begin = reinterpret_cast<const char16_t *>(none.constData());
    QCOMPARE(Utf16Scan::findAny(begin, begin + length, Wanted) - begin, length);
    for (const char16_t unit : Wanted) {
        for (int at = 0; at < length; ++at) {
            QString text = filler(length);
            text[at] = QChar(unit);
            if (at + 1 < length)
                text[length - 1] = QChar(Wanted[0]); // a later one must not be found first
            const auto *data = reinterpret_cast<const char16_t *>(text.constData());
            QCOMPARE(Utf16Scan::findAny(data, data + length, Wanted) - data, at);
            // Where the scan starts and stops counts too.
            QCOMPARE(Utf16Scan::findAny(data + at, data + at + 1, Wanted) - data, at);
            QCOMPARE(Utf16Scan::findAny(data, data + at, Wanted) - data, at);
        }
    }
}

void tst_Utf16Scan::copyReplacing_data()
{
    findAny_data();
}

void tst_Utf16Scan::copyReplacing()
{
    QFETCH(int, length);
    QString text = filler(length);
    for (int at = 0; at < length; at += 3)
        text[at] = u'\n';
    QString expected = text;
    expected.replace(u'\n', QChar(QChar::LineSeparator));
    const auto *source = reinterpret_cast<const char16_t *>(text.constData());

    QString copy(length + 1, u'#');
    Utf16Scan::copyReplacing(source, length, reinterpret_cast<char16_t *>(copy.data()), u'\n', QChar::LineSeparator);
    QCOMPARE(copy, expected + u'#');

    QString inPlace = text;
    auto *data = reinterpret_cast<char16_t *>(inPlace.data());
    Utf16Scan::copyReplacing(data, length, data, u'\n', QChar::LineSeparator);
    QCOMPARE(inPlace, expected);
}

void tst_Utf16Scan::count_data()
{
    findAny_data();
}

void tst_Utf16Scan::count()
{
    QFETCH(int, length);
    // Every pattern of found units in the first and last eight places.
    for (int pattern = 0; pattern < 256; ++pattern) {
        QString text = filler(length);
        for (int bit = 0; bit < 8; ++bit) {
            if (pattern & (1 << bit)) {
                if (bit < length)
                    text[bit] = u'{';
                if (length - 1 - bit >= 0)
                    text[length - 1 - bit] = u'{';
            }
        }
        const auto *data = reinterpret_cast<const char16_t *>(text.constData());
        QCOMPARE(qsizetype(Utf16Scan::count(data, data + length, u'{')), text.count(u'{'));
        if (length > 1)
            QCOMPARE(qsizetype(Utf16Scan::count(data + 1, data + length - 1, u'{')),
                     text.mid(1, length - 2).count(u'{'));
    }
}

// Counts are kept in 16-bit lanes along the way: a text with more finds than
// one lane holds must not wrap around.
void tst_Utf16Scan::countsPastWhatALaneHolds()
{
    const qsizetype length = 8 * 0x10000 * 2 + 13;
    QString text(length, u'{');
    text[length / 2] = u'a';
    const auto *data = reinterpret_cast<const char16_t *>(text.constData());
    QCOMPARE(qsizetype(Utf16Scan::count(data, data + length, u'{')), length - 1);
    QCOMPARE(qsizetype(Utf16Scan::count(data + 3, data + length, u'a')), 1);
}

QTEST_APPLESS_MAIN(tst_Utf16Scan)
#include "tst_utf16scan.moc"
