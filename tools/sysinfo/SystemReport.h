#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// What the System Information window shows: one line for each fact about the
// computer, read when asked.
namespace SystemReport {

using Lines = QList<QPair<QString, QString>>;

Lines collect();
// The lines with their names lined up, for a fixed-width font.
QString text(const Lines &lines);

// The size in kB of field ("MemTotal", ...) in the contents of /proc/meminfo;
// -1 when it is missing or damaged.
qint64 memInfoKilobytes(const QByteArray &memInfo, const QByteArray &field);

} // namespace SystemReport
