/*
 * Tests two things: how .reg-style exports are read into a RegistryHive, and the Win32-style
 * registry calls served from a hive file. The parser tests go through parse(), which builds a hive
 * under HKEY_LOCAL_MACHINE. They check values by key path and name, check that a damaged line is
 * dropped without losing its neighbours, and check that random damage never stops reading. The API
 * tests write a hive through HiveFixture, then open, query and close handles with RegOpenKeyExA,
 * RegQueryValueExA and RegCloseKey, comparing result codes, sizes and buffers.
 */
#include "HiveFixture.h"
#include "platform/registry/Registry.h"
#include "platform/registry/RegistryHive.h"

#include <QDir>
#include <QRandomGenerator>
#include <QtTest>

using namespace Registry;

namespace {

// The only root a parsed hive takes; sections under any other root are skipped, as
// keysAndDeletions checks.
const QString Root = QStringLiteral("HKEY_LOCAL_MACHINE");
// A complete section header with its CRLF, so rows can append value lines straight after it; every
// row reads it back as SOFTWARE\Test.
const QString Key = QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\r\n");

// Every parser test builds its hive from raw file bytes here, always under Root.
RegistryHive parse(const QByteArray &bytes)
{
    return RegistryHive::fromBytes(bytes, Root);
}

} // namespace

class tst_Registry : public QObject
{
    Q_OBJECT

private slots:
    void readsValues_data();
    void readsValues();
    void keysAndDeletions();
    void damagedInputIsMissing_data();
    void damagedInputIsMissing();
    void mangledHivesNeverCrash();

    void openResults_data();
    void openResults();
    void handles();
    void queryBuffer();
    void hiveFile();
};

// The type column holds the numeric registry type the rows produce: 1 for strings (REG_SZ), 4 for
// dword (REG_DWORD), 3 for plain hex and, for hex(n), n read as hexadecimal; data holds the exact
// stored bytes.
void tst_Registry::readsValues_data()
{
    QTest::addColumn<QByteArray>("hive");
    QTest::addColumn<QString>("name");
    QTest::addColumn<uint>("type");
    QTest::addColumn<QByteArray>("data");

    // v4 wraps one value line in the 8-bit REGEDIT4 form and v5 in the Unicode export form, both
    // under Key and ending in CRLF.
    const auto v4 = [](const QString &line) { return HiveFixture::regedit4(Key + line + QStringLiteral("\r\n")); };
    const auto v5 = [](const QString &line) { return HiveFixture::unicode(Key + line + QStringLiteral("\r\n")); };

    // Strings are stored with their terminator: "text" gives 5 bytes, four letters and a NUL.
    QTest::newRow("string with its terminator") << v4(R"("a"="text")") << "a" << 1u << QByteArray("text", 5);
    QTest::newRow("escaped backslash and quote")
        << v4(R"("a"="C:\\dir\\\"x\"")") << "a" << 1u << QByteArray("C:\\dir\\\"x\"", 11);
    // An unknown escape such as \n keeps both characters: a, backslash, n, b and the terminator
    // make 5 bytes.
    QTest::newRow("other backslashes stay") << v4(R"("a"="a\nb")") << "a" << 1u << QByteArray("a\\nb", 5);
    // Inside a quoted name, an = sign and an escaped quote belong to the name.
    QTest::newRow("quoted name with = and \"") << v4(R"("x=\"y"="v")") << "x=\"y" << 1u << QByteArray("v", 2);
    // @ is the default value, looked up by the empty name.
    QTest::newRow("default value") << v4(R"(@="d")") << "" << 1u << QByteArray("d", 2);
    // The hex digits may be in any case and are stored lowest byte first: 1a2B3c4D becomes 4D 3C
    // 2B 1A.
    QTest::newRow("dword, least significant byte first")
        << v4(R"("n"=dword:1a2B3c4D)") << "n" << 4u << QByteArray("\x4D\x3C\x2B\x1A", 4);
    // Fewer than eight digits pad on the high side: 5 becomes 05 00 00 00.
    QTest::newRow("short dword") << v4(R"("n"=dword:5)") << "n" << 4u << QByteArray("\x05\0\0\0", 4);
    QTest::newRow("binary") << v4(R"("b"=hex:01,ff,7A)") << "b" << 3u << QByteArray("\x01\xFF\x7A", 3);
    // One comma after the last byte adds nothing, unlike the empty slot between commas that
    // damagedInputIsMissing rejects.
    QTest::newRow("binary with a trailing comma") << v4(R"("b"=hex:01,02,)") << "b" << 3u << QByteArray("\x01\x02", 2);
    // hex(1): with no bytes is a valid value of type 1 with empty data, not a failure.
    QTest::newRow("no bytes at all") << v4(R"("z"=hex(1):)") << "z" << 1u << QByteArray();
    // In an 8-bit export, typed hex bytes are kept exactly as written.
    QTest::newRow("typed hex, 8-bit export") << v4(R"("e"=hex(2):25,50,25,00)") << "e" << 2u << QByteArray("%P%\0", 4);
    // The type in parentheses is read as hexadecimal: b gives 11.
    QTest::newRow("typed hex, other type")
        << v4(R"("q"=hex(b):01,00,00,00,00,00,00,00)") << "q" << 11u << QByteArray("\x01\0\0\0\0\0\0\0", 8);
    // A backslash at a line's end joins the next line, whose leading spaces are skipped, so three
    // pieces give the five bytes 01 to 05.
    QTest::newRow("continued lines") << v4(QStringLiteral("\"c\"=hex:01,02,\\\r\n  03,04,\\\r\n  05")) << "c" << 3u
                                     << QByteArray("\x01\x02\x03\x04\x05", 5);
    // Lines starting with ; are skipped even when they look like value lines, and blank lines are
    // ignored.
    QTest::newRow("comments and blank lines") << HiveFixture::regedit4(
        QStringLiteral("; a note\r\n\r\n") + Key + QStringLiteral("; \"a\"=\"no\"\r\n\"a\"=\"yes\"\r\n"))
                                              << "a" << 1u << QByteArray("yes", 4);
    // Root, key path and value name all match in any case: TEST in the header and PaTh are found
    // as Software\test and path.
    QTest::newRow("names in any case") << HiveFixture::regedit4(
        QStringLiteral("[hkey_local_machine\\software\\TEST]\r\n\"PaTh\"=\"p\"\r\n"))
                                       << "path" << 1u << QByteArray("p", 2);
    // A later value whose name differs only in case replaces the earlier one.
    QTest::newRow("the later value wins")
        << v4(QStringLiteral("\"a\"=\"one\"\r\n\"A\"=\"two\"")) << "a" << 1u << QByteArray("two", 4);
    // Bare LF line endings are read like CRLF.
    QTest::newRow("line feeds only") << QByteArray("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n\"a\"=\"lf\"\n")
                                     << "a" << 1u << QByteArray("lf", 3);
    // With a UTF-8 byte order mark the text is read as UTF-8; stored strings are UTF-8, so the
    // accented letter takes two bytes and the total with terminator is 5.
    QTest::newRow("UTF-8 with a byte order mark")
        << QByteArray("\xEF\xBB\xBF") + v4(QStringLiteral("\"a\"=\"v\u00E4l\"")) << "a" << 1u
        << QByteArray("v\xC3\xA4l", 5);
    // Without a mark, 8-bit text is converted from the Windows code page, and the single byte E4
    // is stored as the same two UTF-8 bytes as the row above.
    QTest::newRow("Windows code page") << QByteArray(
        "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\r\n\"a\"=\"v\xE4l\"\r\n")
                                       << "a" << 1u << QByteArray("v\xC3\xA4l", 5);
    // Strings from a Unicode export are also stored as UTF-8.
    QTest::newRow("Unicode export, string")
        << v5(QStringLiteral("\"a\"=\"v\u00E4l\"")) << "a" << 1u << QByteArray("v\xC3\xA4l", 5);
    // In a Unicode export, typed string data written as UTF-16 is narrowed: 25 00 50 00 25 00 00
    // 00 becomes %P% and a NUL, 4 bytes.
    QTest::newRow("Unicode export, typed string in UTF-16")
        << v5(R"("e"=hex(2):25,00,50,00,25,00,00,00)") << "e" << 2u << QByteArray("%P%\0", 4);
    // Plain binary data is never converted, so 25,00 stays two bytes even in a Unicode export.
    QTest::newRow("Unicode export, binary as it is") << v5(R"("b"=hex:25,00)") << "b" << 3u << QByteArray("%\0", 2);
}

void tst_Registry::readsValues()
{
    QFETCH(QByteArray, hive);
    QFETCH(QString, name);
    QFETCH(uint, type);
    QFETCH(QByteArray, data);

    // The path is spelled in a different case from the header's SOFTWARE\Test, so every row also
    // checks case-insensitive key lookup.
    const std::optional<RegistryValue> value = parse(hive).value(QStringLiteral("Software\\test"), name);
    QVERIFY(value);
    QCOMPARE(value->type, type);
    QCOMPARE(value->data, data);
}

void tst_Registry::keysAndDeletions()
{
    // A header also creates its parents: A\B\C makes A and A\B too. "gone"=- deletes a value, and
    // [-...] deletes D\E but not D\E F, whose name only begins the same. Values after a deleting
    // header go nowhere, the HKEY_CURRENT_USER section is skipped, and the bare root header puts
    // values on the empty path.
    const RegistryHive hive = parse(HiveFixture::regedit4(
        QStringLiteral("[HKEY_LOCAL_MACHINE\\A\\B\\C]\r\n\"v\"=\"1\"\r\n\"gone\"=\"x\"\r\n\"gone\"=-\r\n"
                       "[HKEY_LOCAL_MACHINE\\D\\E]\r\n[HKEY_LOCAL_MACHINE\\D\\E F]\r\n"
                       "[-HKEY_LOCAL_MACHINE\\D\\E]\r\n\"after\"=\"deleted key\"\r\n"
                       "[HKEY_CURRENT_USER\\A\\B\\C]\r\n\"other\"=\"root\"\r\n"
                       "[HKEY_LOCAL_MACHINE]\r\n\"top\"=\"root value\"\r\n")));

    // The empty path is the root key, which is always present.
    QVERIFY(hive.hasKey(QString()));
    QVERIFY(hive.hasKey(QStringLiteral("a")));
    QVERIFY(hive.hasKey(QStringLiteral("A\\b")));
    QVERIFY(hive.value(QStringLiteral("a\\b\\c"), QStringLiteral("v")));
    QVERIFY(!hive.value(QStringLiteral("a\\b\\c"), QStringLiteral("gone")));
    // "other" was set under HKEY_CURRENT_USER\A\B\C, the same path under another root, so it must
    // not appear here.
    QVERIFY(!hive.value(QStringLiteral("a\\b\\c"), QStringLiteral("other")));
    QVERIFY(!hive.hasKey(QStringLiteral("D\\E")));
    // The value after the deleting header neither brings D\E back nor makes a key of its own.
    QVERIFY(!hive.hasKey(QStringLiteral("D\\E\\after")));
    QVERIFY(hive.hasKey(QStringLiteral("D\\E F")));
    // Deleting D\E leaves its parent D in place.
    QVERIFY(hive.hasKey(QStringLiteral("D")));
    QVERIFY(hive.value(QString(), QStringLiteral("top")));
}

void tst_Registry::damagedInputIsMissing_data()
{
    // Each row breaks the value named in missing, and the "good" line after it must still read, so
    // a bad line costs only itself.
    QTest::addColumn<QByteArray>("hive");
    QTest::addColumn<QString>("missing");

    const auto lines = [](const QString &bad) {
        return HiveFixture::regedit4(Key + bad + QStringLiteral("\r\n\"good\"=\"ok\"\r\n"));
    };
    QTest::newRow("unterminated string") << lines(R"("bad"="open)") << "bad";
    QTest::newRow("unterminated name") << lines(R"("bad="x")") << "bad";
    QTest::newRow("text after the string") << lines(R"("bad"="x" y)") << "bad";
    QTest::newRow("no equals sign") << lines(R"("bad" "x")") << "bad";
    QTest::newRow("unquoted name") << lines(R"(bad="x")") << "bad";
    // Nine hex digits are more than a dword holds.
    QTest::newRow("dword too long") << lines(R"("bad"=dword:123456789)") << "bad";
    QTest::newRow("dword not hexadecimal") << lines(R"("bad"=dword:12g4)") << "bad";
    QTest::newRow("empty dword") << lines(R"("bad"=dword:)") << "bad";
    QTest::newRow("bad byte") << lines(R"("bad"=hex:01,zz,03)") << "bad";
    QTest::newRow("byte too wide") << lines(R"("bad"=hex:123)") << "bad";
    QTest::newRow("missing byte") << lines(R"("bad"=hex:01,,03)") << "bad";
    // Both type rows break the hex(n) prefix, first an unclosed parenthesis and then a non-hex
    // type.
    QTest::newRow("unclosed type") << lines(R"x("bad"=hex(2:01)x") << "bad";
    QTest::newRow("type not hexadecimal") << lines(R"("bad"=hex(x):01)") << "bad";
    QTest::newRow("unknown data") << lines(R"("bad"=str:"x")") << "bad";
    // The continuation pulls the bad text into the same value, so the whole value is dropped.
    QTest::newRow("continued into a bad line") << lines(QStringLiteral("\"bad\"=hex:01,\\\r\nxyz")) << "bad";
    // Before any section a value has no key to go to; here bad comes before Key.
    QTest::newRow("value before any section")
        << HiveFixture::regedit4(QStringLiteral("\"bad\"=\"x\"\r\n") + Key + QStringLiteral("\"good\"=\"ok\"\r\n"))
        << "bad";
    // A malformed header does not fall back to the key before it, so bad must not land in
    // SOFTWARE\Test.
    QTest::newRow("unclosed section drops its values") << HiveFixture::regedit4(
        Key + QStringLiteral("\"good\"=\"ok\"\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\r\n\"bad\"=\"x\"\r\n"))
                                                       << "bad";
    // The doubled backslash makes an empty path part, and the header is rejected.
    QTest::newRow("section with an empty part") << HiveFixture::regedit4(
        Key + QStringLiteral("\"good\"=\"ok\"\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\\\Test]\r\n\"bad\"=\"x\"\r\n"))
                                                << "bad";
    // With an empty missing name only the good value is checked: reading must survive a file that
    // ends in the middle of a continuation.
    QTest::newRow("continuation at the end of the file")
        << HiveFixture::regedit4(Key + QStringLiteral("\"good\"=\"ok\"\r\n\"bad\"=hex:01,\\")) << "";
}

void tst_Registry::damagedInputIsMissing()
{
    QFETCH(QByteArray, hive);
    QFETCH(QString, missing);

    const RegistryHive parsed = parse(hive);
    const QString key = QStringLiteral("SOFTWARE\\Test");
    // "ok" comes back with its terminator, 3 bytes, in every row.
    QCOMPARE(parsed.value(key, QStringLiteral("good"))->data, QByteArray("ok", 3));
    if (!missing.isEmpty())
        QVERIFY(!parsed.value(key, missing));
}

// Whatever the bytes, reading them ends, and what could not be read is missing.
void tst_Registry::mangledHivesNeverCrash()
{
    // Even empty input yields one key, the root.
    QCOMPARE(parse(QByteArray()).keyCount(), 1);
    // Without the header line nothing is read, so only the root is left.
    QCOMPARE(parse("[HKEY_LOCAL_MACHINE\\A]\r\n\"a\"=\"no header\"\r\n").keyCount(), 1);
    // A UTF-16 byte order mark alone, or followed by only part of a header, likewise leaves just
    // the root.
    QCOMPARE(parse(QByteArray("\xFF\xFE", 2)).keyCount(), 1);
    QCOMPARE(parse(QByteArray("\xFF\xFE"
                              "W\0i\0n\0",
                              9))
                 .keyCount(),
             1);
    // NUL bytes inside a key name, a value name and data; sizeof - 1 drops the literal's own
    // terminator so the bytes end at the last newline.
    static const char zeros[] = "REGEDIT4\n[HKEY_LOCAL_MACHINE\\A\0B]\n\"a\0\"=\"\0\"\n";
    // Two keys: the root plus one more from the header holding a NUL.
    QCOMPARE(parse(QByteArray(zeros, sizeof zeros - 1)).keyCount(), 2);

    // The sample has an escaped string, a default dword, a continued hex(7), a key deletion and a
    // value deletion, so changes hit each kind of line.
    const QByteArray sample = HiveFixture::regedit4(
        Key
        + QStringLiteral("\"a\"=\"C:\\\\x\\\"\"\r\n@=dword:00000001\r\n\"b\"=hex(7):41,00,\\\r\n  00,00\r\n"
                         "[-HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\Sub]\r\n\"c\"=-\r\n"));
    // A fixed seed makes every run try the same 3000 inputs, so a failing one can be reproduced.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = sample;
        // The upper bound is excluded, so each round makes 1 to 7 changes.
        const int changes = random.bounded(1, 8);
        for (int i = 0; i < changes; ++i) {
            const int at = random.bounded(int(bytes.size()));
            // Each change overwrites one byte, removes 1 to 5 bytes, or inserts 1 to 11 bytes
            // copied from a random point of the sample (fewer near its end).
            switch (random.bounded(3)) {
            case 0:
                bytes[at] = char(random.bounded(256));
                break;
            case 1:
                bytes.remove(at, random.bounded(1, 6));
                break;
            default:
                bytes.insert(at, sample.mid(random.bounded(int(sample.size())), random.bounded(1, 12)));
                break;
            }
        }
        const RegistryHive hive = parse(bytes);
        // The root survives any damage; the lookup's result is ignored because it only has to
        // return.
        QVERIFY(hive.keyCount() >= 1);
        hive.value(QStringLiteral("SOFTWARE\\Test"), QStringLiteral("a"));
    }
}

void tst_Registry::openResults_data()
{
    // subKey, options and access go to RegOpenKeyExA as the sub-key, ulOptions and samDesired, and
    // result is the code it must return.
    QTest::addColumn<QByteArray>("subKey");
    QTest::addColumn<uint>("options");
    QTest::addColumn<uint>("access");
    QTest::addColumn<int>("result");

    QTest::newRow("key, read only") << QByteArray("SOFTWARE\\Test") << 0u << KEY_READ << ERROR_SUCCESS;
    QTest::newRow("key in another case") << QByteArray("software\\TEST") << 0u << KEY_READ << ERROR_SUCCESS;
    // A trailing backslash is accepted, but an empty part in the middle is not found.
    QTest::newRow("key with a trailing backslash") << QByteArray("SOFTWARE\\Test\\") << 0u << KEY_READ << ERROR_SUCCESS;
    QTest::newRow("key on the way") << QByteArray("SOFTWARE") << 0u << KEY_READ << ERROR_SUCCESS;
    // A null byte array stands for a null sub-key pointer, which opens the root itself.
    QTest::newRow("the root itself") << QByteArray() << 0u << KEY_READ << ERROR_SUCCESS;
    QTest::newRow("missing key") << QByteArray("SOFTWARE\\Nothing") << 0u << KEY_READ << ERROR_FILE_NOT_FOUND;
    QTest::newRow("empty part") << QByteArray("SOFTWARE\\\\Test") << 0u << KEY_READ << ERROR_FILE_NOT_FOUND;
    // Any request that includes the right to set values is refused with ERROR_ACCESS_DENIED, with
    // or without read rights.
    QTest::newRow("read and write rights")
        << QByteArray("SOFTWARE\\Test") << 0u << KEY_READ_WRITE << ERROR_ACCESS_DENIED;
    QTest::newRow("set value right") << QByteArray("SOFTWARE\\Test") << 0u << KEY_SET_VALUE << ERROR_ACCESS_DENIED;
    // An options value of 8 is refused as an invalid parameter before the key is looked at.
    QTest::newRow("options") << QByteArray("SOFTWARE\\Test") << 8u << KEY_READ << ERROR_INVALID_PARAMETER;
}

void tst_Registry::openResults()
{
    QFETCH(QByteArray, subKey);
    QFETCH(uint, options);
    QFETCH(uint, access);
    QFETCH(int, result);

    HiveFixture fixture;
    QVERIFY(fixture.write(HiveFixture::regedit4(Key + QStringLiteral("\"a\"=\"b\"\r\n"))));
    // A nonzero start value lets the failure branch prove that a failed open writes 0 to the
    // handle.
    HKEY key = 12345;
    QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey.isNull() ? nullptr : subKey.constData(), options, access, &key),
             result);
    if (result == ERROR_SUCCESS) {
        QVERIFY(key != 0);
        // Each handle a successful open returns must close with ERROR_SUCCESS.
        QCOMPARE(RegCloseKey(key), ERROR_SUCCESS);
    } else {
        QCOMPARE(key, 0);
    }
}

void tst_Registry::handles()
{
    HiveFixture fixture;
    QVERIFY(fixture.write(HiveFixture::regedit4(Key + QStringLiteral("\"a\"=\"first\"\r\n"))));

    HKEY software = 0;
    HKEY test = 0;
    QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &software), ERROR_SUCCESS);
    // A key can be opened relative to an open handle, and each open returns a new handle.
    QCOMPARE(RegOpenKeyExA(software, "Test", 0, KEY_READ, &test), ERROR_SUCCESS);
    QVERIFY(software != test);

    // An open key keeps reading the hive as it was when it was opened.
    QVERIFY(fixture.write(HiveFixture::regedit4(Key + QStringLiteral("\"a\"=\"second\"\r\n"))));
    // size is the buffer's capacity going in and the bytes written coming out: 6 for "first" and
    // its terminator. The name "A" matches the stored "a".
    QByteArray buffer(16, '\0');
    DWORD size = DWORD(buffer.size());
    QCOMPARE(RegQueryValueExA(test, "A", nullptr, nullptr, reinterpret_cast<BYTE *>(buffer.data()), &size),
             ERROR_SUCCESS);
    QCOMPARE(buffer.left(size), QByteArray("first", 6));

    QCOMPARE(RegCloseKey(test), ERROR_SUCCESS);
    // A handle is gone after its first close, so a second close fails.
    QCOMPARE(RegCloseKey(test), ERROR_INVALID_HANDLE);
    size = DWORD(buffer.size());
    QCOMPARE(RegQueryValueExA(test, "a", nullptr, nullptr, reinterpret_cast<BYTE *>(buffer.data()), &size),
             ERROR_INVALID_HANDLE);
    // A closed handle cannot be the parent of a new open either, and the output handle is passed
    // in as that same variable.
    QCOMPARE(RegOpenKeyExA(test, "x", 0, KEY_READ, &test), ERROR_INVALID_HANDLE);
    QCOMPARE(RegCloseKey(software), ERROR_SUCCESS);
    // Closing the predefined root handle reports success.
    QCOMPARE(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    // 0 is never a valid handle.
    QCOMPARE(RegCloseKey(0), ERROR_INVALID_HANDLE);
    HKEY other = 0;
    // A handle value this test never received from an open is rejected.
    QCOMPARE(RegOpenKeyExA(HKEY(0x80000001u), "SOFTWARE", 0, KEY_READ, &other), ERROR_INVALID_HANDLE);
}

void tst_Registry::queryBuffer()
{
    HiveFixture fixture;
    QVERIFY(fixture.write(HiveFixture::regedit4(Key + QStringLiteral("\"a\"=\"12345\"\r\n@=dword:00000007\r\n"))));
    HKEY key = 0;
    QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 0, KEY_READ, &key), ERROR_SUCCESS);

    // Six bytes of 'x' show whether a call writes into the buffer; "12345" and its terminator need
    // exactly 6.
    QByteArray buffer(6, 'x');
    BYTE *data = reinterpret_cast<BYTE *>(buffer.data());
    DWORD type = 0;
    // One byte short of what the value needs.
    DWORD size = 5;
    QCOMPARE(RegQueryValueExA(key, "a", nullptr, &type, data, &size), ERROR_MORE_DATA);
    // A too small buffer gives ERROR_MORE_DATA, sets size to the 6 bytes needed and leaves the
    // buffer untouched.
    QCOMPARE(size, DWORD(6));
    QCOMPARE(buffer, QByteArray("xxxxxx"));

    // size still holds 6 from the failed call, so the retry fits exactly.
    QCOMPARE(RegQueryValueExA(key, "a", nullptr, &type, data, &size), ERROR_SUCCESS);
    QCOMPARE(type, REG_SZ);
    QCOMPARE(buffer, QByteArray("12345", 6));

    size = 0;
    // With a null data pointer the call only reports the needed size and succeeds.
    QCOMPARE(RegQueryValueExA(key, "a", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    QCOMPARE(size, DWORD(6));

    size = 6;
    // A null value name reads the default (@) value, a dword of 4 bytes.
    QCOMPARE(RegQueryValueExA(key, nullptr, nullptr, &type, data, &size), ERROR_SUCCESS);
    QCOMPARE(type, REG_DWORD);
    QCOMPARE(size, DWORD(4));

    size = 6;
    QCOMPARE(RegQueryValueExA(key, "none", nullptr, &type, data, &size), ERROR_FILE_NOT_FOUND);
    DWORD reserved = 0;
    // A non-null reserved pointer and a null size pointer are each refused as invalid parameters.
    QCOMPARE(RegQueryValueExA(key, "a", &reserved, &type, data, &size), ERROR_INVALID_PARAMETER);
    QCOMPARE(RegQueryValueExA(key, "a", nullptr, &type, data, nullptr), ERROR_INVALID_PARAMETER);
    QCOMPARE(RegCloseKey(key), ERROR_SUCCESS);
}

void tst_Registry::hiveFile()
{
    HiveFixture fixture;
    HKEY key = 0;
    // Before the fixture writes a file only the root opens; any sub-key is not found.
    QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, nullptr, 0, KEY_READ, &key), ERROR_SUCCESS);
    QCOMPARE(RegCloseKey(key), ERROR_SUCCESS);

    // A directory standing where the hive file should be makes reading fail with
    // ERROR_ACCESS_DENIED rather than not found; rmdir clears it for the next step.
    QVERIFY(QDir().mkpath(fixture.path()));
    QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, &key), ERROR_ACCESS_DENIED);
    QVERIFY(QDir().rmdir(fixture.path()));

    // A hive of just a header, here in the Unicode form, is enough to open that key.
    QVERIFY(fixture.write(HiveFixture::unicode(Key)));
    QCOMPARE(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Test", 0, KEY_READ, &key), ERROR_SUCCESS);
    QCOMPARE(RegCloseKey(key), ERROR_SUCCESS);

    // An empty path restores the default: a file named after the root in a registry folder under
    // share, one level above the application's directory.
    Registry::setHivePath({});
    QVERIFY(Registry::hivePath().endsWith(QStringLiteral("/share/vellumark/registry/HKEY_LOCAL_MACHINE.reg")));
    QCOMPARE(
        QFileInfo(Registry::hivePath()).dir().absolutePath(),
        QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vellumark/registry")).absolutePath());
}

QTEST_GUILESS_MAIN(tst_Registry)
#include "tst_registry.moc"
