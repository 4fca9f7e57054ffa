#pragma once

#include "platform/search/SearchPattern.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// Searches of one snapshot of a text, each carried out at once when the text
// is short and in another thread when it is long, so that none holds the
// window up. cancel(), or a new count, overtakes every search under way:
// what an overtaken one finds is never told, and a thread still at it stops
// at its next match. What is told comes on the thread that owns the run.
class SearchRun : public QObject
{
    Q_OBJECT

public:
    explicit SearchRun(QObject *parent = nullptr);
    ~SearchRun() override;

    // The part of the text searched, in its offsets.
    struct Range
    {
        int from;
        int to;
    };

    // Whether a search of a text this long goes to another thread.
    static bool inThread(const QString &text);

    // Drops every search under way.
    void cancel();

    // Counts the matches in range. progress tells the count so far now and
    // then while a thread is at it; done the whole count, and the start of
    // each match, in range's offsets, as long as there are not too many of
    // them to keep (starts then holds fewer than count).
    using Progress = std::function<void(int count)>;
    using Counted = std::function<void(int count, std::vector<int> starts)>;
    void count(const QString &text, const SearchPattern &pattern, Range range, Progress progress, Counted done);

    // The next match in range from at (an offset of the text), or the one
    // before it; past the end of range it goes on from the other end, and
    // wrapped tells it did. The match is in the text's offsets.
    using Found = std::function<void(SearchMatch match, bool wrapped)>;
    void find(const QString &text, const SearchPattern &pattern, Range range, int at, bool backward, Found found);

private:
    void run(const QString &text, std::function<void()> work);

    // Each cancel starts a new generation; work of an older one is dropped.
    std::shared_ptr<std::atomic<int>> m_generation = std::make_shared<std::atomic<int>>(0);
    QThreadPool m_pool;
};
