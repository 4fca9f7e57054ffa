#include "platform/files/DocumentReader.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QThread>

#include <memory>

namespace {

// A smaller file is read at once: the pause is shorter than a thread costs.
constexpr qint64 InlineBytes = qint64(1) << 22;

} // namespace

namespace DocumentReader {

Loaded read(const QString &path)
{
    Loaded loaded;
    const auto load = [&loaded, path] { loaded.result = loaded.file.load(path, &loaded.text, &loaded.lineSeparators); };
    if (QFileInfo(path).size() < InlineBytes) {
        load();
        return loaded;
    }
    QEventLoop loop;
    const std::unique_ptr<QThread> thread(QThread::create(load));
    // Emitted on the reading thread, so the loop hears of it once it runs.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop also ends when the application quits; the reading does not.
    thread->wait();
    return loaded;
}

} // namespace DocumentReader
