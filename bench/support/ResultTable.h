#pragma once

#include <QList>
#include <QString>

class Samples;

// One figure of the table: a value in its unit, or the reason there is none.
struct Figure
{
    enum class State { Value, NotAvailable, Failed, None };
    enum class Unit { Milliseconds, Megabytes, PerSecond, MillisecondsPerSecond };

    State state = State::NotAvailable;
    double value = 0;
    Unit unit = Unit::Milliseconds;
    QString why;

    static Figure of(double value, Unit unit) { return {State::Value, value, unit, {}}; }
    static Figure median(const Samples &samples, Unit unit = Unit::Milliseconds);
    static Figure notAvailable(const QString &why = {}) { return {State::NotAvailable, 0, Unit::Milliseconds, why}; }
    static Figure failed(const QString &why) { return {State::Failed, 0, Unit::Milliseconds, why}; }
    // Where a goal needs no baseline.
    static Figure none() { return {State::None, 0, Unit::Milliseconds, {}}; }

    QString text() const;
    static QString unitText(Unit unit);
};

// What one case measured: our figure, the baseline's taken beside it in the
// same run, and what the reader should know of this run in particular.
struct Measured
{
    Figure ours;
    Figure baseline = Figure::none();
    QString note = {};

    // A case that could not be measured, on either side.
    static Measured failed(const QString &why) { return {Figure::failed(why), Figure::failed(why)}; }
};

// What our figure should reach: at most a ratio of the baseline, at most a
// value of its own, or nothing (a figure shown for whoever looks into where
// the time goes).
struct Goal
{
    enum class Kind { Ratio, Limit, None };
    Kind kind = Kind::None;
    double maxRatio = 0;
    Figure limit = Figure::none();

    static Goal ratio(double maxRatio) { return {Kind::Ratio, maxRatio, Figure::none()}; }
    static Goal atMost(double value, Figure::Unit unit) { return {Kind::Limit, 0, Figure::of(value, unit)}; }
    static Goal none() { return {}; }
};

// The one table the benchmark prints: each case with our figure, the baseline
// measured in the same run, their ratio and the goal. It judges figures
// against goals for the reader and never fails on one.
class ResultTable
{
public:
    // A row as the table of cases gives it: the note says what the baseline
    // is, then the case's own remark, then what this run adds.
    void add(const QString &name, const Measured &measured, const QString &baseline, const Goal &goal,
             const QString &remark = {});

    // Goal: ours at most `maxRatio` times the baseline.
    void addRatio(const QString &name, const Figure &ours, const Figure &baseline, double maxRatio,
                  const QString &note = {});
    // Goal: ours at most `limit`; the baseline is shown for comparison.
    void addLimit(const QString &name, const Figure &ours, const Figure &baseline, const Figure &limit,
                  const QString &note = {});
    // No goal: shown for whoever looks into where the time goes.
    void addInfo(const QString &name, const Figure &ours, const Figure &baseline, const QString &note = {});

    QString text() const;
    // A case that could not run (a timeout, a missing window, a failed load).
    bool anyFailed() const;

private:
    struct Row
    {
        QString name, ours, baseline, ratio, goal, result, note;
    };
    void add(const QString &name, const Figure &ours, const Figure &baseline, const QString &goal,
             const QString &result, const QString &note);

    QList<Row> m_rows;
    bool m_anyFailed = false;
};
