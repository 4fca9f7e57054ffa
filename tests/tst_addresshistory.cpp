/*
 * Tests AddressHistory's two functions against a combo box: enter puts a reached location at the
 * top of the list, and find gives the position of a location. Each row fills a fresh box and
 * compares the resulting item texts or the returned index. Together the rows fix the rules:
 * matches are whole, exact and case-sensitive, only the first match counts, and an entry found
 * lower down moves up instead of being added twice.
 */
#include "browser/AddressHistory.h"

#include <QComboBox>
#include <QtTest>

// The history list on its own: what entering a reached location does to it.
class tst_AddressHistory : public QObject
{
    Q_OBJECT

private slots:
    void enter_data();
    void enter();
    void find_data();
    void find();
};

// The item texts from top to bottom, the order by which enter() is judged.
static QStringList entries(const QComboBox &box)
{
    QStringList list;
    for (int i = 0; i < box.count(); ++i)
        list.append(box.itemText(i));
    return list;
}

void tst_AddressHistory::enter_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("location");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("into an empty list") << QStringList{} << "http://a/" << QStringList{"http://a/"};
    QTest::newRow("new location goes on top")
        << QStringList{"http://b/", "http://a/"} << "http://c/" << QStringList{"http://c/", "http://b/", "http://a/"};
    QTest::newRow("already on top stays once")
        << QStringList{"http://b/", "http://a/"} << "http://b/" << QStringList{"http://b/", "http://a/"};
    // b moves from position 2 to the top, d and c each move down one, and a, below b's old place,
    // keeps its position.
    QTest::newRow("at position k moves up, those above move down")
        << QStringList{"http://d/", "http://c/", "http://b/", "http://a/"} << "http://b/"
        << QStringList{"http://b/", "http://d/", "http://c/", "http://a/"};
    QTest::newRow("last entry moves up") << QStringList{"http://c/", "http://b/", "http://a/"} << "http://a/"
                                         << QStringList{"http://a/", "http://c/", "http://b/"};
    QTest::newRow("differs only in case: two entries")
        << QStringList{"http://x/page"} << "http://x/Page" << QStringList{"http://x/Page", "http://x/page"};
    QTest::newRow("a trailing slash makes another entry")
        << QStringList{"http://x/dir"} << "http://x/dir/" << QStringList{"http://x/dir/", "http://x/dir"};
    // The first match is already at position 0, so nothing moves and the lower duplicate stays.
    QTest::newRow("only the first equal entry moves")
        << QStringList{"http://b/", "http://a/", "http://b/"} << "http://b/"
        << QStringList{"http://b/", "http://a/", "http://b/"};
    QTest::newRow("empty location is an entry like any other")
        << QStringList{"http://a/"} << "" << QStringList{"", "http://a/"};
}

void tst_AddressHistory::enter()
{
    QFETCH(QStringList, before);
    QFETCH(QString, location);
    QFETCH(QStringList, after);

    QComboBox box;
    box.setEditable(true);
    box.addItems(before);
    AddressHistory::enter(&box, location);
    QCOMPARE(entries(box), after);
}

void tst_AddressHistory::find_data()
{
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("location");
    QTest::addColumn<int>("position");

    QTest::newRow("empty list") << QStringList{} << "http://a/" << -1;
    // Matches stand at 1 and 2; find returns the first, 1.
    QTest::newRow("first of two equal") << QStringList{"x", "a", "a"} << "a" << 1;
    QTest::newRow("case matters") << QStringList{"HTTP://A/"} << "http://a/" << -1;
    QTest::newRow("whole strings only") << QStringList{"http://a/b"} << "http://a/" << -1;
}

void tst_AddressHistory::find()
{
    QFETCH(QStringList, list);
    QFETCH(QString, location);
    QFETCH(int, position);

    QComboBox box;
    box.addItems(list);
    QCOMPARE(AddressHistory::find(&box, location), position);
}

QTEST_MAIN(tst_AddressHistory)
#include "tst_addresshistory.moc"
