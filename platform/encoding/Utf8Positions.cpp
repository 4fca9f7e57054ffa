#include "platform/encoding/Utf8Positions.h"

#include <algorithm>

namespace {

constexpr qsizetype Stretch = 64;
// A mark about every this many bytes: a question then reads at most these.
constexpr qsizetype StretchesPerMark = 1024;

bool continues(uchar byte)
{
    return (byte & 0xC0) == 0x80;
}

// UTF-16 code units that these bytes add to the text: every byte but a
// continuation starts a unit, a four-byte sequence starts two, and a "\r\n"
// is one. Counted apart and without a branch, so that the compiler counts
// many bytes at once.
qsizetype unitsIn(const uchar *bytes, bool crlf)
{
    uchar starts = 0, pairs = 0, returns = 0;
    for (int i = 0; i < Stretch; ++i) {
        const uchar byte = bytes[i];
        starts += !continues(byte);
        pairs += byte >= 0xF0;
        returns += byte == '\r';
    }
    return qsizetype(starts) + pairs - (crlf ? returns : 0);
}

} // namespace

// A count of whole stretches can stop inside a character; this steps back
// to where it begins.
Utf8Positions::Mark Utf8Positions::startOf(QByteArrayView bytes, qsizetype offset, qsizetype index) const
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    if (offset == 0 || offset >= size)
        return {offset, index};
    if (m_crlf && data[offset] == '\n' && data[offset - 1] == '\r')
        return {offset - 1, index}; // the '\r' counted nothing, the '\n' counts the break
    if (!continues(data[offset]))
        return {offset, index};
    while (offset > 0 && continues(data[offset]))
        --offset;
    return {offset, index - (data[offset] >= 0xF0 ? 2 : 1)};
}

void Utf8Positions::markAll(QByteArrayView bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    m_marks.append({0, 0});
    qsizetype index = 0;
    qsizetype stretches = 0;
    for (qsizetype offset = 0; size - offset >= Stretch; offset += Stretch) {
        index += unitsIn(data + offset, m_crlf);
        if (++stretches % StretchesPerMark == 0)
            m_marks.append(startOf(bytes, offset + Stretch, index));
    }
}

qsizetype Utf8Positions::offset(QByteArrayView bytes, qsizetype index)
{
    if (index < 0)
        return -1;
    if (m_marks.isEmpty())
        markAll(bytes);
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();

    const auto after = std::upper_bound(m_marks.cbegin(), m_marks.cend(), index,
                                        [](qsizetype wanted, const Mark &mark) { return wanted < mark.index; });
    Mark at = *(after - 1);
    qsizetype offset = at.offset;
    qsizetype counted = at.index;
    bool moved = false;
    for (; size - offset >= Stretch; offset += Stretch, moved = true) {
        const qsizetype units = unitsIn(data + offset, m_crlf);
        if (counted + units > index)
            break;
        counted += units;
    }
    if (moved)
        at = startOf(bytes, offset, counted);
    else
        at = {offset, counted};

    while (at.index < index && at.offset < size) {
        const uchar byte = data[at.offset];
        const qsizetype length = byte < 0x80 ? (m_crlf && byte == '\r' ? 2 : 1)
            : byte >= 0xF0                   ? 4
            : byte >= 0xE0                   ? 3
                                             : 2;
        const qsizetype units = byte >= 0xF0 ? 2 : 1;
        if (at.index + units > index)
            return -1;
        at.offset = qMin(size, at.offset + length);
        at.index += units;
    }
    return at.index == index ? at.offset : -1;
}
