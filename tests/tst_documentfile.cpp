/*
 * Tests how RichTextBox loads a file from disk and writes it back, and how CharsetDeclaration
 * finds a charset named in an HTML head. The round-trip tests write exact bytes into a temporary
 * folder, load them, and compare the shown text and the detected encoding. They then save and
 * compare the bytes written. The failure tests give the control a document first and check that a
 * refused load or save leaves the document, its format, its modified flag and the folder on disk
 * as they were. FileSizeLimit makes a refused write happen even for root by lowering the process
 * file-size limit for the span of one save.
 */
#include "TestSupport.h"
#include "platform/editor/RichTextBox.h"
#include "platform/encoding/CharsetDeclaration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The text as the user sees it in the control, whichever way its blocks
// hold it.
QString shownText(const RichTextBox &edit)
{
    // Every expected text in the rows is compared through this, so a line break reads as '\n' here
    // whatever bytes the file used for it.
    return edit.toPlainText();
}

void typeAtEnd(RichTextBox &edit, const QString &text)
{
    // The caret goes to the end first, so the typed text follows the loaded content rather than
    // landing at the caret's load position.
    edit.moveCursor(QTextCursor::End);
    edit.insertPlainText(text);
}

QByteArray utf16le(const QString &text)
{
    // The QString's UTF-16 code units are reinterpreted in host byte order, two bytes per unit, so
    // the result is little-endian only on a little-endian machine.
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

QByteArray utf16be(const QString &text)
{
    // Each code unit is written high byte first; for example U+4E2D gives the bytes 0x4E then
    // 0x2D. A character outside the BMP comes out as its two surrogate units.
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() >> 8));
        bytes.append(char(c.unicode() & 0xff));
    }
    return bytes;
}

// Writes beyond this many bytes fail, for root as for anyone, until the
// object goes away.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // SIGXFSZ is ignored before the limit is lowered, so a write past the limit fails with an
        // error that the save can report instead of the signal ending the test process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Only the soft limit changes; the hard limit is kept, and the destructor can raise the
        // soft limit back to it.
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        // m_ok records whether the lower limit really took effect; callers check ok() before
        // counting on a refused write.
        m_ok = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the old handler, so no write made between the two steps can
        // raise SIGXFSZ while it is still handled by default.
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    // The limits as they stood before construction, put back by the destructor.
    rlimit m_old{};
    // The SIGXFSZ disposition that std::signal returned, put back by the destructor.
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

} // namespace

// All test functions and data rows share m_dir, so each one writes under its own file name or
// removes what it made.
class tst_DocumentFile : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every row of every test, so no window from one row is still alive in the next.
    void cleanup();

    void unchangedFileSavesByteForByte_data();
    void unchangedFileSavesByteForByte();
    void editedFileKeepsItsFormat_data();
    void editedFileKeepsItsFormat();
    void declaration_data();
    void declaration();

    void loadRefusesWhatIsNoFile_data();
    void loadRefusesWhatIsNoFile();
    void failedSaveLeavesTheOldFile_data();
    void failedSaveLeavesTheOldFile();
    void saveOverTheLoadedFile();

private:
    QTemporaryDir m_dir;
};

void tst_DocumentFile::cleanup()
{
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// Each row gives the exact file bytes, the text the control must show, and the encoding name
// fileFormat must report. The unchanged save must then give back the same bytes.
void tst_DocumentFile::unchangedFileSavesByteForByte_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("encoding");

    // A single line of 300000 characters with no break. It is all ASCII, so fromLatin1 gives its
    // expected text.
    const QByteArray longLine = "<p>" + QByteArray(300000, 'x') + "</p>";

    // A file with no bytes reports UTF-8.
    QTest::newRow("empty") << QByteArray() << QString() << QByteArray("UTF-8");
    QTest::newRow("LF") << QByteArray("<p>a</p>\n<p>b</p>\n") << QStringLiteral("<p>a</p>\n<p>b</p>\n")
                        << QByteArray("UTF-8");
    // The text shows '\n' for each CRLF, yet the copy must get CRLF back, so the kind of line
    // ending is kept with the file's format.
    QTest::newRow("CRLF") << QByteArray("a\r\nb\r\n\r\n") << QStringLiteral("a\nb\n\n") << QByteArray("UTF-8");
    QTest::newRow("CR") << QByteArray("a\rb\r") << QStringLiteral("a\nb\n") << QByteArray("UTF-8");
    // An unchanged save gives back each break as it was, even mixed ones. After an edit the most
    // used ending wins instead.
    QTest::newRow("mixed line endings") << QByteArray("a\r\nb\nc\r\nd\re") << QStringLiteral("a\nb\nc\nd\ne")
                                        << QByteArray("UTF-8");
    QTest::newRow("UTF-8") << QByteArray("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\n")
                           << QStringLiteral("caf\u00E9 \u20AC \U0001F600\n") << QByteArray("UTF-8");
    // The byte order mark is not shown as text but is written back.
    QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF<p>\xC3\xA9</p>") << QStringLiteral("<p>\u00E9</p>")
                                    << QByteArray("UTF-8");
    // Only the first mark is taken as a BOM; the second shows as U+FEFF in the text.
    QTest::newRow("UTF-8 with two BOMs") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << QStringLiteral("\uFEFFx")
                                         << QByteArray("UTF-8");
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE") + utf16le(QStringLiteral("h\u00E9\r\n\u4E2D"))
                               << QStringLiteral("h\u00E9\n\u4E2D") << QByteArray("UTF-16LE");
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF") + utf16be(QStringLiteral("h\u00E9\n\u4E2D"))
                               << QStringLiteral("h\u00E9\n\u4E2D") << QByteArray("UTF-16BE");
    // QByteArrayLiteral keeps the bytes after an embedded NUL, where QByteArray(const char *)
    // would stop at it. Here three bytes follow the UTF-16 LE mark, an odd count, so the file
    // falls back to ISO-8859-1 and every byte becomes the character of the same value.
    QTest::newRow("UTF-16 LE cut short") << QByteArrayLiteral("\xFF\xFE"
                                                              "a\0b")
                                         << QStringLiteral("\u00FF\u00FEa\0b") << QByteArray("ISO-8859-1");
    // The four-byte UTF-32 LE mark starts with the two bytes of the UTF-16 LE mark, yet it is read
    // as UTF-32.
    QTest::newRow("UTF-32 LE") << QByteArrayLiteral("\xFF\xFE\0\0"
                                                    "a\0\0\0")
                               << QStringLiteral("a") << QByteArray("UTF-32LE");
    // Bytes that are not valid UTF-8 fall back to ISO-8859-1. As the expected texts show, each
    // byte maps to the code point with the same value.
    QTest::newRow("invalid UTF-8") << QByteArray("caf\xE9\n") << QStringLiteral("caf\u00E9\n")
                                   << QByteArray("ISO-8859-1");
    QTest::newRow("overlong UTF-8") << QByteArray("\xC0\xAF") << QStringLiteral("\u00C0\u00AF")
                                    << QByteArray("ISO-8859-1");
    QTest::newRow("UTF-8 cut short") << QByteArray("ab\xE2\x82") << QStringLiteral("ab\u00E2\u0082")
                                     << QByteArray("ISO-8859-1");
    // This row and the next hold sequences that look well formed but are still refused as UTF-8
    // and read as ISO-8859-1.
    QTest::newRow("UTF-8 of a surrogate")
        << QByteArray("a\xED\xA0\x80") << QStringLiteral("a\u00ED\u00A0\u0080") << QByteArray("ISO-8859-1");
    QTest::newRow("UTF-8 beyond Unicode")
        << QByteArray("\xF4\x90\x80\x80") << QStringLiteral("\u00F4\u0090\u0080\u0080") << QByteArray("ISO-8859-1");
    // A UTF-8 BOM does not force UTF-8: the invalid byte after it makes the whole file ISO-8859-1,
    // and the BOM bytes are shown as three characters.
    QTest::newRow("UTF-8 with a BOM but invalid")
        << QByteArray("\xEF\xBB\xBF\xE9") << QStringLiteral("\u00EF\u00BB\u00BF\u00E9") << QByteArray("ISO-8859-1");
    // A NUL byte is kept as a character in the text and is written back.
    QTest::newRow("NUL byte") << QByteArrayLiteral("a\0b\n") << QStringLiteral("a\0b\n") << QByteArray("UTF-8");
    // The literal is split so that the hex escape stops before 'b'; written as one string, "\xA0b"
    // would be read as a single escape. The rows after this one split their literals the same way.
    QTest::newRow("no-break space") << QByteArray("a\xC2\xA0"
                                                  "b")
                                    << QStringLiteral("a\u00A0b") << QByteArray("UTF-8");
    QTest::newRow("line separator") << QByteArray("a\xE2\x80\xA8"
                                                  "b")
                                    << QStringLiteral("a\u2028b") << QByteArray("UTF-8");
    // Shown as a line break, yet an unchanged save writes the original bytes back.
    QTest::newRow("paragraph separator") << QByteArray("a\xE2\x80\xA9"
                                                       "b\n")
                                         << QStringLiteral("a\nb\n") << QByteArray("UTF-8");
    // Both marks show as line breaks while U+2019 stays a character, and all of them still save as
    // their own bytes.
    QTest::newRow("frame marks") << QByteArray("a\xEF\xB7\x90"
                                               "b\xEF\xB7\x91"
                                               "c\xE2\x80\x99")
                                 << QStringLiteral("a\nb\nc\u2019") << QByteArray("UTF-8");
    // The same mark read from UTF-16 also shows as a break.
    QTest::newRow("frame mark in UTF-16") << QByteArray("\xFF\xFE") + utf16le(QStringLiteral("a\uFDD0b"))
                                          << QStringLiteral("a\nb") << QByteArray("UTF-16LE");
    QTest::newRow("one very long line") << longLine << QString::fromLatin1(longLine) << QByteArray("UTF-8");

    // A charset declared near the start picks the encoding when the bytes are valid in it; here
    // 0x80 shows as U+20AC.
    QTest::newRow("declared windows-1252")
        << QByteArray("<meta charset=\"windows-1252\"><p>caf\xE9 \x80</p>\r\n")
        << QStringLiteral("<meta charset=\"windows-1252\"><p>caf\u00E9 \u20AC</p>\n") << QByteArray("windows-1252");
    QTest::newRow("declared in http-equiv")
        << QByteArray("<META HTTP-EQUIV='content-type' CONTENT='text/html; charset=windows-1252'>\x80")
        << QStringLiteral("<META HTTP-EQUIV='content-type' CONTENT='text/html; charset=windows-1252'>\u20AC")
        << QByteArray("windows-1252");
    // The declared Shift_JIS decodes two bytes as one character.
    QTest::newRow("declared Shift_JIS") << QByteArray("<meta charset=shift_jis>\x82\xA0")
                                        << QStringLiteral("<meta charset=shift_jis>\u3042") << QByteArray("shift_jis");
    // Bytes that are valid UTF-8 are read as UTF-8 even when another charset is declared.
    QTest::newRow("declared windows-1252 over UTF-8")
        << QByteArray("<meta charset=\"windows-1252\">caf\xC3\xA9")
        << QStringLiteral("<meta charset=\"windows-1252\">caf\u00E9") << QByteArray("UTF-8");
    // A declared UTF-8 does not save bytes that are invalid in it; they fall back to ISO-8859-1.
    QTest::newRow("declared UTF-8 over Latin-1")
        << QByteArray("<meta charset=utf-8>caf\xE9") << QStringLiteral("<meta charset=utf-8>caf\u00E9")
        << QByteArray("ISO-8859-1");
    // The declared charset is dropped when the bytes are not valid in it, here a lone lead byte.
    QTest::newRow("declared Shift_JIS over broken bytes")
        << QByteArray("<meta charset=shift_jis>\x82") << QStringLiteral("<meta charset=shift_jis>\u0082")
        << QByteArray("ISO-8859-1");
    // A label no codec knows is ignored, and the bytes fall back to ISO-8859-1.
    QTest::newRow("declared unknown charset")
        << QByteArray("<meta charset=x-no-such-charset>\x80")
        << QStringLiteral("<meta charset=x-no-such-charset>\u0080") << QByteArray("ISO-8859-1");
    // A declared UTF-16 is not followed for bytes that are plainly ASCII; they read as UTF-8.
    QTest::newRow("declared UTF-16 in ASCII")
        << QByteArray("<meta charset=utf-16>ab") << QStringLiteral("<meta charset=utf-16>ab") << QByteArray("UTF-8");
    // A declaration inside an HTML comment does not count.
    QTest::newRow("declared in a comment")
        << QByteArray("<!-- <meta charset=windows-1252> -->\x80")
        << QStringLiteral("<!-- <meta charset=windows-1252> -->\u0080") << QByteArray("ISO-8859-1");
    // With 1100 spaces before it, the declaration lies beyond the bytes that are searched, so it
    // is ignored.
    QTest::newRow("declared too late") << QByteArray(1100, ' ') + "<meta charset=windows-1252>\x80"
                                       << QString(1100, u' ') + QStringLiteral("<meta charset=windows-1252>\u0080")
                                       << QByteArray("ISO-8859-1");
    // Unlike the UTF-16 row, a declared windows-1252 is taken even when every byte is ASCII.
    QTest::newRow("declared for plain ASCII")
        << QByteArray("<meta charset=windows-1252>\n") << QStringLiteral("<meta charset=windows-1252>\n")
        << QByteArray("windows-1252");
}

// Saves to a second path, so the comparison reads what SaveFile wrote and not the source file.
void tst_DocumentFile::unchangedFileSavesByteForByte()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QByteArray, encoding);

    const QString source = m_dir.filePath(QStringLiteral("source.html"));
    const QString copy = m_dir.filePath(QStringLiteral("copy.html"));
    QVERIFY(TestSupport::writeBytes(source, bytes));

    RichTextBox edit;
    const FileResult loaded = edit.LoadFile(source);
    // QVERIFY2 prints the loader's own error text when the load fails.
    QVERIFY2(loaded.ok, qPrintable(loaded.error));
    QCOMPARE(shownText(edit), text);
    QCOMPARE(edit.fileFormat().encoding, encoding);
    QVERIFY(!edit.document()->isModified());

    const FileResult saved = edit.SaveFile(copy);
    QVERIFY2(saved.ok, qPrintable(saved.error));
    QCOMPARE(TestSupport::readBytes(copy), bytes);
    // Saving a document that was not modified leaves the flag clear.
    QVERIFY(!edit.document()->isModified());
}

// Each row loads the bytes, types the text at the end and expects the whole saved file. Breaks
// typed as '\n' are written with the file's own line ending.
void tst_DocumentFile::editedFileKeepsItsFormat_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("saved");

    QTest::newRow("CRLF") << QByteArray("a\r\nb") << QStringLiteral("\nc\n") << QByteArray("a\r\nb\r\nc\r\n");
    QTest::newRow("CR") << QByteArray("a\rb") << QStringLiteral("\nc") << QByteArray("a\rb\rc");
    // Two CRLF against one LF: CRLF wins, and even the LF already in the file is saved as CRLF.
    QTest::newRow("mixed takes the most used")
        << QByteArray("a\r\nb\nc\r\n") << QStringLiteral("d\n") << QByteArray("a\r\nb\r\nc\r\nd\r\n");
    // A file with no break yet saves new breaks as LF.
    QTest::newRow("no break yet") << QByteArray("a") << QStringLiteral("\nb") << QByteArray("a\nb");
    // UTF-16 LE keeps its mark and encoding, and the typed break is saved as CRLF.
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE") + utf16le(QStringLiteral("a\r\n"))
                               << QStringLiteral("\u4E2D\n")
                               << QByteArray("\xFF\xFE") + utf16le(QStringLiteral("a\r\n\u4E2D\r\n"));
    // The typed U+20AC fits windows-1252, so it is written as the single byte 0x80.
    QTest::newRow("windows-1252 that holds it")
        << QByteArray("<meta charset=windows-1252>\xE9") << QStringLiteral("\u20AC")
        << QByteArray("<meta charset=windows-1252>\xE9\x80");
    QTest::newRow("ASCII declaring windows-1252")
        << QByteArray("<meta charset=windows-1252>") << QStringLiteral("\u00E9")
        << QByteArray("<meta charset=windows-1252>\xE9");
    // When the declared charset cannot hold the typed text, the whole file is written as UTF-8
    // with a BOM. The old byte is converted, CRLF is kept, and the declaration text is left as
    // written.
    QTest::newRow("windows-1252 that cannot hold it")
        << QByteArray("<meta charset=windows-1252>\xE9\r\n") << QStringLiteral("\u4E2D")
        << QByteArray("\xEF\xBB\xBF<meta charset=windows-1252>\xC3\xA9\r\n\xE4\xB8\xAD");
    // The ISO-8859-1 fallback cannot hold U+20AC either, so the file becomes UTF-8 with a BOM.
    QTest::newRow("Latin-1 fallback that cannot hold it") << QByteArray("caf\xE9") << QStringLiteral("\u20AC")
                                                          << QByteArray("\xEF\xBB\xBF"
                                                                        "caf\xC3\xA9\xE2\x82\xAC");
    // After an edit the separator is written as a plain LF, unlike the unchanged round trip in the
    // paragraph separator row.
    QTest::newRow("paragraph separator becomes a break") << QByteArray("a\xE2\x80\xA9"
                                                                       "b")
                                                         << QStringLiteral("c") << QByteArray("a\nbc");
}

void tst_DocumentFile::editedFileKeepsItsFormat()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, typed);
    QFETCH(QByteArray, saved);

    const QString path = m_dir.filePath(QStringLiteral("edited.html"));
    QVERIFY(TestSupport::writeBytes(path, bytes));
    RichTextBox edit;
    QVERIFY(edit.LoadFile(path).ok);
    typeAtEnd(edit, typed);
    // The typed text marks the document modified, so the save really writes.
    QVERIFY(edit.document()->isModified());
    const QString text = shownText(edit);

    const FileResult result = edit.SaveFile(path);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(TestSupport::readBytes(path), saved);
    QVERIFY(!edit.document()->isModified());

    // What was saved reads back as the same text, and saves as the same bytes.
    RichTextBox reread;
    QVERIFY(reread.LoadFile(path).ok);
    QCOMPARE(shownText(reread), text);
    // The BOM added in the rows that switch to UTF-8 makes the reread detect the same format as
    // the save.
    QCOMPARE(reread.fileFormat(), edit.fileFormat());
    // Saving the now unmodified document again must reproduce the same bytes.
    QVERIFY(edit.SaveFile(path).ok);
    QCOMPARE(TestSupport::readBytes(path), saved);
}

void tst_DocumentFile::declaration_data()
{
    // Each row gives the start of a document and the label find must return, or an empty array
    // when there is none.
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<QByteArray>("label");

    QTest::newRow("none") << QByteArray("<html><head><title>x</title>") << QByteArray();
    QTest::newRow("charset") << QByteArray("<meta charset=\"koi8-r\">") << QByteArray("koi8-r");
    // The label is returned as written, with its case kept.
    QTest::newRow("unquoted, upper case") << QByteArray("<META CHARSET=Big5>") << QByteArray("Big5");
    // Quotes and the spaces around the value and around '=' are dropped.
    QTest::newRow("single quotes, spaces") << QByteArray("<meta  charset = ' euc-jp ' />") << QByteArray("euc-jp");
    QTest::newRow("http-equiv") << QByteArray(
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-2\">")
                                << QByteArray("iso-8859-2");
    // Attribute order does not matter for the http-equiv form.
    QTest::newRow("content first") << QByteArray("<meta content='text/html;charset=gbk' http-equiv='content-type'>")
                                   << QByteArray("gbk");
    // A charset inside content counts only when the tag has http-equiv.
    QTest::newRow("content without http-equiv")
        << QByteArray("<meta name=description content=\"charset=koi8-r\">") << QByteArray();
    // An empty charset is skipped; the first non-empty one wins over later ones.
    QTest::newRow("first one counts") << QByteArray("<meta charset=\"\"><meta charset=utf-8><meta charset=koi8-r>")
                                      << QByteArray("utf-8");
    // The tag name must be exactly meta.
    QTest::newRow("not a meta tag") << QByteArray("<metadata charset=koi8-r>") << QByteArray();
    // A '>' inside a quoted value does not end the tag.
    QTest::newRow("quoted >") << QByteArray("<meta name=\"a>b\" charset=koi8-r>") << QByteArray("koi8-r");
    QTest::newRow("inside a comment") << QByteArray("<!-- <meta charset=koi8-r> --><meta charset=big5>")
                                      << QByteArray("big5");
    // A comment that never closes hides everything after it.
    QTest::newRow("open comment") << QByteArray("<!-- <meta charset=koi8-r>") << QByteArray();
}

void tst_DocumentFile::declaration()
{
    QFETCH(QByteArray, head);
    QFETCH(QByteArray, label);
    QCOMPARE(CharsetDeclaration::find(head), label);
}

// kind picks what is placed at the path. An empty reason accepts any non-empty error; otherwise
// the error must match exactly.
void tst_DocumentFile::loadRefusesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // empty: any reason
    // qt_error_string gives the system's own wording for EISDIR, which the refusal must equal.
    QTest::newRow("folder") << "folder" << qt_error_string(EISDIR);
    QTest::newRow("FIFO") << "fifo" << QString();
    // /dev/zero would never end if read; /dev/null reads as empty. Both must still be refused.
    QTest::newRow("endless device") << "/dev/zero" << QString();
    QTest::newRow("empty device") << "/dev/null" << QString();
    QTest::newRow("missing") << "missing" << qt_error_string(ENOENT);
    // The refusal names the limit, which the system's own words do not.
    QTest::newRow("too large") << "large"
                               << QStringLiteral("File too large: the largest file that can be opened is 256 MB");
}

// A good file is loaded and edited first, so a refused load can be seen to leave the text, format
// and modified flag alone.
void tst_DocumentFile::loadRefusesWhatIsNoFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    const QString good = m_dir.filePath(QStringLiteral("good.html"));
    // CRLF gives the kept format a line ending that differs from LF, so comparing formats can
    // catch a load that overwrote it.
    QVERIFY(TestSupport::writeBytes(good, "kept\r\ntext"));
    RichTextBox edit;
    QVERIFY(edit.LoadFile(good).ok);
    typeAtEnd(edit, QStringLiteral("!"));
    const TextFormat format = edit.fileFormat();

    QString path = m_dir.filePath(kind);
    // Each kind sets up its own path; "missing" has no branch, so nothing exists at its path.
    if (kind == "folder") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == "fifo") {
        // mkfifo fails when the path already exists, so any leftover is removed first.
        QFile::remove(path);
        QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind.startsWith(QLatin1Char('/'))) {
        // Device rows use the absolute path as given and are skipped when the device is absent.
        if (!QFileInfo::exists(kind))
            QSKIP("this system has no such device");
        path = kind;
    } else if (kind == "large") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte over TextFile::MaximumSize is enough for the size refusal.
        QVERIFY(file.resize(TextFile::MaximumSize + 1)); // sparse: costs no disk
    }

    const FileResult result = edit.LoadFile(path);
    QVERIFY(!result.ok);
    QVERIFY(!result.error.isEmpty());
    if (!reason.isEmpty())
        QCOMPARE(result.error, reason);
    // The kept text shows the CRLF as '\n' and the typed '!' at the end.
    QCOMPARE(shownText(edit), QStringLiteral("kept\ntext!"));
    QCOMPARE(edit.fileFormat(), format);
    QVERIFY(edit.document()->isModified());
    // Only paths under m_dir are removed, never a device.
    if (path.startsWith(m_dir.path()))
        QFile::remove(path);
}

void tst_DocumentFile::failedSaveLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing folder") << "missing";
    QTest::newRow("path under a file") << "under-file";
    QTest::newRow("target is a folder") << "folder";
    QTest::newRow("target is a FIFO") << "fifo";
    QTest::newRow("read-only folder") << "read-only";
    QTest::newRow("file size limit") << "limit";
}

// Each row builds a target that a save cannot replace, or limits the writes. The save must fail
// and leave the folder's entries, and any old file, as they were.
void tst_DocumentFile::failedSaveLeavesTheOldFile()
{
    QFETCH(QString, kind);
    // Root can write into a folder without write permission, so this row would not fail.
    if (kind == "read-only" && geteuid() == 0)
        QSKIP("root writes into a read-only folder; the file size limit row covers a refused write");

    // A fresh folder per row, so the entry listing holds only what this row made.
    QTemporaryDir dir;
    const QByteArray old = "old\ncontent\n";
    QString target = dir.filePath(QStringLiteral("page.html"));
    // False for every kind in which no regular file stands at the target before the save.
    bool oldFileExpected = true;
    if (kind == "missing") {
        target = dir.filePath(QStringLiteral("no-such-folder/page.html"));
        oldFileExpected = false;
    } else if (kind == "under-file") {
        QVERIFY(TestSupport::writeBytes(dir.filePath(QStringLiteral("plain")), old));
        target = dir.filePath(QStringLiteral("plain/page.html"));
        oldFileExpected = false;
    } else if (kind == "folder") {
        QVERIFY(QDir().mkpath(target));
        oldFileExpected = false;
    } else if (kind == "fifo") {
        QCOMPARE(mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        oldFileExpected = false;
    } else {
        QVERIFY(TestSupport::writeBytes(target, old));
    }

    RichTextBox edit;
    // 200 copies of a 16-character line make 3200 characters, far over the 64-byte limit used in
    // the limit row.
    edit.setPlainText(QString(QStringLiteral("<p>new text</p>\n")).repeated(200));
    // Set explicitly, so a failed save can be seen to leave the flag set.
    edit.document()->setModified(true);
    // Hidden entries are listed too, so a leftover temporary file from the save would show up in
    // the comparison.
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);

    FileResult result;
    if (kind == "read-only") {
        // Owner read and search only, no write. Permissions are restored before any check, because
        // a failing QVERIFY returns early and QTemporaryDir must still be able to delete the
        // folder.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        result = edit.SaveFile(target);
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    } else if (kind == "limit") {
        // The limit lives only for this scope, so the checks' own reads after the save are not
        // limited.
        FileSizeLimit limit(64);
        QVERIFY(limit.ok());
        result = edit.SaveFile(target);
    } else {
        result = edit.SaveFile(target);
    }

    QVERIFY(!result.ok);
    QVERIFY(!result.error.isEmpty());
    QVERIFY(edit.document()->isModified());
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    if (oldFileExpected)
        QCOMPARE(TestSupport::readBytes(target), old);
    // A regular file stands at the target afterwards only when one stood there before.
    QVERIFY(QFileInfo(target).isFile() == oldFileExpected);
}

// Saves over the file it loaded, after making its mode owner read-write and group read. The save
// must keep CRLF for the typed line and leave that mode unchanged.
void tst_DocumentFile::saveOverTheLoadedFile()
{
    const QString path = m_dir.filePath(QStringLiteral("same.html"));
    QVERIFY(TestSupport::writeBytes(path, "<p>one</p>\r\n"));
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    RichTextBox edit;
    QVERIFY(edit.LoadFile(path).ok);
    typeAtEnd(edit, QStringLiteral("<p>two</p>\n"));
    QVERIFY(edit.SaveFile(path).ok);
    QCOMPARE(TestSupport::readBytes(path), QByteArray("<p>one</p>\r\n<p>two</p>\r\n"));
    // Only the nine user, group and other bits are compared; QFile::permissions also sets separate
    // Owner flags that this mask leaves out.
    const QFileDevice::Permissions ownerGroupOther = QFileDevice::ReadUser | QFileDevice::WriteUser
        | QFileDevice::ExeUser | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(path) & ownerGroupOther,
             QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup);
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_DocumentFile)
#include "tst_documentfile.moc"
