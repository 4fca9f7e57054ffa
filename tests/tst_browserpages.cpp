/*
 * Opens frmBrowser windows in an MDI area made fresh by init, loading pages from a local web
 * server and a temporary folder that initTestCase sets up once. The pages report what happened by
 * setting their title, which tests read through LocationName or the window caption after waitIdle
 * finds the caption timer stopped and the browser idle. The tests check that titles are cut to
 * WebBrowser::MaxNameLength, that script dialogs and endless scripts leave the application
 * responsive, and that local and remote pages cannot reach each other's resources. They also check
 * that new windows come only from clicks and at most MaxPageWindows of them, and that downloads go
 * where ScriptedAsker answers.
 */
#include "BrowserTestPages.h"
#include "TestSupport.h"
#include "browser/Downloads.h"
#include "browser/WebBrowser.h"
#include "browser/frmBrowser.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QtTest>

namespace {

// Answers the download question instead of a person, while it lives.
class ScriptedAsker : public DownloadAsker
{
public:
    // Registered with DownloadAsker by the constructor and removed by the destructor, so it must
    // outlive any download it answers.
    ScriptedAsker() { DownloadAsker::install(this); }
    ~ScriptedAsker() override { DownloadAsker::install(nullptr); }

    // Records each suggested path and returns answer; an empty answer is what the declining row
    // uses.
    QString askSavePath(QWidget *, const QString &suggestedPath) override
    {
        suggested.append(suggestedPath);
        return answer;
    }

    QString answer;
    QStringList suggested;
};

} // namespace

// Pages that misbehave, on purpose or not: the window stays usable, the
// person's files stay theirs, and no page makes windows or files by itself.
class tst_BrowserPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void longTitles_data();
    void longTitles();
    void dialogsDoNotHoldTheEditor();
    void endlessScriptCanBeLeft();
    void fileAccess_data();
    void fileAccess();
    void localPageCannotReachNetwork();
    void pageCannotOpenWindowsByItself();
    void clickOpensBrowserWindow();
    void pageWindowsAreBounded();
    void downloads_data();
    void downloads();

private:
    frmBrowser *openWindow(const QString &startingAddress);
    QString expand(QString text) const;
    static bool waitIdle(frmBrowser *window);
    static void clickPage(frmBrowser *window);

    LocalWebServer m_server;
    QTemporaryDir m_files;
    QPointer<QMdiArea> m_area;
    QString m_longTitle;
    QString m_astralTitle;
};

void tst_BrowserPages::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext=false"));
    QVERIFY(m_server.isListening());
    QVERIFY(m_files.isValid());
    addTestPages(m_server);

    // 100000 characters, far past the limit, so the title must come back cut to exactly
    // MaxNameLength.
    m_longTitle = QString(100000, QLatin1Char('x'));
    m_server.addPage(QStringLiteral("/long"), m_longTitle);
    // A pair of UTF-16 units per character, the cut falling inside one.
    m_astralTitle = QStringLiteral("a") + QString::fromUtf8("\xF0\x9F\x98\x80").repeated(200);
    m_server.addPage(QStringLiteral("/astral"), m_astralTitle);

    // Fifty alerts, then a confirm and a prompt whose answers go into the title. The caption
    // "confirm false, prompt null" is what the page sees when both are dismissed with no one
    // present.
    m_server.addPage(QStringLiteral("/dialogs"), QStringLiteral("Dialogs"),
                     "<script>for (let i = 0; i < 50; ++i) alert(i);"
                     "document.title = 'confirm ' + confirm('?') + ', prompt ' + prompt('?', 'x');</script>");
    m_server.addPage(QStringLiteral("/spin"), QStringLiteral("Spin"), "<script>for (;;) {}</script>");

    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(m_files.filePath(QStringLiteral("red.png"))));
    // An image tag whose onload or onerror titles the page "shown" or "blocked". Each use replaces
    // %1 on a copy, since probe itself is const.
    const QByteArray probe = "<img src=\"%1\" onload=\"document.title='shown'\" onerror=\"document.title='blocked'\">";
    QFile local(m_files.filePath(QStringLiteral("local.html")));
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.write("<html><head><title>Local</title></head><body>" + QByteArray(probe).replace("%1", "red.png")
                + "</body></html>");
    local.close();
    QFile reaching(m_files.filePath(QStringLiteral("reaching.html")));
    QVERIFY(reaching.open(QIODevice::WriteOnly));
    // The request asks the server for /from-local, then titles the page "read" or "blocked" by its
    // outcome.
    reaching.write("<html><head><title>Reaching</title></head><body><script>"
                   "var r = new XMLHttpRequest(); r.onload = () => document.title = 'read';"
                   "r.onerror = () => document.title = 'blocked'; r.open('GET', '"
                   + m_server.url(QStringLiteral("/from-local")).toString().toUtf8()
                   + "'); r.send();"
                     "</script></body></html>");
    reaching.close();
    m_server.addPage(
        QStringLiteral("/remote-probe"), QStringLiteral("Probe"),
        QByteArray(probe).replace("%1", QUrl::fromLocalFile(m_files.filePath(QStringLiteral("red.png"))).toEncoded()));

    // window.open runs as the page loads, with no click; the title records whether a window came
    // back.
    m_server.addPage(QStringLiteral("/opener"), QStringLiteral("Opener"),
                     "<script>document.title = window.open('/a') ? 'opened' : 'refused';</script>");
    // The link fills the page, so a click anywhere, such as clickPage's point (20, 20), lands on
    // it.
    m_server.addPage(QStringLiteral("/link"), QStringLiteral("Link"),
                     "<a href=\"/b\" target=\"_blank\" style=\"display:block;width:100%;height:100%\">Open</a>");
    m_server.addPage(QStringLiteral("/clicker"), QStringLiteral("Clicker"),
                     "<div style=\"width:100%;height:100%\" onclick=\"window.open('/a')\">Click</div>"
                     "<style>html,body{height:100%;margin:0}</style>");
    // Served as a download named hello.bin, whose body the accepting row compares.
    m_server.addDownload(QStringLiteral("/file"), "downloaded bytes", "hello.bin");
}

void tst_BrowserPages::init()
{
    // Held through QPointer, so it reads null once cleanup deletes it with the other windows.
    m_area = new QMdiArea;
    m_area->resize(900, 700);
    m_area->show();
}

void tst_BrowserPages::cleanup()
{
    m_server.release();
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

frmBrowser *tst_BrowserPages::openWindow(const QString &startingAddress)
{
    return frmBrowser::open(m_area, startingAddress);
}

QString tst_BrowserPages::expand(QString text) const
{
    return text.replace(QLatin1String("{base}"), m_server.url(QString()).toString())
        .replace(QLatin1String("{files}"), m_files.path());
}

bool tst_BrowserPages::waitIdle(frmBrowser *window)
{
    // Both must hold: the caption timer stopped and the browser not busy.
    return waitUntil([window] { return !window->timTimer->isActive() && !window->brwWebBrowser->Busy(); });
}

void tst_BrowserPages::clickPage(frmBrowser *window)
{
    // Mouse input goes to the view's focus proxy, the widget that draws the page.
    QWidget *surface = window->brwWebBrowser->focusProxy();
    QVERIFY(surface);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(20, 20));
}

void tst_BrowserPages::longTitles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("shown");
    QTest::newRow("very long") << "/long" << int(WebBrowser::MaxNameLength);
    QTest::newRow("cut between the halves of a character") << "/astral" << int(WebBrowser::MaxNameLength) - 1;
}

void tst_BrowserPages::longTitles()
{
    QFETCH(QString, path);
    QFETCH(int, shown);

    frmBrowser *window = openWindow(m_server.url(path).toString());
    QVERIFY(waitIdle(window));
    const QString title = path == QLatin1String("/long") ? m_longTitle : m_astralTitle;
    // Caption and LocationName show the same cut title.
    QCOMPARE(window->Caption(), title.left(shown));
    QCOMPARE(window->brwWebBrowser->LocationName(), title.left(shown));
}

void tst_BrowserPages::dialogsDoNotHoldTheEditor()
{
    frmBrowser *window = openWindow(m_server.url(QStringLiteral("/dialogs")).toString());
    QVERIFY(waitIdle(window));
    // The result is left unchecked here so that the comparison below reports the actual caption if
    // it never changed.
    waitUntil([window] { return window->Caption().startsWith(QLatin1String("confirm")); });
    QCOMPARE(window->Caption(), QStringLiteral("confirm false, prompt null"));
    QVERIFY(QApplication::activeModalWidget() == nullptr);
}

// A page that never stops running script holds its own process, not the
// editor: the busy caption keeps ticking, Stop answers, and the window can go
// elsewhere and close.
void tst_BrowserPages::endlessScriptCanBeLeft()
{
    frmBrowser *window = openWindow(m_server.url(QStringLiteral("/spin")).toString());
    // The page is reached before the busy caption is waited for.
    QVERIFY(waitUntil([window] { return window->brwWebBrowser->LocationURL().endsWith(QLatin1String("/spin")); }));
    waitUntil([window] { return window->Caption() == QLatin1String("Working..."); });
    QCOMPARE(window->Caption(), QStringLiteral("Working..."));

    QAction *stop = window->tbToolBar->findChild<QAction *>(QStringLiteral("Stop"));
    // Triggering Stop from the toolbar stops the caption timer at once and restores the page's
    // name as the caption.
    stop->trigger();
    QVERIFY(!window->timTimer->isActive());
    QCOMPARE(window->Caption(), window->brwWebBrowser->LocationName());

    // A second window loads and takes its title normally while the first page's script keeps
    // running.
    frmBrowser *other = openWindow(m_server.url(QStringLiteral("/a")).toString());
    QVERIFY(waitIdle(other));
    QCOMPARE(other->Caption(), QStringLiteral("Page A"));
}

void tst_BrowserPages::fileAccess_data()
{
    QTest::addColumn<QStringList>("visits");
    QTest::addColumn<QString>("outcome");

    // Visits run in order, and only the last page's title is compared.
    QTest::newRow("local page shows the picture beside it") << QStringList{"{files}/local.html"} << "shown";
    QTest::newRow("remote page cannot show a local file") << QStringList{"{base}/remote-probe"} << "blocked";
    QTest::newRow("local page after a remote one")
        << QStringList{"{base}/remote-probe", "{files}/local.html"} << "shown";
    QTest::newRow("remote page after a local one")
        << QStringList{"{files}/local.html", "{base}/remote-probe"} << "blocked";
}

void tst_BrowserPages::fileAccess()
{
    QFETCH(QStringList, visits);
    QFETCH(QString, outcome);

    frmBrowser *window = openWindow(QString());
    WebBrowser *browser = window->brwWebBrowser;
    for (const QString &visit : std::as_const(visits)) {
        QVERIFY(browser->Navigate(expand(visit)));
        // Waits for either title, not just idle, since the image's load or error can settle after
        // the page itself.
        QVERIFY(waitUntil([browser] {
            return !browser->Busy()
                && (browser->LocationName() == QLatin1String("shown")
                    || browser->LocationName() == QLatin1String("blocked"));
        }));
    }
    QCOMPARE(browser->LocationName(), outcome);
}

void tst_BrowserPages::localPageCannotReachNetwork()
{
    frmBrowser *window = openWindow(m_files.filePath(QStringLiteral("reaching.html")));
    QVERIFY(waitUntil([window] { return window->brwWebBrowser->LocationName() == QLatin1String("blocked"); }));
    // The server's request log shows that the request never reached it, not merely that it failed.
    QVERIFY(!m_server.requests().contains(QStringLiteral("/from-local")));
}

void tst_BrowserPages::pageCannotOpenWindowsByItself()
{
    frmBrowser *window = openWindow(m_server.url(QStringLiteral("/opener")).toString());
    QVERIFY(waitUntil([window] { return window->brwWebBrowser->LocationName() == QLatin1String("refused"); }));
    QVERIFY(waitIdle(window));
    // Only the opener's own window is in the area.
    QCOMPARE(m_area->subWindowList().size(), 1);
}

void tst_BrowserPages::clickOpensBrowserWindow()
{
    frmBrowser *window = openWindow(m_server.url(QStringLiteral("/link")).toString());
    QVERIFY(waitIdle(window));
    // The click follows the _blank link, which must open a new frmBrowser in the area showing /b.
    clickPage(window);
    QVERIFY(waitUntil([this] { return m_area->subWindowList().size() == 2; }));

    auto *opened = qobject_cast<frmBrowser *>(m_area->subWindowList().last()->widget());
    QVERIFY(opened);
    QVERIFY(opened != window);
    QVERIFY(waitUntil([opened] { return opened->Caption() == QLatin1String("Page B"); }));
    QCOMPARE(opened->brwWebBrowser->LocationURL(), m_server.url(QStringLiteral("/b")).toString());
    // The new window lists /b as its first address entry, and the first window stays on /link.
    QCOMPARE(opened->cboAddress->itemText(0), m_server.url(QStringLiteral("/b")).toString());
    QCOMPARE(window->brwWebBrowser->LocationURL(), m_server.url(QStringLiteral("/link")).toString());
}

void tst_BrowserPages::pageWindowsAreBounded()
{
    frmBrowser *window = openWindow(m_server.url(QStringLiteral("/clicker")).toString());
    QVERIFY(waitIdle(window));
    int requests = 0;
    // Counts every newWindowRequested from the page, so each click is known to have asked even
    // when no window is made.
    connect(window->brwWebBrowser->page(), &QWebEnginePage::newWindowRequested, this,
            [&requests](QWebEngineNewWindowRequest &) { ++requests; });

    // One click more than the limit. With a limit of 3, for example, four clicks give four
    // requests but four subwindows in all, the page's own and three new ones.
    for (int click = 1; click <= WebBrowser::MaxPageWindows + 1; ++click) {
        clickPage(window);
        QVERIFY(waitUntil([&] { return requests == click; }));
    }
    QCOMPARE(m_area->subWindowList().size(), 1 + WebBrowser::MaxPageWindows);

    // Closing one makes room for one more.
    m_area->subWindowList().last()->close();
    QVERIFY(waitUntil([this] { return m_area->subWindowList().size() == WebBrowser::MaxPageWindows; }));
    clickPage(window);
    QVERIFY(waitUntil([this] { return m_area->subWindowList().size() == 1 + WebBrowser::MaxPageWindows; }));
}

void tst_BrowserPages::downloads_data()
{
    QTest::addColumn<bool>("chooses");
    QTest::newRow("saved where the person chooses") << true;
    QTest::newRow("not saved when the person declines") << false;
}

void tst_BrowserPages::downloads()
{
    QFETCH(bool, chooses);

    ScriptedAsker asker;
    const QString target = m_files.filePath(QStringLiteral("chosen name.bin"));
    // Removed so that the file saved by the accepting row cannot remain for the declining row's
    // check.
    QFile::remove(target);
    asker.answer = chooses ? target : QString();

    QPointer<QWebEngineDownloadRequest> download;
    QWebEngineDownloadRequest::DownloadState stateAfterAnswer = QWebEngineDownloadRequest::DownloadRequested;
    frmBrowser *window = openWindow(m_server.url(QStringLiteral("/a")).toString());
    QVERIFY(waitIdle(window));
    // Qt calls slots in connection order, so this slot, connected last, reads the request's state
    // after handlers connected earlier have acted on the answer.
    QMetaObject::Connection seen = connect(QWebEngineProfile::defaultProfile(), &QWebEngineProfile::downloadRequested,
                                           this, [&](QWebEngineDownloadRequest *request) {
                                               download = request;
                                               stateAfterAnswer = request->state();
                                           });
    QVERIFY(window->brwWebBrowser->Navigate(m_server.url(QStringLiteral("/file")).toString()));
    const bool asked = waitUntil([&] { return !asker.suggested.isEmpty(); });
    // Disconnected before the captured locals go out of scope, so later download requests cannot
    // reach them.
    disconnect(seen);
    QVERIFY(asked);

    QCOMPARE(asker.suggested.size(), 1);
    QVERIFY2(asker.suggested.first().endsWith(QLatin1String("/hello.bin")), qPrintable(asker.suggested.first()));
    if (chooses) {
        // An accepted download is in progress and saves the served bytes; a declined one is
        // cancelled and writes no file.
        QCOMPARE(stateAfterAnswer, QWebEngineDownloadRequest::DownloadInProgress);
        QVERIFY(waitUntil([&] { return download && download->isFinished(); }));
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("downloaded bytes"));
    } else {
        QCOMPARE(stateAfterAnswer, QWebEngineDownloadRequest::DownloadCancelled);
        QVERIFY(!QFile::exists(target));
    }
    QVERIFY(waitIdle(window));
    // The download does not replace the page: the browser stays at /a.
    QCOMPARE(window->brwWebBrowser->LocationURL(), m_server.url(QStringLiteral("/a")).toString());
}

QTEST_MAIN(tst_BrowserPages)
#include "tst_browserpages.moc"
