#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Runs one measured program to its end and collects what it reports (see
// ChildReport.h), with the time from its start to its "ready" line.
struct ChildRun
{
    bool ok = false;
    QString error;
    double readyMs = -1;
    QHash<QString, QString> values;

    double number(const QString &key) const { return values.value(key).toDouble(); }

    static ChildRun run(const QString &program, const QStringList &arguments, int timeoutMs);
};
