/*
 * Qt Test cases for the list of child windows that the Window menu appends below its five
 * commands: New Window, Cascade, Tile Horizontal, Tile Vertical and Arrange Icons. listed() and
 * entry() emit aboutToShow, as the menu bar does before opening the menu, so that the list is
 * rebuilt before it is read. The checked entry marks the active window. Each test starts from the
 * main window made by Module1::Main, which already holds "Document 1". Windows are closed by
 * flushing deferred deletes before the list is read again.
 */
#include "TestSupport.h"
#include "documents/frmDocument.h"
#include "platform/forms/AppInfo.h"
#include "shell/Module1.h"
#include "shell/frmMain.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QSettings>
#include <QtTest>

class tst_WindowList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsEveryChildWindowAfterTheCommands();
    void followsOpeningAndClosing();
    void marksTheActiveWindow();
    void choosingAWindowActivatesIt();
    void choosingAMinimizedWindowRestoresIt();
    void captionIsShownAsItIs();

private:
    // Opens the Window drop-down as the menu bar would, and returns the entries
    // below its five commands as "caption" or "caption *" for the checked one.
    QStringList listed();
    // Rebuilds the list and returns the entry whose text matches exactly, skipping the five
    // commands. It returns null when no entry matches.
    QAction *entry(const QString &caption);
    QMdiSubWindow *addPage(const QString &caption);
    QString activeCaption() const;

    frmMain *m_main = nullptr;
    QMenu *m_menu = nullptr;
};

void tst_WindowList::init()
{
    QSettings(AppInfo::Title(), AppInfo::Title()).clear();
    Module1::Main();
    m_main = Module1::MainWindow;
    QVERIFY(m_main);
    m_menu = m_main->findChild<QMenu *>(QStringLiteral("mnuWindow"));
    QVERIFY(m_menu);
}

void tst_WindowList::cleanup()
{
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

QStringList tst_WindowList::listed()
{
    emit m_menu->aboutToShow();
    const QList<QAction *> entries = m_menu->actions();
    const QStringList commands = {"mnuWindowNewWindow", "mnuWindowCascade", "mnuWindowTileHorizontal",
                                  "mnuWindowTileVertical", "mnuWindowArrangeIcons"};
    for (int i = 0; i < commands.size(); ++i) {
        // value returns null past the end, so a menu shorter than the five commands also reports
        // "commands out of place".
        if (entries.value(i) == nullptr || entries.at(i)->objectName() != commands.at(i))
            return {QStringLiteral("commands out of place")};
    }
    QStringList captions;
    for (int i = int(commands.size()); i < entries.size(); ++i) {
        const QAction *item = entries.at(i);
        captions << (item->isChecked() ? item->text() + QStringLiteral(" *") : item->text());
    }
    return captions;
}

QAction *tst_WindowList::entry(const QString &caption)
{
    emit m_menu->aboutToShow();
    const QList<QAction *> entries = m_menu->actions();
    for (int i = 5; i < entries.size(); ++i) {
        if (entries.at(i)->text() == caption)
            return entries.at(i);
    }
    return nullptr;
}

// A child window that is no document, as a browser window is.
QMdiSubWindow *tst_WindowList::addPage(const QString &caption)
{
    auto *page = new QWidget;
    page->setWindowTitle(caption);
    QMdiSubWindow *window = m_main->mdiArea()->addSubWindow(page);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // Made active, so the listing should mark this page as the checked entry.
    m_main->mdiArea()->setActiveSubWindow(window);
    return window;
}

QString tst_WindowList::activeCaption() const
{
    QWidget *child = m_main->activeChild();
    // Returns an empty string when no child window is active.
    return child ? child->windowTitle() : QString();
}

void tst_WindowList::listsEveryChildWindowAfterTheCommands()
{
    QCOMPARE(listed(), QStringList({"Document 1 *"}));
    addPage(QStringLiteral("Example Domain"));
    m_main->NewDocumentWindow();
    // Entries follow the order in which the windows were opened. The newest window is the active
    // one.
    QCOMPARE(listed(), QStringList({"Document 1", "Example Domain", "Document 2 *"}));
    // Opening the menu again lists each window once.
    QCOMPARE(listed(), QStringList({"Document 1", "Example Domain", "Document 2 *"}));
}

void tst_WindowList::followsOpeningAndClosing()
{
    m_main->NewDocumentWindow();
    m_main->NewDocumentWindow();
    QCOMPARE(listed().size(), 3);

    const QList<QMdiSubWindow *> windows = m_main->mdiArea()->subWindowList();
    windows.at(1)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QStringList afterClose = listed();
    QCOMPARE(afterClose.size(), 2);
    QVERIFY(afterClose.at(0).startsWith(QLatin1String("Document 1")));
    // Closing "Document 2" does not renumber the others, so "Document 3" keeps its number.
    QVERIFY(afterClose.at(1).startsWith(QLatin1String("Document 3")));

    m_main->NewDocumentWindow();
    // A new document takes the next number, 4, and does not reuse the freed 2.
    QCOMPARE(listed(), QStringList({"Document 1", "Document 3", "Document 4 *"}));

    m_main->mdiArea()->closeAllSubWindows();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With every window closed, only the five commands remain.
    QCOMPARE(listed(), QStringList());
}

void tst_WindowList::marksTheActiveWindow()
{
    m_main->NewDocumentWindow();
    addPage(QStringLiteral("Page"));
    const QList<QMdiSubWindow *> windows = m_main->mdiArea()->subWindowList();

    m_main->mdiArea()->setActiveSubWindow(windows.at(0));
    QCOMPARE(listed(), QStringList({"Document 1 *", "Document 2", "Page"}));
    m_main->mdiArea()->setActiveSubWindow(windows.at(2));
    QCOMPARE(listed(), QStringList({"Document 1", "Document 2", "Page *"}));

    windows.at(2)->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QStringList rest = listed();
    QCOMPARE(rest.size(), 2);
    // Whichever window became active after "Page" closed must be the one and only checked entry.
    QCOMPARE(rest.filter(QStringLiteral(" *")), QStringList({activeCaption() + QStringLiteral(" *")}));
}

void tst_WindowList::choosingAWindowActivatesIt()
{
    m_main->NewDocumentWindow();
    addPage(QStringLiteral("Page"));
    QCOMPARE(activeCaption(), QStringLiteral("Page"));

    QAction *first = entry(QStringLiteral("Document 1"));
    QVERIFY(first);
    first->trigger();
    QCOMPARE(activeCaption(), QStringLiteral("Document 1"));
    QCOMPARE(listed(), QStringList({"Document 1 *", "Document 2", "Page"}));

    // Triggering an entry must only activate its window, never open another, so the count stays at
    // 3.
    entry(QStringLiteral("Page"))->trigger();
    QCOMPARE(activeCaption(), QStringLiteral("Page"));
    QCOMPARE(m_main->mdiArea()->subWindowList().size(), 3);
}

void tst_WindowList::choosingAMinimizedWindowRestoresIt()
{
    QMdiSubWindow *first = m_main->mdiArea()->subWindowList().first();
    m_main->NewDocumentWindow();
    first->showMinimized();
    QVERIFY(first->isMinimized());

    // Choosing a minimized window both restores it and makes it the current one.
    entry(QStringLiteral("Document 1"))->trigger();
    QVERIFY(!first->isMinimized());
    QCOMPARE(m_main->mdiArea()->currentSubWindow(), first);
}

// A caption is a file's path and may hold an ampersand, which must show as
// one and not become an access key.
void tst_WindowList::captionIsShownAsItIs()
{
    auto *document = qobject_cast<frmDocument *>(m_main->activeChild());
    QVERIFY(document);
    document->setCaption(QStringLiteral("/home/ann/R&D/index.html"));
    // The ampersand is doubled in the action text so that the menu shows it as one character.
    QCOMPARE(listed(), QStringList({"/home/ann/R&&D/index.html *"}));
}

QTEST_MAIN(tst_WindowList)
#include "tst_windowlist.moc"
