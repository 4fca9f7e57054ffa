#include "platform/syntax/PackedState.h"

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

using State = HtmlScanner::State;

// The packed form has 29 bits; the 30th tells a place in the table.
constexpr int Interned = 1 << 29;

// Which of a state's parts its packed form holds besides the markup's.
enum Region : unsigned { MarkupOnly, WithScript, WithStyle };

class BitWriter
{
public:
    void put(unsigned value, int width)
    {
        m_fits = m_fits && (value >> width) == 0;
        m_value |= (value & ((1u << width) - 1)) << m_used;
        m_used += width;
    }
    int value() const { return m_fits && m_used <= 29 ? int(m_value) : -1; }

private:
    unsigned m_value = 0;
    int m_used = 0;
    bool m_fits = true;
};

class BitReader
{
public:
    explicit BitReader(unsigned value)
        : m_value(value)
    {
    }
    template <typename T>
    void get(T &field, int width)
    {
        field = T((m_value >> m_used) & ((1u << width) - 1));
        m_used += width;
    }

private:
    unsigned m_value;
    int m_used = 0;
};

// One layout for each region; what a layout leaves out must be as a fresh
// state has it, which pack() checks by unpacking.
template <typename Bits>
void layout(Bits &bits, Region region, State &state)
{
    const auto field = [&bits](auto &value, int width) {
        if constexpr (std::is_same_v<Bits, BitWriter>)
            bits.put(unsigned(value), width);
        else
            bits.get(value, width);
    };
    field(state.mode, 5);
    field(state.element, 4);
    switch (region) {
    case MarkupOnly:
        field(state.step, 3);
        field(state.attribute, 2);
        field(state.textEnd, 4);
        field(state.textEndMatched, 4);
        field(state.nameFirst, 3);
        field(state.nameLength, 2);
        break;
    case WithScript:
        field(state.textEnd, 4);
        field(state.script.mode, 4);
        field(state.script.step, 3);
        field(state.script.regexAllowed, 1);
        field(state.script.depth, 2);
        field(state.script.braces[0], 2);
        field(state.script.braces[1], 2);
        break;
    case WithStyle:
        field(state.attribute, 2);
        field(state.textEnd, 2);
        field(state.css.mode, 4);
        field(state.css.step, 4);
        field(state.css.groups, 2);
        field(state.css.declarations, 1);
        field(state.css.groupNext, 1);
        field(state.css.attribute, 1);
        break;
    }
}

// The table of states that do not fit, each at the place it was first put
// in; a load fills states on a thread of its own while the window reads
// them, so the table is shared under a lock.
class Table
{
public:
    int place(const State &state)
    {
        const std::string key = keyOf(state);
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_places.find(key);
        if (found != m_places.end())
            return found->second;
        const int place = int(m_states.size());
        m_states.push_back(state);
        m_places.emplace(key, place);
        return place;
    }
    State state(int place)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return place >= 0 && place < int(m_states.size()) ? m_states[size_t(place)] : State();
    }

private:
    static std::string keyOf(const State &state)
    {
        std::string key;
        for (const quint8 byte : {state.mode, state.step, state.element, state.attribute, state.nameFirst,
                                  state.nameLength, state.textEnd, state.textEndMatched})
            key += char(byte);
        key += char(state.script.mode);
        key += char(state.script.step);
        key += char(state.script.regexAllowed);
        key += char(state.script.depth);
        for (const quint8 braces : state.script.braces)
            key += char(braces);
        for (const quint8 byte : {state.css.mode, state.css.step, state.css.groups, quint8(state.css.declarations),
                                  quint8(state.css.groupNext), quint8(state.css.attribute)})
            key += char(byte);
        return key;
    }

    std::mutex m_mutex;
    std::deque<State> m_states;
    std::unordered_map<std::string, int> m_places;
};

Table &table()
{
    static Table table;
    return table;
}

const ScriptScanner::State FreshScript;
const CssScanner::State FreshStyle;

Region regionOf(const State &state)
{
    if (state.script != FreshScript)
        return WithScript;
    if (state.css != FreshStyle)
        return WithStyle;
    return MarkupOnly;
}

} // namespace

namespace {

// The last state packed on this thread, and what it packed to: the ends of
// neighbouring blocks are mostly alike.
struct LastPacked
{
    State state;
    int packed = -1;
};
thread_local LastPacked last;

} // namespace

int PackedState::pack(const State &state)
{
    if (last.packed >= 0 && last.state == state)
        return last.packed;
    last.state = state;
    last.packed = packCompact(state);
    return last.packed;
}

int PackedState::packCompact(const State &state)
{
    const Region region = regionOf(state);
    BitWriter bits;
    bits.put(region, 2);
    State copy = state;
    layout(bits, region, copy);
    const int packed = bits.value();
    if (packed >= 0 && unpack(packed) == state)
        return packed;
    return Interned | table().place(state);
}

State PackedState::unpack(int packed)
{
    if (packed == last.packed)
        return last.state;
    if (packed & Interned)
        return table().state(packed & (Interned - 1));
    BitReader bits{unsigned(packed)};
    unsigned region = 0;
    bits.get(region, 2);
    State state;
    layout(bits, Region(region), state);
    return state;
}
