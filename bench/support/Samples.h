#pragma once

#include <QList>
#include <QString>

#include <algorithm>

// The figures of repeated runs of one measurement, or why it could not be
// taken.
class Samples
{
public:
    void add(double value) { m_values.append(value); }
    void fail(const QString &why)
    {
        if (m_failure.isEmpty())
            m_failure = why;
    }

    bool failed() const { return !m_failure.isEmpty() || m_values.isEmpty(); }
    QString failure() const { return m_failure.isEmpty() ? QStringLiteral("no run") : m_failure; }

    // The median stands for the runs: one run disturbed by another process
    // moves it less than it moves the mean.
    double median() const
    {
        QList<double> sorted = m_values;
        std::sort(sorted.begin(), sorted.end());
        const qsizetype n = sorted.size();
        return n % 2 ? sorted.at(n / 2) : (sorted.at(n / 2 - 1) + sorted.at(n / 2)) / 2;
    }
    double max() const { return *std::max_element(m_values.begin(), m_values.end()); }
    qsizetype count() const { return m_values.size(); }

private:
    QList<double> m_values;
    QString m_failure;
};
