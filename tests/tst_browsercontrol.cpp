/*
 * Exercises WebBrowser on its own, against a local web server holding the shared test pages and a
 * temporary folder with one local page. Each test creates a shown browser, calls its methods,
 * waits until Busy() is false, and compares return values, LocationURL, LocationName and the
 * NavigateComplete2 and DownloadComplete counts recorded by QSignalSpy. Data rows write addresses
 * with placeholders that expand() fills at run time with the server's address, its port or the
 * folder's path. cleanup releases any stalled server request and deletes every window between
 * tests.
 */
#include "BrowserTestPages.h"
#include "TestSupport.h"
#include "browser/WebBrowser.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// The browser control on its own: what its operations accept and refuse, and
// when its two events fire.
class tst_BrowserControl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void refusedWithNothingLoaded();
    void navigateRefusesNoAddress_data();
    void navigateRefusesNoAddress();
    void navigateTakesTypedAddresses_data();
    void navigateTakesTypedAddresses();
    void events_data();
    void events();
    void busyFromRequestToEnd();
    void stopEndsLoad();

private:
    WebBrowser *newBrowser();
    QString expand(QString text) const;
    static bool settle(WebBrowser *browser);

    LocalWebServer m_server;
    QTemporaryDir m_files;
};

void tst_BrowserControl::initTestCase()
{
    // Turns off the WebEngine context logging category so its messages stay out of the test
    // output.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext=false"));
    QVERIFY(m_server.isListening());
    QVERIFY(m_files.isValid());
    addTestPages(m_server);
    QFile page(m_files.filePath(QStringLiteral("local page.html")));
    QVERIFY(page.open(QIODevice::WriteOnly));
    // Written once for all tests; the space in the name checks that a typed path containing a
    // space is loaded.
    page.write("<html><head><title>Local</title></head><body>here</body></html>");
}

void tst_BrowserControl::cleanup()
{
    m_server.release();
    TestSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

WebBrowser *tst_BrowserControl::newBrowser()
{
    auto *browser = new WebBrowser;
    browser->resize(400, 300);
    browser->show();
    return browser;
}

// {base} is the server's address, {port} its port, {files} a folder of ours.
QString tst_BrowserControl::expand(QString text) const
{
    const QUrl base = m_server.url(QString());
    return text.replace(QLatin1String("{base}"), base.toString())
        .replace(QLatin1String("{port}"), QString::number(base.port()))
        .replace(QLatin1String("{files}"), m_files.path());
}

// Until the control is idle and it has told all there is to tell.
bool tst_BrowserControl::settle(WebBrowser *browser)
{
    // The wait's result is returned so that a browser that never goes idle fails the caller's
    // QVERIFY. processEvents then delivers signals still queued when Busy turned false, so the
    // spies count them.
    const bool idle = waitUntil([browser] { return !browser->Busy(); });
    QCoreApplication::processEvents();
    return idle;
}

void tst_BrowserControl::refusedWithNothingLoaded()
{
    WebBrowser *browser = newBrowser();
    // With nothing loaded, every operation is refused and both the location URL and the location
    // name are empty.
    QVERIFY(!browser->GoBack());
    QVERIFY(!browser->GoForward());
    QVERIFY(!browser->Refresh());
    QVERIFY(!browser->Stop());
    QVERIFY(!browser->Busy());
    QCOMPARE(browser->LocationURL(), QString());
    QCOMPARE(browser->LocationName(), QString());
}

void tst_BrowserControl::navigateRefusesNoAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("empty") << "";
    QTest::newRow("only spaces") << "   ";
}

void tst_BrowserControl::navigateRefusesNoAddress()
{
    QFETCH(QString, address);
    WebBrowser *browser = newBrowser();
    QSignalSpy ended(browser, &WebBrowser::DownloadComplete);
    // Refused before any load starts: never busy, and still no DownloadComplete after pending
    // events have run.
    QVERIFY(!browser->Navigate(address));
    QVERIFY(!browser->Busy());
    QCoreApplication::processEvents();
    QCOMPARE(browser->LocationURL(), QString());
    QCOMPARE(ended.count(), 0);
}

void tst_BrowserControl::navigateTakesTypedAddresses_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QString>("name");

    QTest::newRow("full address") << "{base}/a"
                                  << "{base}/a"
                                  << "Page A";
    // Without a scheme the address is read as http on the server, and the location reads back with
    // the full base.
    QTest::newRow("no scheme") << "127.0.0.1:{port}/b"
                               << "{base}/b"
                               << "Page B";
    QTest::newRow("spaces around") << "  {base}/c  "
                                   << "{base}/c"
                                   << "Page C";
    // A plain local path becomes a file URL, with the space kept as typed.
    QTest::newRow("local path") << "{files}/local page.html"
                                << "file://{files}/local page.html"
                                << "Local";
}

void tst_BrowserControl::navigateTakesTypedAddresses()
{
    QFETCH(QString, typed);
    QFETCH(QString, location);
    QFETCH(QString, name);

    WebBrowser *browser = newBrowser();
    QVERIFY(browser->Navigate(expand(typed)));
    QVERIFY(settle(browser));
    QCOMPARE(browser->LocationURL(), expand(location));
    QCOMPARE(browser->LocationName(), name);
}

void tst_BrowserControl::events_data()
{
    // before lists the paths loaded first. arrivals and ends are the counts of NavigateComplete2
    // and DownloadComplete that the action alone should cause, and location is the path expected
    // afterwards.
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("arrivals");
    QTest::addColumn<int>("ends");
    QTest::addColumn<QString>("location");

    // "go PATH" navigates to the server's PATH, "refresh" reloads.
    QTest::newRow("a page") << QStringList{} << "go /a" << 1 << 1 << "/a";
    // Three NavigateComplete2 signals, one per frame, against a single DownloadComplete.
    QTest::newRow("one arrival per frame") << QStringList{} << "go /frames" << 3 << 1 << "/frames";
    QTest::newRow("redirect arrives once") << QStringList{} << "go /dir" << 1 << 1 << "/dir/";
    QTest::newRow("the same address again") << QStringList{"/a"} << "go /a" << 1 << 1 << "/a";
    // A jump to a fragment arrives but loads nothing, so no DownloadComplete is expected.
    QTest::newRow("within the page") << QStringList{"/a"} << "go /a#part" << 1 << 0 << "/a#part";
    QTest::newRow("reload arrives nowhere new") << QStringList{"/a"} << "refresh" << 0 << 1 << "/a";
    QTest::newRow("failed load") << QStringList{} << "go /closed" << 1 << 1 << "/closed";
}

void tst_BrowserControl::events()
{
    QFETCH(QStringList, before);
    QFETCH(QString, action);
    QFETCH(int, arrivals);
    QFETCH(int, ends);
    QFETCH(QString, location);

    // An address where nothing listens, for a load that fails.
    QTcpServer closed;
    // Taking a free port and closing it at once leaves a port where nothing listens, so the load
    // fails. That failed load still gives one arrival and one end.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const QString closedBase = QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
    closed.close();
    const auto address = [&](const QString &path) {
        return path == QLatin1String("/closed") ? closedBase + path : m_server.url(path).toString();
    };

    WebBrowser *browser = newBrowser();
    for (const QString &path : std::as_const(before)) {
        QVERIFY(browser->Navigate(address(path)));
        QVERIFY(settle(browser));
    }

    // The spies are created after the before loads have settled, so they count only the action's
    // signals.
    QSignalSpy arrived(browser, &WebBrowser::NavigateComplete2);
    QSignalSpy ended(browser, &WebBrowser::DownloadComplete);
    if (action == QLatin1String("refresh"))
        QVERIFY(browser->Refresh());
    else
        QVERIFY(browser->Navigate(address(action.mid(3))));
    QVERIFY(settle(browser));
    QCOMPARE(arrived.count(), arrivals);
    QCOMPARE(ended.count(), ends);
    QCOMPARE(browser->LocationURL(), address(location));
}

void tst_BrowserControl::busyFromRequestToEnd()
{
    WebBrowser *browser = newBrowser();
    // /slow holds back its response until the server is released, so the title arrives while Busy
    // is still true.
    QVERIFY(browser->Navigate(m_server.url(QStringLiteral("/slow")).toString()));
    QVERIFY(browser->Busy());
    QVERIFY(waitUntil([this] { return m_server.stalledCount() == 1; }));
    QVERIFY(waitUntil([browser] { return browser->LocationName() == QLatin1String("Slow"); }));
    QVERIFY(browser->Busy());

    m_server.release();
    QVERIFY(settle(browser));
    QCOMPARE(browser->LocationName(), QStringLiteral("Slow"));
}

void tst_BrowserControl::stopEndsLoad()
{
    WebBrowser *browser = newBrowser();
    QSignalSpy ended(browser, &WebBrowser::DownloadComplete);
    QVERIFY(browser->Navigate(m_server.url(QStringLiteral("/slow")).toString()));
    QVERIFY(waitUntil([this] { return m_server.stalledCount() == 1; }));
    // Stop succeeds during the load and ends it with one DownloadComplete. The stalled count
    // staying at 1 shows that no second request was made, and a second Stop has nothing left to
    // stop.
    QVERIFY(browser->Stop());
    QVERIFY(settle(browser));
    QCOMPARE(ended.count(), 1);
    QCOMPARE(m_server.stalledCount(), 1);
    QVERIFY(!browser->Stop());
}

QTEST_MAIN(tst_BrowserControl)
#include "tst_browsercontrol.moc"
