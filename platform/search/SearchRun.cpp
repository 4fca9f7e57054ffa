#include "platform/search/SearchRun.h"

#include <QElapsedTimer>

namespace {

// A text this long is searched and counted in another thread; a shorter one
// is searched at once, faster than a person can tell.
constexpr qsizetype InThreadFrom = qsizetype(1) << 20;
// A count in another thread tells how far it is at most this often.
constexpr qint64 ProgressMs = 100;
// The number of matches whose places are kept, to tell the current one's
// number; past it the count goes on alone.
constexpr std::size_t KeptStarts = std::size_t(1) << 22;

} // namespace

SearchRun::SearchRun(QObject *parent)
    : QObject(parent)
{
    // A count may run long; a search for the next match goes beside it.
    m_pool.setMaxThreadCount(2);
}

SearchRun::~SearchRun()
{
    cancel();
    m_pool.waitForDone();
}

bool SearchRun::inThread(const QString &text)
{
    return text.size() >= InThreadFrom;
}

void SearchRun::cancel()
{
    ++*m_generation;
}

void SearchRun::run(const QString &text, std::function<void()> work)
{
    if (!inThread(text)) {
        work();
        return;
    }
    m_pool.start(std::move(work));
}

void SearchRun::count(const QString &text, const SearchPattern &pattern, Range range, Progress progress, Counted done)
{
    const int generation = ++*m_generation;
    const std::shared_ptr<std::atomic<int>> current = m_generation;
    const bool threaded = inThread(text);
    run(text,
        [this, text, pattern, range, generation, current, threaded, progress = std::move(progress),
         done = std::move(done)] {
            const QStringView view = QStringView(text).sliced(range.from, range.to - range.from);
            std::vector<int> starts;
            int count = 0;
            QElapsedTimer clock;
            clock.start();
            pattern.forEach(view, [&](const SearchMatch &match) {
                if (current->load() != generation)
                    return false;
                ++count;
                if (starts.size() < KeptStarts)
                    starts.push_back(match.start);
                if (threaded && clock.elapsed() >= ProgressMs) {
                    clock.restart();
                    QMetaObject::invokeMethod(
                        this,
                        [count, generation, current, progress] {
                            if (current->load() == generation && progress)
                                progress(count);
                        },
                        Qt::QueuedConnection);
                }
                return true;
            });
            auto finish = [count, generation, current, done, starts = std::move(starts)]() mutable {
                if (current->load() == generation)
                    done(count, std::move(starts));
            };
            if (threaded)
                QMetaObject::invokeMethod(this, std::move(finish), Qt::QueuedConnection);
            else
                finish();
        });
}

void SearchRun::find(const QString &text, const SearchPattern &pattern, Range range, int at, bool backward, Found found)
{
    const int generation = *m_generation;
    const std::shared_ptr<std::atomic<int>> current = m_generation;
    const bool threaded = inThread(text);
    run(text, [this, text, pattern, range, at, backward, generation, current, threaded, found = std::move(found)] {
        const QStringView view = QStringView(text).sliced(range.from, range.to - range.from);
        const int from = at - range.from;
        SearchMatch match = backward ? pattern.previous(view, from) : pattern.next(view, from);
        bool wrapped = false;
        // Around from the other end, only the part not yet searched is
        // searched again.
        if (!match.found() && (backward ? from < view.size() : from > 0)) {
            match = backward ? pattern.previous(view, int(view.size()) + 1) : pattern.next(view, 0, from);
            wrapped = match.found();
        }
        if (match.found())
            match.start += range.from;
        const auto done = [match, wrapped, generation, current, found] {
            if (current->load() == generation)
                found(match, wrapped);
        };
        if (threaded)
            QMetaObject::invokeMethod(this, done, Qt::QueuedConnection);
        else
            done();
    });
}
