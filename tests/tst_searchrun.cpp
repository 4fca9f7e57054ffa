#include "platform/search/SearchRun.h"

#include <QtTest>

// Runs over a snapshot of a text with no document and no widget: the same
// answers at once for a short text as in a thread for a long one, and
// nothing told of a run that was overtaken.
class tst_SearchRun : public QObject
{
    Q_OBJECT

private slots:
    void countsAndFinds_data();
    void countsAndFinds();
    void overtakenRunsTellNothing();
};

namespace {

QString textOf(int copies)
{
    QString text;
    for (int i = 0; i < copies; ++i)
        text += QStringLiteral("<p>needle %1</p>\n").arg(i);
    return text;
}

} // namespace

void tst_SearchRun::countsAndFinds_data()
{
    QTest::addColumn<int>("copies");
    QTest::newRow("short, at once") << 10;
    QTest::newRow("long, in a thread") << 80'000;
}

void tst_SearchRun::countsAndFinds()
{
    QFETCH(int, copies);
    const QString text = textOf(copies);
    QCOMPARE(SearchRun::inThread(text), copies > 10);
    SearchOptions options;
    options.pattern = QStringLiteral("NEEDLE");
    const SearchPattern pattern(options);
    SearchRun run;

    int counted = -1;
    std::vector<int> starts;
    run.count(text, pattern, {0, int(text.size())}, nullptr, [&](int count, std::vector<int> found) {
        counted = count;
        starts = std::move(found);
    });
    QTRY_COMPARE(counted, copies);
    QCOMPARE(int(starts.size()), copies);
    QCOMPARE(starts.front(), 3);

    // From past the last match, around to the first; back from the first,
    // around to the last; and within a range alone.
    SearchMatch match;
    bool wrapped = false;
    bool told = false;
    const auto take = [&](SearchMatch found, bool around) {
        match = found;
        wrapped = around;
        told = true;
    };
    run.find(text, pattern, {0, int(text.size())}, starts.back() + 1, false, take);
    QTRY_VERIFY(told);
    QCOMPARE(match.start, starts.front());
    QVERIFY(wrapped);
    told = false;
    run.find(text, pattern, {0, int(text.size())}, starts.front(), true, take);
    QTRY_VERIFY(told);
    QCOMPARE(match.start, starts.back());
    QVERIFY(wrapped);
    told = false;
    const SearchRun::Range second{starts.at(1) - 3, starts.at(2) - 3};
    run.find(text, pattern, second, second.from, false, take);
    QTRY_VERIFY(told);
    QCOMPARE(match.start, starts.at(1));
    QVERIFY(!wrapped);
}

void tst_SearchRun::overtakenRunsTellNothing()
{
    const QString text = textOf(80'000);
    SearchOptions options;
    options.pattern = QStringLiteral("needle");
    const SearchPattern pattern(options);
    SearchRun run;
    bool told = false;
    run.count(text, pattern, {0, int(text.size())}, nullptr, [&](int, const std::vector<int> &) { told = true; });
    run.cancel();
    int counted = -1;
    run.count(text, pattern, {0, int(text.size())}, nullptr,
              [&](int count, const std::vector<int> &) { counted = count; });
    QTRY_COMPARE_WITH_TIMEOUT(counted, 80'000, 20000);
    QVERIFY(!told);
}

QTEST_GUILESS_MAIN(tst_SearchRun)
#include "tst_searchrun.moc"
