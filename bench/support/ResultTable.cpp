/*
 * Turns pairs of figures, ours and a baseline, into the rows of a Markdown table, each with a
 * verdict. A Figure is either a value with a unit or one of three states without one, and
 * Figure::median takes it from Samples. The public add routes each case by its Goal: a ratio goal
 * compares ours with the baseline, a limit goal compares ours with a fixed figure, and no goal
 * just shows both. The private add stores the row and records any failure for anyFailed, and text
 * lays every row out at the end.
 */
#include "bench/support/ResultTable.h"

#include "bench/support/Samples.h"

#include <QStringList>

namespace {

QString number(double value)
{
    // Decimals fall as the value grows: 0.5 gives "0.500", 4.2 gives "4.20", 42 gives "42.0" and
    // 420 gives "420"; negative values take three, being below 1.
    const int decimals = value < 1 ? 3 : value < 10 ? 2 : value < 100 ? 1 : 0;
    return QString::number(value, 'f', decimals);
}

QString ratioText(double ratio)
{
    // 1.234 gives "1.23x", 12.34 gives "12.3x" and 123.4 gives "123x".
    return QString::number(ratio, 'f', ratio < 10 ? 2 : ratio < 100 ? 1 : 0) + QLatin1Char('x');
}

bool bothValues(const Figure &a, const Figure &b)
{
    return a.state == Figure::State::Value && b.state == Figure::State::Value;
}

QString reasons(const Figure &ours, const Figure &baseline, const QString &note)
{
    QStringList parts;
    for (const Figure *figure : {&ours, &baseline}) {
        // Only a figure without a value that has a reason adds one, ours first; a failure without
        // a reason adds nothing.
        if (figure->state != Figure::State::Value && !figure->why.isEmpty())
            parts << (figure == &ours ? QStringLiteral("ours: ") : QStringLiteral("baseline: ")) + figure->why;
    }
    if (!note.isEmpty())
        parts << note;
    return parts.join(QStringLiteral("; "));
}

// The verdict on our figure; a failed baseline spoils a ratio but not a limit.
QString verdict(const Figure &ours, const Figure *baseline, bool met)
{
    // A baseline that is n/a or empty does not spoil the verdict, but addRatio then passes met as
    // false, so the result is missed.
    if (ours.state == Figure::State::Failed || (baseline && baseline->state == Figure::State::Failed))
        return QStringLiteral("FAILED");
    if (ours.state == Figure::State::NotAvailable)
        return QStringLiteral("n/a");
    return met ? QStringLiteral("ok") : QStringLiteral("missed");
}

} // namespace

Figure Figure::median(const Samples &samples, Unit unit)
{
    // Failed samples carry their failure as the reason; otherwise the median is taken.
    return samples.failed() ? failed(samples.failure()) : of(samples.median(), unit);
}

QString Figure::text() const
{
    switch (state) {
    case State::NotAvailable:
        return QStringLiteral("n/a");
    case State::Failed:
        return QStringLiteral("failed");
    case State::None:
        return QStringLiteral("-");
    case State::Value:
        break;
    }
    // For example, 12.345 in milliseconds reads "12.3 ms".
    return number(value) + QLatin1Char(' ') + unitText(unit);
}

QString Figure::unitText(Unit unit)
{
    switch (unit) {
    case Unit::Milliseconds:
        return QStringLiteral("ms");
    case Unit::Megabytes:
        return QStringLiteral("MB");
    case Unit::PerSecond:
        return QStringLiteral("/s");
    case Unit::MillisecondsPerSecond:
        return QStringLiteral("ms/s");
    }
    // Reached only by a value outside the four units, which gets no unit text.
    return {};
}

void ResultTable::add(const QString &name, const Measured &measured, const QString &baseline, const Goal &goal,
                      const QString &remark)
{
    QStringList notes;
    // Notes are joined in this order: the baseline's description, the remark, then the
    // measurement's own note.
    if (!baseline.isEmpty())
        notes << QStringLiteral("baseline: ") + baseline;
    for (const QString &note : {remark, measured.note}) {
        if (!note.isEmpty())
            notes << note;
    }
    const QString note = notes.join(QStringLiteral("; "));
    switch (goal.kind) {
    case Goal::Kind::Ratio:
        addRatio(name, measured.ours, measured.baseline, goal.maxRatio, note);
        break;
    case Goal::Kind::Limit:
        addLimit(name, measured.ours, measured.baseline, goal.limit, note);
        break;
    case Goal::Kind::None:
        addInfo(name, measured.ours, measured.baseline, note);
        break;
    }
}

void ResultTable::addRatio(const QString &name, const Figure &ours, const Figure &baseline, double maxRatio,
                           const QString &note)
{
    // Dividing needs a positive baseline: ours 30 over baseline 20 gives 1.5, which meets a
    // maxRatio of 2, and the ratio column reads "1.50x"; with a zero baseline that column stays
    // "-".
    const bool values = bothValues(ours, baseline) && baseline.value > 0;
    const double ratio = values ? ours.value / baseline.value : 0;
    add(name, ours, baseline, QStringLiteral("≤ %1x").arg(maxRatio),
        verdict(ours, &baseline, values && ratio <= maxRatio), note);
    if (values)
        m_rows.last().ratio = ratioText(ratio);
}

void ResultTable::addLimit(const QString &name, const Figure &ours, const Figure &baseline, const Figure &limit,
                           const QString &note)
{
    // Only limit.value is compared, and its unit only labels the goal, so ours must already be in
    // that unit; the baseline is not passed, so its failure does not change this verdict.
    const bool met = ours.state == Figure::State::Value && ours.value <= limit.value;
    add(name, ours, baseline, QStringLiteral("≤ %1 %2").arg(limit.value).arg(Figure::unitText(limit.unit)),
        verdict(ours, nullptr, met), note);
}

void ResultTable::addInfo(const QString &name, const Figure &ours, const Figure &baseline, const QString &note)
{
    // With met fixed true the result is info, n/a or FAILED.
    const QString shown = verdict(ours, &baseline, true);
    add(name, ours, baseline, QStringLiteral("-"), shown == QLatin1String("ok") ? QStringLiteral("info") : shown, note);
    if (bothValues(ours, baseline) && baseline.value > 0)
        m_rows.last().ratio = ratioText(ours.value / baseline.value);
}

void ResultTable::add(const QString &name, const Figure &ours, const Figure &baseline, const QString &goal,
                      const QString &result, const QString &note)
{
    m_rows.append(
        {name, ours.text(), baseline.text(), QStringLiteral("-"), goal, result, reasons(ours, baseline, note)});
    // A failed baseline marks the table even in a limit case, where the verdict ignores it.
    if (ours.state == Figure::State::Failed || baseline.state == Figure::State::Failed)
        m_anyFailed = true;
}

bool ResultTable::anyFailed() const
{
    return m_anyFailed;
}

// A Markdown table: it reads in a terminal and pastes into a report.
QString ResultTable::text() const
{
    // The header goes in with the rows, so the column widths also fit the headings.
    QList<Row> rows{{QStringLiteral("Case"), QStringLiteral("Vellumark"), QStringLiteral("Baseline"),
                     QStringLiteral("Ratio"), QStringLiteral("Goal"), QStringLiteral("Result"),
                     QStringLiteral("Note")}};
    rows += m_rows;
    const auto cells = [](const Row &row) {
        return QStringList{row.name, row.ours, row.baseline, row.ratio, row.goal, row.result, row.note};
    };
    QList<qsizetype> widths(7, 0);
    for (const Row &row : rows) {
        const QStringList values = cells(row);
        for (int i = 0; i < values.size(); ++i)
            widths[i] = qMax(widths[i], values.at(i).size());
    }
    QString out;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList values = cells(rows.at(r));
        QStringList padded;
        for (int i = 0; i < values.size(); ++i) {
            // Figures line up on the right, words on the left.
            const bool figure = i >= 1 && i <= 3;
            padded << (figure ? values.at(i).rightJustified(widths[i]) : values.at(i).leftJustified(widths[i]));
        }
        out += QStringLiteral("| ") + padded.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
        // The rule of dashes after the header, at each column's width, is what makes this a
        // Markdown table.
        if (r == 0) {
            QStringList rule;
            for (int i = 0; i < values.size(); ++i)
                rule << QString(widths[i], QLatin1Char('-'));
            out += QStringLiteral("| ") + rule.join(QStringLiteral(" | ")) + QStringLiteral(" |\n");
        }
    }
    return out;
}
