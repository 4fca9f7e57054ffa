/*
 * Tests how a document window lays out its rich text editor in twips and how the editor wraps its
 * lines. Data rows give client sizes that are applied one after another to a frmDocument. The
 * tests then compare the editor's geometry, right margin, wrap width and count of full layouts
 * with numbers in twips converted through Twips. FirstShowRecorder, installed as an
 * application-wide event filter, records each document at its Show event, so a test can check it
 * was already named and laid out then. Other tests start the whole program through Module1::Main
 * and check the document's size and drawn text across maximize and restore.
 */
#include "TestSupport.h"
#include "documents/frmDocument.h"
#include "platform/editor/EditorPanels.h"
#include "platform/editor/RichTextBox.h"
#include "platform/forms/AppInfo.h"
#include "platform/forms/Twips.h"
#include "shell/Module1.h"
#include "shell/frmMain.h"

#include <QAbstractTextDocumentLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QSettings>
#include <QTextBlock>
#include <QTextLayout>
#include <QtTest>

namespace {

// What a document window looked like at the moment it was first shown.
class FirstShowRecorder : public QObject
{
public:
    // One record per Show event of a frmDocument, in the order the events arrived.
    struct Sight
    {
        QString caption;
        QString frameTitle;
        QRect editor;   // pixels
        QRect expected; // pixels, from the window's size then
    };
    QList<Sight> sights;

protected:
    // Only records: returning false lets every event, Show included, go on to the document.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *document = qobject_cast<frmDocument *>(watched);
        if (document && event->type() == QEvent::Show) {
            // The size is read back in twips and rounded. expected assumes the editor sits 100
            // twips in from each side, so a 4680 by 3195 client gives 100, 100, 4480, 2995.
            const int width = qRound(Twips::fromPixelsX(document->width()));
            const int height = qRound(Twips::fromPixelsY(document->height()));
            // A document without a parent records an empty frame title.
            sights.append({document->Caption(),
                           document->parentWidget() ? document->parentWidget()->windowTitle() : QString(),
                           document->rtfText->geometry(), Twips::toPixels(100, 100, width - 200, height - 200)});
        }
        return false;
    }
};

// The first line's width is the width the text wraps at.
int wrapWidth(RichTextBox *edit)
{
    // Only the first line of the first block is measured, so the text must be long enough to wrap
    // there; the tests check for more than one line.
    const QTextBlock block = edit->document()->firstBlock();
    return qRound(block.layout()->lineAt(0).width());
}

} // namespace

class tst_Document : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void layout_data();
    void layout();
    void linesWrapAtTheRightMargin_data();
    void linesWrapAtTheRightMargin();
    void resizingWrapsOnce_data();
    void resizingWrapsOnce();
    void laidOutAndNamedBeforeFirstShown();
    void openedAtDesignSize();
    void textStaysInViewAfterMaximizeAndRestore_data();
    void textStaysInViewAfterMaximizeAndRestore();
};

void tst_Document::init()
{
    // Clears saved settings so nothing stored by an earlier test carries into Module1::Main.
    QSettings(AppInfo::Title(), AppInfo::Title()).clear();
}

void tst_Document::cleanup()
{
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void tst_Document::layout_data()
{
    // Client sizes in twips, one resize after the other from the design size.
    QTest::addColumn<QList<QSize>>("clientSizes");
    QTest::addColumn<QSize>("editorSize");
    QTest::addColumn<int>("rightMargin");

    // The design client of 4680 by 3195 twips gives an editor 200 smaller each way, and a right
    // margin 400 less than the editor's width: 4480 - 400 = 4080. The same holds for the larger,
    // odd-width and narrowest rows, the last of which gives 400 - 400 = 0.
    QTest::newRow("design size") << QList<QSize>{} << QSize(4480, 2995) << 4080;
    QTest::newRow("larger") << QList<QSize>{{9000, 6000}} << QSize(8800, 5800) << 8400;
    QTest::newRow("odd width") << QList<QSize>{{4695, 3000}} << QSize(4495, 2800) << 4095;
    QTest::newRow("narrowest with a margin") << QList<QSize>{{600, 3195}} << QSize(400, 2995) << 0;
    // Below a 400-twip editor the margin keeps its last value: 900, from the 1500-wide client
    // (1300 - 400).
    QTest::newRow("narrower than the margin keeps it")
        << QList<QSize>{{1500, 3195}, {585, 3195}} << QSize(385, 2995) << 900;
    // A 210 by 210 client still moves the editor, to 10 by 10 twips.
    QTest::newRow("barely any room") << QList<QSize>{{1500, 3195}, {210, 210}} << QSize(10, 10) << 900;
    // A client 195 wide or 150 high leaves no room after the insets, and the editor then keeps the
    // 1300 by 2995 it had.
    QTest::newRow("too narrow keeps the place") << QList<QSize>{{1500, 3195}, {195, 3195}} << QSize(1300, 2995) << 900;
    QTest::newRow("too low keeps the place") << QList<QSize>{{1500, 3195}, {4680, 150}} << QSize(1300, 2995) << 900;
    // Once there is room again, the editor and margin follow the new size.
    QTest::newRow("enlarged again") << QList<QSize>{{1500, 3195}, {150, 150}, {4680, 3195}} << QSize(4480, 2995)
                                    << 4080;
}

void tst_Document::layout()
{
    QFETCH(QList<QSize>, clientSizes);
    QFETCH(QSize, editorSize);
    QFETCH(int, rightMargin);

    QWidget host;
    // The document is put in a plain host 10000 twips square, larger than every client in the
    // rows.
    host.resize(Twips::sizeToPixels(10000, 10000));
    auto *document = new frmDocument(&host);
    host.show();
    for (const QSize &client : clientSizes) {
        document->resize(Twips::sizeToPixels(client.width(), client.height()));
        // Confirms each resize landed on the intended twips, so a wrong editor size cannot come
        // from rounding in the conversion.
        QCOMPARE(qRound(Twips::fromPixelsX(document->width())), client.width());
    }

    RichTextBox *edit = document->rtfText;
    QCOMPARE(edit->Width(), editorSize.width());
    // Compared in pixels from the same twips, which catches a moved editor as well as a resized
    // one.
    QCOMPARE(edit->geometry(), Twips::toPixels(100, 100, editorSize.width(), editorSize.height()));
    QCOMPARE(edit->RightMargin(), rightMargin);
}

void tst_Document::linesWrapAtTheRightMargin_data()
{
    QTest::addColumn<int>("margin");
    QTest::addColumn<int>("wrapsAt"); // pixels; -1: at the control's edge

    // A margin inside the control wraps at its own pixel width. Both 0 and a margin wider than the
    // control wrap at the edge.
    QTest::newRow("ordinary") << 4080 << Twips::toPixelsX(4080);
    QTest::newRow("narrow") << 1500 << Twips::toPixelsX(1500);
    QTest::newRow("none") << 0 << -1;
    QTest::newRow("wider than the control") << 20000 << -1;
}

void tst_Document::linesWrapAtTheRightMargin()
{
    QFETCH(int, margin);
    QFETCH(int, wrapsAt);

    QWidget host;
    host.resize(Twips::sizeToPixels(10000, 10000));
    auto *edit = new RichTextBox(&host);
    // The editor rectangle used at design size, 4480 twips wide.
    edit->Move(100, 100, 4480, 2995);
    QVERIFY(edit->setRightMargin(margin));
    // Without a line break this is a single paragraph, long enough to wrap at either width.
    edit->setPlainText(QString(QStringLiteral("<p>wrapping words</p> ")).repeated(60));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    // Lets the layout started by show finish before anything is measured.
    QCoreApplication::processEvents();

    // The widest a line can be: the contents, less the scroll bar, the panels' left margin and the
    // document margin on both sides.
    const int edge = edit->contentsRect().width() - edit->verticalScrollBar()->width()
        - edit->panels()->margins().left() - 2 * qRound(edit->document()->documentMargin());
    // The line numbers take room at the text's left: a margin that reaches
    // past the scroll bar then wraps at the edge.
    QCOMPARE(wrapWidth(edit), wrapsAt < 0 ? edge : qMin(wrapsAt, edge));
    QVERIFY(edit->document()->firstBlock().layout()->lineCount() > 1);

    // A negative margin is refused and leaves the earlier one in place.
    QVERIFY(!edit->setRightMargin(-1));
    QCOMPARE(edit->RightMargin(), margin);
}

void tst_Document::resizingWrapsOnce_data()
{
    // Client sizes in twips, from the design size; the last one is watched.
    QTest::addColumn<QList<QSize>>("clientSizes");
    QTest::addColumn<int>("layouts");

    QTest::newRow("wider") << QList<QSize>{{9000, 3195}} << 1;
    QTest::newRow("narrower") << QList<QSize>{{3000, 3195}} << 1;
    // A change of height alone leaves the width, so no full layout is expected.
    QTest::newRow("lower") << QList<QSize>{{4680, 2000}} << 0;
    QTest::newRow("wider and lower") << QList<QSize>{{6000, 2000}} << 1;
    // The margin is kept here, yet the narrower control still changes the wrap width once.
    QTest::newRow("narrower than the margin") << QList<QSize>{{1500, 3195}, {585, 3195}} << 1;
    QTest::newRow("wider than the margin again") << QList<QSize>{{1500, 3195}, {585, 3195}, {4680, 3195}} << 1;
}

// A change of width lays out every block of the document again, so the steps
// of a resize (the control's size, then its margin) must not each cost one.
void tst_Document::resizingWrapsOnce()
{
    QFETCH(QList<QSize>, clientSizes);
    QFETCH(int, layouts);

    QWidget host;
    host.resize(Twips::sizeToPixels(10000, 10000));
    auto *document = new frmDocument(&host);
    RichTextBox *edit = document->rtfText;
    edit->setPlainText(QString(QStringLiteral("<p>wrapping words</p> ")).repeated(60));
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    // Laying the whole text out again asks every view to repaint all of it.
    int laidOut = 0;
    connect(edit->document()->documentLayout(), &QAbstractTextDocumentLayout::update, this,
            [&laidOut](const QRectF &rect) {
                // Only updates with exactly this rectangle are counted as full layouts; smaller
                // update rectangles are ignored.
                if (rect == QRectF(0, 0, 1e9, 1e9))
                    ++laidOut;
            });
    for (const QSize &client : clientSizes) {
        // Reset before each resize, so only the last resize in the row is counted.
        laidOut = 0;
        document->resize(Twips::sizeToPixels(client.width(), client.height()));
    }
    QCOMPARE(laidOut, layouts);

    const int edge = edit->contentsRect().width() - edit->verticalScrollBar()->width()
        - edit->panels()->margins().left() - 2 * qRound(edit->document()->documentMargin());
    const int margin = Twips::toPixelsX(edit->RightMargin());
    // The wrap must end at the margin when it lies inside the edge, and at the edge otherwise.
    QCOMPARE(wrapWidth(edit), margin > 0 && margin < edge ? margin : edge);
    QVERIFY(edit->document()->firstBlock().layout()->lineCount() > 1);
}

void tst_Document::laidOutAndNamedBeforeFirstShown()
{
    // The document Main opens and the one NewDocumentWindow adds must both carry their numbered
    // caption, frame title and editor geometry at their first Show.
    FirstShowRecorder recorder;
    qApp->installEventFilter(&recorder);
    Module1::Main();
    Module1::MainWindow->showNormal();
    Module1::MainWindow->NewDocumentWindow();
    // Removed so that events after this point are not recorded.
    qApp->removeEventFilter(&recorder);

    QCOMPARE(recorder.sights.size(), 2);
    for (int i = 0; i < recorder.sights.size(); ++i) {
        const FirstShowRecorder::Sight &sight = recorder.sights.at(i);
        const QString caption = QStringLiteral("Document %1").arg(i + 1);
        QCOMPARE(sight.caption, caption);
        QCOMPARE(sight.frameTitle, caption);
        QCOMPARE(sight.editor, sight.expected);
    }
}

void tst_Document::openedAtDesignSize()
{
    Module1::Main();
    Module1::MainWindow->showNormal();
    QWidget *document = Module1::MainWindow->activeChild();
    // The first document must have the 4680 by 3195 twips design size once the main window is
    // shown normally.
    QCOMPARE(document->size(), Twips::sizeToPixels(4680, 3195));
}

void tst_Document::textStaysInViewAfterMaximizeAndRestore_data()
{
    QTest::addColumn<int>("lines");
    QTest::newRow("a few lines") << 5;
    QTest::newRow("more lines than the view holds") << 2000;
}

// The view is drawn from the text each time: a dark pixel in the top left of
// the view is a character of the first line.
void tst_Document::textStaysInViewAfterMaximizeAndRestore()
{
    QFETCH(int, lines);
    // The main window opens maximized, as at start-up.
    Module1::Main();
    frmMain *main = Module1::MainWindow;
    QVERIFY(main->isMaximized());
    QMdiSubWindow *window = main->mdiArea()->currentSubWindow();
    auto *document = qobject_cast<frmDocument *>(window->widget());
    RichTextBox *edit = document->rtfText;
    QStringList text;
    for (int i = 0; i < lines; ++i)
        text.append(QStringLiteral("<p>line %1 of the document</p>").arg(i));
    edit->setPlainText(text.join(QLatin1Char('\n')));
    QVERIFY(QTest::qWaitForWindowExposed(main));

    // Scans at most 200 by 40 pixels, fewer if the viewport is smaller, and stops at the first
    // pixel whose gray value is below 100.
    const auto drawnText = [edit] {
        const QImage view = edit->viewport()->grab().toImage();
        for (int y = 0; y < qMin(view.height(), 40); ++y) {
            for (int x = 0; x < qMin(view.width(), 200); ++x) {
                if (qGray(view.pixel(x, y)) < 100)
                    return true;
            }
        }
        return false;
    };
    // Kept so the restored view can be compared with the view before maximizing.
    const QSize viewBefore = edit->viewport()->size();
    QVERIFY(drawnText());

    window->showMaximized();
    QTRY_VERIFY(window->isMaximized());
    QVERIFY(drawnText());
    window->showNormal();
    QTRY_VERIFY(!window->isMaximized());
    // Processes pending events so the restored layout and scroll bars settle before they are read.
    QCoreApplication::processEvents();

    QCOMPARE(document->size(), Twips::sizeToPixels(4680, 3195));
    QCOMPARE(edit->viewport()->size(), viewBefore);
    // A horizontal scroll bar would mean the lines no longer fit the restored width.
    QVERIFY(!edit->horizontalScrollBar()->isVisible());
    QVERIFY(drawnText());
}

QTEST_MAIN(tst_Document)
#include "tst_document.moc"
