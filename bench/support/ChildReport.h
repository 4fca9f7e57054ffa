#pragma once

#include <QString>

#include <cstdio>

// How a measured program hands its figures to the benchmark that started it:
// one "key=value" line each on standard output, and "ready" alone on a line
// the moment it became ready for its user. Web engine helpers write their
// noise to standard error, which the benchmark keeps apart.
namespace ChildReport {

inline void line(const QString &text)
{
    std::fputs(qPrintable(text + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

inline void ready()
{
    line(QStringLiteral("ready"));
}

inline void value(const char *key, const QString &value)
{
    line(QString::fromLatin1(key) + QLatin1Char('=') + value);
}

inline void value(const char *key, double number)
{
    value(key, QString::number(number, 'f', 3));
}

// A measured program that cannot go on says why and ends with a failure.
inline int fail(const QString &why)
{
    value("error", why);
    return 1;
}

} // namespace ChildReport
