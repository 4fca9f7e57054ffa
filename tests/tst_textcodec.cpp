#include "platform/encoding/LineEndings.h"
#include "platform/encoding/TextCodec.h"

#include <QtTest>

// What decoding tells of the characters that break lines: a UTF-8 file's
// bytes are searched instead of its text, and must give the same answers
// wherever in them the characters lie.
class tst_TextCodec : public QObject
{
    Q_OBJECT

private slots:
    void breaksFoundInUtf8_data();
    void breaksFoundInUtf8();
};

void tst_TextCodec::breaksFoundInUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const struct
    {
        const char *name;
        QByteArray bytes;
    } marks[] = {
        {"CR", "\r"},
        {"line separator", "\xE2\x80\xA8"},
        {"paragraph separator", "\xE2\x80\xA9"},
        {"frame start", "\xEF\xB7\x90"},
        {"frame end", "\xEF\xB7\x91"},
        {"other E2 character", "\xE2\x80\x94"},
        {"other EF character", "\xEF\xBB\xBF"},
    };
    // Around the edges of the stretches the search tests at once, and at the
    // very end of the bytes.
    const int places[] = {0, 1, 61, 62, 63, 64, 65, 127, 128, 300};
    const int tails[] = {0, 1, 2, 100};
    for (const auto &mark : marks) {
        for (const int place : places) {
            for (const int tail : tails) {
                QTest::addRow("%s at %d, %d after", mark.name, place, tail)
                    << QByteArray(place, 'a') + mark.bytes + QByteArray(tail, 'b');
            }
        }
    }
    QTest::newRow("all of them") << QByteArray("a\r\n\xE2\x80\xA8"
                                               "b\xE2\x80\xA9"
                                               "c\xEF\xB7\x90");
    QTest::newRow("none") << QByteArray(1000, 'x');
    QTest::newRow("empty") << QByteArray();
}

void tst_TextCodec::breaksFoundInUtf8()
{
    QFETCH(QByteArray, bytes);

    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(QChar::ByteOrderMark)))
        text.remove(0, 1);
    const LineEndings::Found expected = LineEndings::find(text);
    const DecodedText decoded = TextCodec::decode(bytes);
    QCOMPARE(decoded.format.encoding, QByteArray("UTF-8"));
    QCOMPARE(decoded.blockBreaks, expected.blockBreak);
    QCOMPARE(decoded.lineSeparators, expected.lineSeparator);
    QCOMPARE(decoded.text.contains(u'\r'), false);
    QCOMPARE(decoded.format.lineEnding == QLatin1String("\r"), expected.carriageReturn && !bytes.contains("\r\n"));
}

QTEST_MAIN(tst_TextCodec)
#include "tst_textcodec.moc"
