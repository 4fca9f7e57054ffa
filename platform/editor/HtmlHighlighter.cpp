#include "platform/editor/HtmlHighlighter.h"

#include "platform/syntax/PackedState.h"
#include "platform/text/TextModel.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>

#include <limits>

namespace {

using State = HtmlScanner::State;

// A block whose text changed keeps its old end state with this bit set, so
// that the state it ends in now can be told from the one it ended in
// before. Packed states never reach it.
constexpr int Edited = 1 << 30;
constexpr int Unknown = -1;
// So many marked blocks that only a walk to the end finds them all.
constexpr int AllMarked = 1 << 29;

// The slices of background work: short enough that a keystroke or a page
// down that comes while one runs waits for it no more than a fraction of
// what it costs itself; long enough that starting one costs little of it.
constexpr qint64 SliceNs = 500'000;
// What a paint may scan at most to reach the blocks it shows with their
// right states; beyond, it shows them from the best state known at once.
constexpr qint64 OnDemandNs = 8'000'000;

// A block's colours, and what they were made from; they are still right
// while its text and the state it begins in stay the same.
class Colouring : public QTextBlockUserData
{
public:
    int from = 0;       // packed
    int generation = 0; // 0: the text changed since
    std::vector<HtmlScanner::Span> spans;
};

const std::vector<HtmlScanner::Span> NoSpans;

bool known(int userState)
{
    return userState != Unknown && !(userState & Edited);
}

} // namespace

HtmlHighlighter::HtmlHighlighter(TextModel *model, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_document(model->document())
{
    m_slices.setInterval(0);
    m_slices.setSingleShot(true);
    connect(&m_slices, &QTimer::timeout, this, &HtmlHighlighter::runSlice);
    connect(model, &TextModel::changed, this, &HtmlHighlighter::changed);
}

void HtmlHighlighter::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    clearColours();
    if (enabled) {
        m_dirtyFrom = 0;
        m_marked = AllMarked;
        m_slices.start();
    } else {
        m_slices.stop();
    }
}

void HtmlHighlighter::setTheme(const HighlightTheme &theme)
{
    m_theme = theme;
    ++m_generation;
    emit recoloured();
}

void HtmlHighlighter::setSuspended(bool suspended)
{
    m_suspended = suspended;
    if (!suspended && m_enabled && !isSettled())
        m_slices.start();
}

// Colours of blocks that are not shown cost memory but no time; they are
// dropped only when colours are switched off.
void HtmlHighlighter::clearColours()
{
    ++m_generation;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        // Edits made meanwhile leave no mark, so no state is kept either.
        block.setUserState(Unknown);
        if (block.userData())
            block.setUserData(nullptr);
    }
}

// Every block the change touched is to be scanned again; the state it ended
// in stays, marked, to tell whether the blocks after it need scanning too.
void HtmlHighlighter::changed(const TextChange &change)
{
    if (!m_enabled)
        return;
    QTextBlock block = m_document->findBlock(change.from);
    if (!block.isValid())
        return;
    m_dirtyFrom = std::min(m_dirtyFrom, block.blockNumber());
    // A load brings only new blocks, which no state is known for yet.
    if (m_suspended || change.replacedAll) {
        m_marked = AllMarked;
    } else {
        const int end = change.to;
        for (; block.isValid(); block = block.next()) {
            const int state = block.userState();
            if (known(state))
                block.setUserState(state | Edited);
            m_marked = std::min(m_marked + 1, AllMarked);
            if (auto *colouring = static_cast<Colouring *>(block.userData()))
                colouring->generation = 0;
            if (block.position() + block.length() > end)
                break;
        }
    }
    m_slices.start();
}

std::vector<int> HtmlHighlighter::loadedStates(QStringView text, bool lineSeparators, const BlockLimits &limits)
{
    std::vector<int> states;
    // The lines of a block are parted by '\n' here, and a U+2028 is a
    // character: the scanner reads the blocks as the slices read them.
    State end = HtmlScanner::Start;
    TextModel::forEachLoadedBlock(text, lineSeparators, limits, [&](QStringView block, bool startsLine) {
        const State start = states.empty() ? HtmlScanner::Start : goOn(end, !startsLine);
        end = HtmlScanner::endState(block, start, false);
        states.push_back(PackedState::pack(end));
    });
    return states;
}

bool HtmlHighlighter::adoptStates(const std::vector<int> &states)
{
    if (!m_enabled || qsizetype(states.size()) != m_document->blockCount())
        return false;
    auto state = states.begin();
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next())
        block.setUserState(*state++);
    m_dirtyFrom = m_document->blockCount();
    m_marked = 0;
    m_slices.stop();
    // What was painted while the text came in was painted without colours.
    emit recoloured();
    emit settledDown();
    return true;
}

bool HtmlHighlighter::isSettled() const
{
    return !m_enabled || m_dirtyFrom >= m_document->blockCount();
}

void HtmlHighlighter::settle()
{
    if (m_enabled)
        work(std::numeric_limits<qint64>::max(), std::numeric_limits<int>::max());
}

State HtmlHighlighter::startState(const QTextBlock &block) const
{
    const QTextBlock previous = block.previous();
    if (!previous.isValid())
        return HtmlScanner::Start;
    return goOn(storedState(previous.userState()), !TextModel::startsLine(block));
}

// The state a block keeps as its end state, as far as it is known.
State HtmlHighlighter::storedState(int userState)
{
    return userState == Unknown ? HtmlScanner::Start : PackedState::unpack(userState & ~Edited);
}

// The state a block begins in, from the one the block before it ended in.
State HtmlHighlighter::goOn(const State &previous, bool continuesLine)
{
    return continuesLine ? previous : HtmlScanner::lineBreak(previous);
}

State HtmlHighlighter::scanBlock(const QTextBlock &block, State start)
{
    bool separatorsBreakLines = false;
    const QString text = TextModel::blockText(block, &separatorsBreakLines);
    m_kinds.resize(size_t(text.size()));
    return HtmlScanner::scan(text, start, m_kinds.data(), separatorsBreakLines);
}

// Brings states up to date from the first block that may be wrong, until
// the budget is spent or the blocks before untilBlock are all right; true
// when any state changed. A block whose state is right and that begins in a
// state that did not change is passed without scanning it.
bool HtmlHighlighter::work(qint64 budgetNs, int untilBlock)
{
    QElapsedTimer clock;
    clock.start();
    bool changedAny = false;
    QTextBlock block = m_document->findBlockByNumber(m_dirtyFrom);
    int number = m_dirtyFrom;
    bool startChanged = true;
    // What the block before ended in, carried along rather than read again,
    // and unpacked only when a block is scanned after one that was not.
    int previous = block.isValid() && block.previous().isValid() ? block.previous().userState() : Unknown;
    State previousEnd;
    bool previousUnpacked = false;
    for (; block.isValid(); block = block.next(), ++number) {
        if (number >= untilBlock || clock.nsecsElapsed() > budgetNs) {
            if (startChanged)
                beginsOtherwise(block);
            m_dirtyFrom = number;
            return changedAny;
        }
        const int stored = block.userState();
        if (!startChanged && known(stored)) {
            // Past the last block that an edit marked, every state is right.
            if (m_marked == 0) {
                m_dirtyFrom = m_document->blockCount();
                return changedAny;
            }
            previous = stored;
            previousUnpacked = false;
            continue;
        }
        if (!previousUnpacked)
            previousEnd = storedState(previous);
        bool separatorsBreakLines = false;
        const QString text = TextModel::blockText(block, &separatorsBreakLines);
        const State start = number == 0 ? HtmlScanner::Start : goOn(previousEnd, !TextModel::startsLine(block));
        // Only the end state is kept: the colours of blocks come when they
        // are shown.
        const State end = HtmlScanner::endState(text, start, separatorsBreakLines);
        const int packed = PackedState::pack(end);
        if (!known(stored))
            m_marked = std::max(m_marked - 1, 0);
        startChanged = stored == Unknown || (stored & ~Edited) != packed;
        changedAny = changedAny || startChanged;
        block.setUserState(packed);
        previous = packed;
        previousEnd = end;
        previousUnpacked = true;
    }
    m_dirtyFrom = number;
    m_marked = 0;
    return changedAny;
}

// The block begins in another state than the one its state was found
// from; it is marked as an edited one is, so that it is scanned however the
// work goes on: an edit above it meanwhile starts the work over from there,
// and it could otherwise stop at a block that ends as it did before.
void HtmlHighlighter::beginsOtherwise(QTextBlock block)
{
    if (!block.isValid() || !known(block.userState()))
        return;
    block.setUserState(block.userState() | Edited);
    m_marked = std::min(m_marked + 1, AllMarked);
}

void HtmlHighlighter::runSlice()
{
    if (!m_enabled || m_suspended || isSettled())
        return;
    const bool changedAny = work(SliceNs, std::numeric_limits<int>::max());
    if (changedAny)
        emit recoloured();
    if (isSettled())
        emit settledDown();
    else
        m_slices.start();
}

bool HtmlHighlighter::colour(const QTextBlock &first, const QTextBlock &last, int *from, int *to)
{
    if (!m_enabled || m_suspended || !first.isValid())
        return false;
    const int firstNumber = first.blockNumber();
    if (m_dirtyFrom < firstNumber)
        work(OnDemandNs, firstNumber);
    const bool changedAny = colourBlocks(first, last.isValid() ? last.blockNumber() : firstNumber, from, to);
    if (!isSettled() && !m_slices.isActive())
        m_slices.start();
    return changedAny;
}

bool HtmlHighlighter::colourBlocks(const QTextBlock &first, int lastNumber, int *from, int *to)
{
    bool changedAny = false;
    QTextBlock block = first;
    for (int number = first.blockNumber(); block.isValid() && number <= lastNumber; block = block.next(), ++number) {
        const State start = startState(block);
        const int packedStart = PackedState::pack(start);
        auto *colouring = static_cast<Colouring *>(block.userData());
        if (colouring && colouring->generation == m_generation && colouring->from == packedStart
            && known(block.userState()))
            continue;
        const State end = scanBlock(block, start);
        // The first block whose state may be wrong, begun in a right state,
        // is now right, and so the slices need not scan it again.
        if (number == m_dirtyFrom) {
            const int stored = block.userState();
            const int packed = PackedState::pack(end);
            if (!known(stored))
                m_marked = std::max(m_marked - 1, 0);
            block.setUserState(packed);
            ++m_dirtyFrom;
            if (stored == Unknown || (stored & ~Edited) != packed)
                beginsOtherwise(block.next());
        }
        std::vector<HtmlScanner::Span> spans = HtmlScanner::spans(m_kinds.data(), int(m_kinds.size()));
        if (!colouring) {
            colouring = new Colouring;
            block.setUserData(colouring);
        }
        // Colours that come out as they were need no painting for their
        // sake: an edited block is painted again anyway, and one that only
        // began in another state mostly stays as it was.
        const bool same = (colouring->generation == 0 || colouring->generation == m_generation)
            && std::equal(spans.begin(), spans.end(), colouring->spans.begin(), colouring->spans.end(),
                          [](const HtmlScanner::Span &a, const HtmlScanner::Span &b) {
                              return a.start == b.start && a.length == b.length && a.kind == b.kind;
                          });
        colouring->spans = std::move(spans);
        colouring->from = packedStart;
        colouring->generation = m_generation;
        if (same)
            continue;
        changedAny = true;
        if (from) {
            if (*from < 0)
                *from = number;
            *to = number;
        }
    }
    return changedAny;
}

const std::vector<HtmlScanner::Span> &HtmlHighlighter::spans(const QTextBlock &block) const
{
    const auto *colouring = static_cast<const Colouring *>(block.userData());
    if (!m_enabled || !colouring || colouring->generation != m_generation)
        return NoSpans;
    return colouring->spans;
}

State HtmlHighlighter::stateAt(int position)
{
    const QTextBlock block = m_document->findBlock(position);
    if (!block.isValid())
        return HtmlScanner::Start;
    if (m_enabled && m_dirtyFrom < block.blockNumber())
        work(std::numeric_limits<qint64>::max(), block.blockNumber());
    bool separatorsBreakLines = false;
    const QString text = TextModel::blockText(block, &separatorsBreakLines).left(position - block.position());
    m_kinds.resize(size_t(text.size()));
    return HtmlScanner::scan(text, startState(block), m_kinds.data(), separatorsBreakLines);
}

void HtmlHighlighter::RunWriter::write(QStringView piece)
{
    m_kinds.resize(size_t(piece.size()));
    // Every line break of such text is '\n'; a U+2028 in it is a character.
    m_state = HtmlScanner::scan(piece, m_state, m_kinds.data(), false);
    qsizetype i = 0;
    while (i < piece.size()) {
        const HtmlScanner::Kind kind = m_kinds[size_t(i)];
        qsizetype j = i + 1;
        while (j < piece.size() && m_kinds[size_t(j)] == kind)
            ++j;
        m_runs(piece.mid(i, j - i), kind);
        i = j;
    }
}
