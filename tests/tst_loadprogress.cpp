#include "ScriptedHosts.h"
#include "TestSupport.h"
#include "documents/FileCommands.h"
#include "documents/frmDocument.h"
#include "platform/editor/RichTextBox.h"
#include "shell/frmMain.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Large enough to come in a step at a time, or with more, to be read on a
// thread of its own.
QByteArray largePage(int megabytes = 3)
{
    QByteArray page;
    for (int i = 0; page.size() < megabytes * 1024 * 1024; ++i)
        page += "<p id=\"p" + QByteArray::number(i) + "\">line " + QByteArray::number(i) + "</p>\n";
    return page;
}

class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// What the document window showed at one report of the load.
struct Seen
{
    bool barVisible = false;
    QString name;
    QString caption;
    int value = -1;
    int numbersWidth = -1;
};

// Whether the screen shows anything but the widget's background in the
// part of it given.
bool showsAnything(QWidget *widget, const QRect &part)
{
    const QPoint at = widget->mapTo(widget->window(), part.topLeft());
    const QImage shown = widget->screen()
                             ->grabWindow(widget->window()->winId(), at.x(), at.y(), part.width(), part.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const int background = qGray(widget->palette().color(QPalette::Window).rgb());
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (std::abs(qGray(shown.pixel(x, y)) - background) > 60)
                return true;
        }
    }
    return false;
}

} // namespace

class tst_LoadProgress : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void largeFileShowsProgress();
    void numbersShowOnceTheFileIsIn();
    void smallFileLoadsAtOnce();
    void windowClosedDuringLoad();
    void windowAnswersWhileTheFileIsRead();
    void windowClosedWhileTheFileIsRead();

private:
    QTemporaryDir m_dir;
};

void tst_LoadProgress::cleanup()
{
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

// The bar shows while the file comes in, names it, and goes once it is in;
// only then does the window take the file's name as its caption. The line
// numbers have the width of the last one from the start: a margin that grew
// once the text was in would lay out all of it again.
void tst_LoadProgress::largeFileShowsProgress()
{
    const QString path = m_dir.filePath(QStringLiteral("large.html"));
    const QByteArray page = largePage();
    QVERIFY(TestSupport::writeBytes(path, page));
    ScriptedDialogs dialogs;
    dialogs.answers = QStringList{path};
    ScriptedMessages messages;
    auto *main = new frmMain;
    main->show();
    frmDocument *document = main->NewDocumentWindow();
    const QString caption = document->Caption();

    QList<Seen> seen;
    PaintCounter counter;
    // Queued, so that each report is looked at while the window paints, once
    // the bar has taken it.
    connect(
        document->rtfText, &RichTextBox::loadProgress, this,
        [&] {
            auto *frame = document->findChild<QWidget *>(QStringLiteral("loadProgress"));
            auto *bar = document->findChild<QProgressBar *>(QStringLiteral("loadProgressBar"));
            auto *name = document->findChild<QLabel *>(QStringLiteral("loadProgressName"));
            if (frame && seen.isEmpty())
                frame->installEventFilter(&counter);
            auto *numbers = document->findChild<QWidget *>(QStringLiteral("picLineNumbers"));
            seen.append({frame && frame->isVisible(), name ? name->text() : QString(), document->Caption(),
                         bar ? bar->value() : -1, numbers ? numbers->width() : -1});
        },
        Qt::QueuedConnection);

    FileCommands::Open(*main);

    QVERIFY(seen.size() >= 2);
    // The margin looks at the line count once the events of the load are done.
    QTest::qWait(50);
    const int numbersWidth = document->findChild<QWidget *>(QStringLiteral("picLineNumbers"))->width();
    QVERIFY(numbersWidth > 0);
    for (const Seen &report : std::as_const(seen)) {
        QVERIFY(report.barVisible);
        QVERIFY2(report.name.contains(QStringLiteral("large.html")), qPrintable(report.name));
        QCOMPARE(report.caption, caption);
        QCOMPARE(report.numbersWidth, numbersWidth);
    }
    QCOMPARE(seen.first().value, 0);
    QCOMPARE(seen.last().value, 1000);
    QVERIFY(counter.paints > 0);

    QVERIFY(!document->findChild<QWidget *>(QStringLiteral("loadProgress")));
    QCOMPARE(document->Caption(), path);
    QCOMPARE(document->rtfText->toPlainText(), QString::fromUtf8(page));
    QVERIFY(!document->rtfText->document()->isModified());
    QVERIFY(!document->rtfText->document()->isUndoAvailable());
    QCOMPARE(messages.shown.size(), 0);
}

// The line numbers are painted without numbers while the file comes in; a
// part of them uncovered once it is in, as where the load's bar was, must
// not leave the rest so.
void tst_LoadProgress::numbersShowOnceTheFileIsIn()
{
    const QString path = m_dir.filePath(QStringLiteral("large.html"));
    QVERIFY(TestSupport::writeBytes(path, largePage()));
    RichTextBox box;
    box.resize(400, 300);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    auto *numbers = box.findChild<QWidget *>(QStringLiteral("picLineNumbers"));
    QVERIFY(numbers);
    connect(&box, &RichTextBox::loadProgress, numbers, qOverload<>(&QWidget::repaint));
    QVERIFY(box.LoadFile(path).ok);
    const QRect top(0, 0, numbers->width(), 20);
    QVERIFY(!showsAnything(numbers, top));
    numbers->repaint(QRect(0, numbers->height() - 20, numbers->width(), 20));
    QTRY_VERIFY(showsAnything(numbers, top));
}

void tst_LoadProgress::smallFileLoadsAtOnce()
{
    const QString path = m_dir.filePath(QStringLiteral("small.html"));
    QVERIFY(TestSupport::writeBytes(path, "<p>small</p>\n"));
    ScriptedDialogs dialogs;
    dialogs.answers = QStringList{path};
    auto *main = new frmMain;
    main->show();
    frmDocument *document = main->NewDocumentWindow();
    QSignalSpy reports(document->rtfText, &RichTextBox::loadProgress);

    FileCommands::Open(*main);

    QCOMPARE(reports.size(), 0);
    QVERIFY(!document->findChild<QWidget *>(QStringLiteral("loadProgress")));
    QCOMPARE(document->Caption(), path);
    QCOMPARE(document->rtfText->toPlainText(), QStringLiteral("<p>small</p>\n"));
}

// Closing the window halfway through ends the command without a word, and
// nothing is left of the window or its bar.
void tst_LoadProgress::windowClosedDuringLoad()
{
    const QString path = m_dir.filePath(QStringLiteral("closed.html"));
    QVERIFY(TestSupport::writeBytes(path, largePage()));
    ScriptedDialogs dialogs;
    dialogs.answers = QStringList{path};
    ScriptedMessages messages;
    auto *main = new frmMain;
    main->show();
    frmDocument *document = main->NewDocumentWindow();
    QPointer<frmDocument> guard(document);
    connect(
        document->rtfText, &RichTextBox::loadProgress, this,
        [&] {
            if (guard)
                delete guard->parentWidget();
        },
        Qt::QueuedConnection);

    FileCommands::Open(*main);

    QVERIFY(!guard);
    QCOMPARE(main->mdiArea()->subWindowList().size(), 0);
    QCOMPARE(messages.shown.size(), 0);
}

// The window goes on with its events while a large file is read, before any
// of the file goes in: the old text is still there, and the control says that
// it is loading.
void tst_LoadProgress::windowAnswersWhileTheFileIsRead()
{
    const QString path = m_dir.filePath(QStringLiteral("read.html"));
    const QByteArray page = largePage(6);
    QVERIFY(TestSupport::writeBytes(path, page));
    ScriptedDialogs dialogs;
    dialogs.answers = QStringList{path};
    ScriptedMessages messages;
    auto *main = new frmMain;
    main->show();
    frmDocument *document = main->NewDocumentWindow();
    document->rtfText->setPlainText(QStringLiteral("<p>old</p>"));
    QString seenText;
    bool seenLoading = false;
    QTimer::singleShot(0, this, [&] {
        seenText = document->rtfText->toPlainText();
        seenLoading = document->rtfText->isLoading();
    });

    FileCommands::Open(*main);

    QCOMPARE(seenText, QStringLiteral("<p>old</p>"));
    QVERIFY(seenLoading);
    QCOMPARE(document->Caption(), path);
    QCOMPARE(document->rtfText->toPlainText(), QString::fromUtf8(page));
    QVERIFY(!document->rtfText->document()->isModified());
    QCOMPARE(messages.shown.size(), 0);
}

// Closed then, the command ends as quietly as when the text is going in.
void tst_LoadProgress::windowClosedWhileTheFileIsRead()
{
    const QString path = m_dir.filePath(QStringLiteral("closed.html"));
    QVERIFY(TestSupport::writeBytes(path, largePage(6)));
    ScriptedDialogs dialogs;
    dialogs.answers = QStringList{path};
    ScriptedMessages messages;
    auto *main = new frmMain;
    main->show();
    frmDocument *document = main->NewDocumentWindow();
    QPointer<frmDocument> guard(document);
    // The first chance the window gets comes while the file is read.
    QTimer::singleShot(0, this, [&] {
        if (guard)
            delete guard->parentWidget();
    });

    FileCommands::Open(*main);

    QVERIFY(!guard);
    QCOMPARE(main->mdiArea()->subWindowList().size(), 0);
    QCOMPARE(messages.shown.size(), 0);
}

QTEST_MAIN(tst_LoadProgress)
#include "tst_loadprogress.moc"
