// The benchmark's table: every case, in the order it is measured, with where
// its figures come from, its baseline and its goal. A case's number is the
// goal it stands for. Rows that one measurement gives (the three places of a
// keystroke, the figures of one idle run) read it from a group of the part
// that measures them, which takes it when the first of them asks.
#include "bench/cases/Cases.h"

#include "bench/cases/DocumentCases.h"
#include "bench/cases/FindCases.h"
#include "bench/cases/HighlightCases.h"
#include "bench/cases/ProcessCases.h"

namespace {

// Shorthand for the millisecond limits of the "longest block" and "longest step" rows.
constexpr auto Ms = Figure::Unit::Milliseconds;

// The same measurement without its baseline, for a limit that needs none.
Measured alone(Measured measured)
{
    // The parameter is a copy, so clearing its baseline leaves the caller's measurement as it was.
    // The highlighted one-line case uses it to give the same measurement twice: once against
    // "highlighting off" with a ratio goal, and once alone under a 100 ms limit.
    measured.baseline = Figure::none();
    return measured;
}

} // namespace

// Nothing is measured here. Each row's run lambda captures the four parts by reference and
// measures only when called, so the parts must outlive the returned list. Rows that share one
// measurement call the same accessor, for example documents.loaded() or processes.idle(). An
// accessor such as DocumentCases::loaded measures on its first call, keeps the result and returns
// it to the later rows.
QList<CasePart> benchmarkCases(DocumentCases &documents, FindCases &find, HighlightCases &highlighting,
                               ProcessCases &processes)
{
    // The part names are the words --only accepts, and BenchOptions::wants checks them. A row's
    // leading number names the goal it belongs to, not its place: several rows share a number, and
    // 10 and 20 come before 11 and 6. keystrokes indices 0, 1 and 2 are start, middle and end, the
    // order DocumentCases::keystrokes measures them in. Only highlighting has a finish step, and
    // only processes starts programs of its own. A row with an empty baseline is one whose goal is
    // a limit or none.
    return {
        {QStringLiteral("documents"),
         {
             {QStringLiteral("1 open {large}, shown, keystroke"), [&] { return documents.openLarge(); },
              QStringLiteral("read + decode"), Goal::ratio(4)},
             {QStringLiteral("2 open {oneLine} one line, shown, keystroke"), [&] { return documents.oneLine().open; },
              QStringLiteral("read + decode"), Goal::ratio(4)},
             {QStringLiteral("2 longest block: {pages} page downs, keystroke"),
              [&] { return documents.oneLine().longestBlock; },
              {},
              Goal::atMost(100, Ms)},
             {QStringLiteral("3 keystroke in {large} at start"), [&] { return documents.loaded().keystrokes[0]; },
              QStringLiteral("empty document"), Goal::ratio(2)},
             {QStringLiteral("3 keystroke in {large} at middle"), [&] { return documents.loaded().keystrokes[1]; },
              QStringLiteral("empty document"), Goal::ratio(2)},
             {QStringLiteral("3 keystroke in {large} at end"), [&] { return documents.loaded().keystrokes[2]; },
              QStringLiteral("empty document"), Goal::ratio(2)},
             {QStringLiteral("3 window width changed, {large} shown"), [&] { return documents.loaded().resize; },
              QStringLiteral("empty document"), Goal::none(), QStringLiteral("Qt lays every block out again")},
             {QStringLiteral("4 keystroke in {large} while its snapshot is written"),
              [&] { return documents.loaded().typingWhileSnapshot; }, QStringLiteral("keystroke with no snapshot"),
              Goal::ratio(1.2)},
             {QStringLiteral("4 snapshot of {large} for recovery"), [&] { return documents.loaded().snapshot; },
              QStringLiteral("QSaveFile of its bytes"), Goal::ratio(1.5)},
             {QStringLiteral("4 snapshot: text taken on the UI thread"),
              [&] { return documents.loaded().snapshotTaken; },
              {},
              Goal::none(),
              QStringLiteral("the one pause typing sees")},
             {QStringLiteral("4 save {large}"), [&] { return documents.loaded().save; },
              QStringLiteral("QSaveFile of the bytes"), Goal::ratio(1.5)},
             {QStringLiteral("4 snapshot of {large} with no file: longest pause"),
              [&] { return documents.loaded().noFilePause; },
              {},
              Goal::none()},
             {QStringLiteral("4 snapshot of {large} with no file: whole snapshot"),
              [&] { return documents.loaded().noFileWhole; },
              {},
              Goal::none(),
              QStringLiteral("taken in pieces, then written")},
             {QStringLiteral("4 keystroke in {selection} with the recovery journal"),
              [&] { return documents.loaded().journal; }, QStringLiteral("the same text, watched by no recovery"),
              Goal::ratio(1.1)},
             {QStringLiteral("5 SelRTF {selection} read + write"), [&] { return documents.selectionMarkup(); },
              QStringLiteral("toUtf8 + fromUtf8"), Goal::ratio(3)},
             {QStringLiteral("10 open {large}, shown, keystroke, lines not grouped"),
              [&] { return documents.ungrouped().open; }, QStringLiteral("lines grouped"), Goal::none()},
             {QStringLiteral("10 keystroke in {large} at start, lines not grouped"),
              [&] { return documents.ungrouped().keystrokes[0]; }, QStringLiteral("empty document"), Goal::none()},
             {QStringLiteral("10 keystroke in {large} at middle, lines not grouped"),
              [&] { return documents.ungrouped().keystrokes[1]; }, QStringLiteral("empty document"), Goal::none()},
             {QStringLiteral("10 keystroke in {large} at end, lines not grouped"),
              [&] { return documents.ungrouped().keystrokes[2]; }, QStringLiteral("empty document"), Goal::none()},
         }},
        {QStringLiteral("find"),
         {
             {QStringLiteral("20 find next, no match, {find}"), [&] { return find.results().noMatch; },
              QStringLiteral("QString::indexOf"), Goal::ratio(2)},
             {QStringLiteral("20 find next, no match, {find}, regex"), [&] { return find.results().noMatchRegex; },
              QStringLiteral("QRegularExpression::match"), Goal::ratio(2)},
             {QStringLiteral("20 count {matches} matches in {find}"), [&] { return find.results().count; },
              QStringLiteral("QString::indexOf loop"), Goal::ratio(2)},
             {QStringLiteral("20 longest block: a changed {find} searched and counted"),
              [&] { return find.results().longestBlock; },
              {},
              Goal::atMost(100, Ms)},
             {QStringLiteral("20 keystroke in {find}, line numbers shown"), [&] { return find.results().lineNumbers; },
              QStringLiteral("line numbers hidden"), Goal::ratio(1.1)},
             {QStringLiteral("20 replace all {matches} in {find}, shown, keystroke"),
              [&] { return find.results().replaceAll; }, QStringLiteral("QString::replace, then loaded"),
              Goal::ratio(2)},
         }},
        {QStringLiteral("highlighting"),
         {
             {QStringLiteral("11 open {large}, shown, keystroke, highlighted"), [&] { return highlighting.open(); },
              QStringLiteral("highlighting off"), Goal::ratio(1.1)},
             {QStringLiteral("11 memory after opening {large}, highlighted"), [&] { return highlighting.memory(); },
              QStringLiteral("highlighting off"), Goal::ratio(1.2), QStringLiteral("heap in use")},
             {QStringLiteral("11 keystroke in {large} at start, highlighted"),
              [&] { return highlighting.keystrokes()[0]; }, QStringLiteral("highlighting off"), Goal::ratio(1.2)},
             {QStringLiteral("11 keystroke in {large} at middle, highlighted"),
              [&] { return highlighting.keystrokes()[1]; }, QStringLiteral("highlighting off"), Goal::ratio(1.2)},
             {QStringLiteral("11 keystroke in {large} at end, highlighted"),
              [&] { return highlighting.keystrokes()[2]; }, QStringLiteral("highlighting off"), Goal::ratio(1.2)},
             {QStringLiteral("11 \"<!--\" typed at the start of {large}: keystroke until painted"),
              [&] { return highlighting.typedOpener(QStringLiteral("<!--")).keystroke; },
              QStringLiteral("a plain keystroke there"), Goal::ratio(2)},
             {QStringLiteral("11 \"<!--\" typed at the start of {large}: recoloured as far as it reaches"),
              [&] { return highlighting.typedOpener(QStringLiteral("<!--")).recoloured; },
              QStringLiteral("scanning all of it at once"), Goal::ratio(1.5), QStringLiteral("in the background")},
             {QStringLiteral("11 \"<script>\" typed at the start of {large}: keystroke until painted"),
              [&] { return highlighting.typedOpener(QStringLiteral("<script>")).keystroke; },
              QStringLiteral("a plain keystroke there"), Goal::ratio(2)},
             {QStringLiteral("11 \"<script>\" typed at the start of {large}: recoloured as far as it reaches"),
              [&] { return highlighting.typedOpener(QStringLiteral("<script>")).recoloured; },
              QStringLiteral("scanning all of it at once"), Goal::ratio(1.5), QStringLiteral("in the background")},
             {QStringLiteral("11 \"<!--\" typed at the start of {large} that closes no comment: recoloured to the end"),
              [&] { return highlighting.openerToTheEnd(); },
              QStringLiteral("every end state at once, as the background scans"), Goal::ratio(1.5),
              QStringLiteral("in the background")},
             {QStringLiteral("11 {oneLine} one line: {pages} page downs, keystroke, highlighted"),
              [&] { return highlighting.oneLine(); }, QStringLiteral("highlighting off"), Goal::ratio(1.5),
              QStringLiteral("longest step")},
             {QStringLiteral("11 {oneLine} one line: {pages} page downs, keystroke, highlighted: longest step"),
              [&] { return alone(highlighting.oneLine()); },
              {},
              Goal::atMost(100, Ms)},
         },
         [&] { highlighting.finish(); }},
        {QStringLiteral("processes"),
         {
             {QStringLiteral("6 start-up to document 1 ready"), [&] { return processes.startup(); },
              QStringLiteral("empty QMainWindow"), Goal::ratio(1.3)},
             {QStringLiteral("7 browser window, local page loaded"), [&] { return processes.browser(); },
              QStringLiteral("bare QWebEngineView"), Goal::ratio(1.3)},
             {QStringLiteral("8 memory after opening {large}"), [&] { return processes.memory().grown; },
              QStringLiteral("size on disk"), Goal::ratio(6), QStringLiteral("RSS growth")},
             {QStringLiteral("8 peak memory while opening"), [&] { return processes.memory().peak; },
              QStringLiteral("size on disk"), Goal::none(), QStringLiteral("peak RSS growth")},
             {QStringLiteral("10 memory after opening {large}, lines not grouped"),
              [&] { return processes.memory().ungrouped; }, QStringLiteral("lines grouped"), Goal::none()},
             {QStringLiteral("9 idle {idle} s: busiest timer"),
              [&] { return processes.idle().busiestTimer; },
              {},
              Goal::atMost(1, Figure::Unit::PerSecond),
              QStringLiteral("document and browser window")},
             {QStringLiteral("9 idle: all timer wake-ups"), [&] { return processes.idle().wakeUps; },
              QStringLiteral("bare Qt widgets, same content"), Goal::none()},
             {QStringLiteral("9 idle: CPU time per second"),
              [&] { return processes.idle().cpu; },
              {},
              Goal::none(),
              QStringLiteral("process and its helpers")},
         },
         {},
         true},
    };
}

// name is taken by value, so the caller's text stays as it was. With words holding "large" to "50
// MB", "1 open {large}, shown, keystroke" becomes "1 open 50 MB, shown, keystroke". A {word} with
// no entry in words is left in braces, and matching is case-sensitive.
QString caseName(QString name, const QHash<QString, QString> &words)
{
    // QString::replace changes every occurrence, so a word used twice in a name is filled in at
    // both places.
    for (auto word = words.begin(); word != words.end(); ++word)
        name.replace(QLatin1Char('{') + word.key() + QLatin1Char('}'), word.value());
    return name;
}
