/*
 * Builds an in-memory copy of one registry root from the text of a registry export. fromBytes
 * picks the text encoding, then RegistryHiveReader walks the lines in order: a section line sets
 * or deletes the current key, and each value line after it is parsed and stored under that key, or
 * dropped when no key is current. Keys live in a sorted map from case-folded paths to hashes of
 * case-folded value names, so lookups fold their arguments the same way, and deleting a key can
 * erase its subkeys as one contiguous run. The reader writes into the hive's private map directly
 * as a friend.
 */
#include "platform/registry/RegistryHive.h"

#include <QStringDecoder>
#include <QStringList>

namespace {

// Value type codes as stored in RegistryValue::type; the reader builds values of these types
// itself, and any other hex(N) type is kept with its bytes as written.
constexpr quint32 RegSz = 1;
constexpr quint32 RegExpandSz = 2;
constexpr quint32 RegBinary = 3;
constexpr quint32 RegDword = 4;
constexpr quint32 RegMultiSz = 7;

QString decodeText(const QByteArray &bytes)
{
    // The byte order mark is cut before decoding so that it does not become a leading character of
    // the header line.
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    // An 8-bit file that is not valid UTF-8 was written in a Windows code
    // page; Latin-1 keeps every byte and gets the common characters right.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    // hasError covers the whole decode, so one invalid sequence anywhere sends the entire file
    // through Latin-1.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// Reads a quoted name or string starting at text[pos] == '"', undoing the
// escapes of a backslash and of a quote; pos ends up just past the closing
// quote.
std::optional<QString> readQuoted(const QString &text, qsizetype &pos)
{
    // Anything but an opening quote at pos is not a quoted item, and pos is left unchanged.
    if (pos >= text.size() || text.at(pos) != u'"')
        return std::nullopt;
    QString result;
    for (qsizetype i = pos + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'"') {
            pos = i + 1;
            return result;
        }
        // Only a backslash before a backslash or a quote is an escape; before any other character
        // it is kept, so the file text x\\z gives x\z while x\tz keeps its backslash.
        if (c == u'\\' && i + 1 < text.size() && (text.at(i + 1) == u'\\' || text.at(i + 1) == u'"'))
            ++i;
        result.append(text.at(i));
    }
    // With no closing quote before the end of the line, the item is refused and pos stays where it
    // was.
    return std::nullopt;
}

std::optional<quint32> readHexNumber(QStringView digits)
{
    // At most eight digits, so the result always fits in 32 bits: "1A" gives 1*16+10 = 26, and
    // "ffffffff" is the largest accepted.
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    quint32 number = 0;
    for (QChar c : digits) {
        const char16_t u = c.unicode();
        quint32 digit = 0;
        if (u >= u'0' && u <= u'9')
            digit = u - u'0';
        else if (u >= u'a' && u <= u'f')
            digit = u - u'a' + 10;
        else if (u >= u'A' && u <= u'F')
            digit = u - u'A' + 10;
        else
            return std::nullopt;
        number = number * 16 + digit;
    }
    return number;
}

// "aa,bb,cc" with an optional comma at the end, as the exports write it.
std::optional<QByteArray> readHexBytes(QStringView list)
{
    QByteArray bytes;
    const QList<QStringView> tokens = list.split(u',');
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const QStringView token = tokens.at(i).trimmed();
        // Only the last token may be empty, which is the trailing comma: "aa,bb," yields two bytes
        // and an empty list yields none, but "aa,,bb" is refused.
        if (token.isEmpty() && i == tokens.size() - 1)
            break;
        // Tokens longer than two digits are refused, which keeps each value within one byte.
        const std::optional<quint32> byte = token.size() <= 2 ? readHexNumber(token) : std::nullopt;
        if (!byte)
            return std::nullopt;
        bytes.append(char(*byte));
    }
    return bytes;
}

bool startsWithNoCase(QStringView text, QStringView prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

// Holds the parse state carried from line to line: the encoding that the header announced and the
// key that value lines belong to.
class RegistryHiveReader
{
public:
    RegistryHiveReader(RegistryHive &hive, const QString &rootName)
        : m_hive(hive)
        , m_rootName(rootName)
    {
    }

    void read(const QString &text)
    {
        // A trailing carriage return is chopped from each line, so CRLF and LF files read alike.
        QStringList lines = text.split(u'\n');
        for (QString &line : lines) {
            if (line.endsWith(u'\r'))
                line.chop(1);
        }
        // Without one of the two known headers nothing is read, and the hive keeps only the root
        // key that fromBytes inserted.
        const QString header = lines.value(0).trimmed();
        if (header == QLatin1String("REGEDIT4"))
            m_unicode = false;
        else if (header == QLatin1String("Windows Registry Editor Version 5.00"))
            m_unicode = true;
        else
            return;

        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString line = lines.at(i).trimmed();
            if (line.isEmpty() || line.startsWith(u';'))
                continue;
            // readValue takes i by reference and advances it past any continuation lines it joins,
            // so the loop resumes after them.
            if (line.startsWith(u'['))
                readSection(line);
            else
                readValue(line, lines, i);
        }
    }

private:
    void readSection(const QString &line)
    {
        // Cleared first, so values after a malformed, foreign-root or deleting section have no key
        // to land in and are dropped.
        m_currentKey.reset();
        if (!line.endsWith(u']') || line.size() < 2)
            return;
        QString name = line.mid(1, line.size() - 2);
        // A section written as [-path] deletes the key and its subkeys instead of creating it.
        const bool deletion = name.startsWith(u'-');
        if (deletion)
            name.remove(0, 1);
        const std::optional<QString> path = pathBelowRoot(name);
        if (!path)
            return;
        if (deletion) {
            m_hive.removeKey(*path);
            return;
        }
        // addKey also creates every missing ancestor, so hasKey answers for each level of the
        // path.
        m_hive.addKey(*path);
        m_currentKey = *path;
    }

    // The folded path below our root, or nothing for another root or a name
    // with an empty part.
    std::optional<QString> pathBelowRoot(const QString &name) const
    {
        // With root HKEY_LOCAL_MACHINE, the name HKEY_LOCAL_MACHINE\Software\Foo gives
        // "software\foo", the bare root name gives the root itself, and a trailing or doubled
        // backslash gives nothing.
        QStringList parts = name.split(u'\\');
        if (parts.first().compare(m_rootName, Qt::CaseInsensitive) != 0)
            return std::nullopt;
        parts.removeFirst();
        for (const QString &part : parts) {
            if (part.isEmpty())
                return std::nullopt;
        }
        return parts.join(u'\\').toCaseFolded();
    }

    void readValue(const QString &line, const QStringList &lines, qsizetype &index)
    {
        qsizetype pos = 0;
        QString name;
        // @ names the key's default value, which is kept under the empty name.
        if (line.startsWith(u'@')) {
            pos = 1;
        } else {
            const std::optional<QString> quoted = readQuoted(line, pos);
            if (!quoted)
                return;
            name = *quoted;
        }
        while (pos < line.size() && line.at(pos).isSpace())
            ++pos;
        if (pos >= line.size() || line.at(pos) != u'=')
            return;
        QString data = line.mid(pos + 1).trimmed();
        if (startsWithNoCase(data, u"hex")) {
            while (data.endsWith(u'\\') && index + 1 < lines.size()) {
                data.chop(1);
                data += lines.at(++index).trimmed();
            }
        }
        // The continuation lines are consumed before this check, so a value in a dropped section
        // does not leave its tail lines to be read as values of their own.
        if (!m_currentKey)
            return;

        // readSection inserted this key, and no deletion can run before the next section resets
        // m_currentKey, so the lookup finds the existing entry.
        RegistryHive::Values &values = m_hive.m_keys[*m_currentKey];
        const QString foldedName = name.toCaseFolded();
        // A value whose data cannot be parsed leaves any earlier value of that name as it was.
        if (data == QLatin1String("-")) {
            values.remove(foldedName);
            return;
        }
        if (const std::optional<RegistryValue> value = readData(data))
            values.insert(foldedName, *value);
    }

    std::optional<RegistryValue> readData(const QString &data) const
    {
        // A quoted string must end the line; anything after its closing quote refuses the value.
        if (data.startsWith(u'"')) {
            qsizetype pos = 0;
            const std::optional<QString> text = readQuoted(data, pos);
            if (!text || !QStringView(data).mid(pos).trimmed().isEmpty())
                return std::nullopt;
            // Stored with its terminating zero, as the registry keeps strings.
            return RegistryValue{RegSz, text->toLocal8Bit() + '\0'};
        }
        if (startsWithNoCase(data, u"dword:")) {
            const std::optional<quint32> number = readHexNumber(QStringView(data).mid(6));
            if (!number)
                return std::nullopt;
            // Stored little-endian: dword:00000102 gives the bytes 02 01 00 00.
            QByteArray bytes(4, '\0');
            for (int i = 0; i < 4; ++i)
                bytes[i] = char((*number >> (8 * i)) & 0xFF);
            return RegistryValue{RegDword, bytes};
        }
        if (startsWithNoCase(data, u"hex:")) {
            const std::optional<QByteArray> bytes = readHexBytes(QStringView(data).mid(4));
            if (!bytes)
                return std::nullopt;
            return RegistryValue{RegBinary, *bytes};
        }
        if (startsWithNoCase(data, u"hex(")) {
            // The type between the parentheses is hex, so hex(7): gives type 7; it must be one to
            // eight hex digits.
            const qsizetype close = data.indexOf(u"):");
            if (close < 0)
                return std::nullopt;
            const std::optional<quint32> type = readHexNumber(QStringView(data).mid(4, close - 4));
            const std::optional<QByteArray> bytes = readHexBytes(QStringView(data).mid(close + 2));
            if (!type || !bytes)
                return std::nullopt;
            return RegistryValue{*type, textData(*type, *bytes)};
        }
        return std::nullopt;
    }

    // Unicode exports write the string types in UTF-16LE; the program reads
    // the registry in its 8-bit code page, so they are kept in that.
    QByteArray textData(quint32 type, const QByteArray &bytes) const
    {
        // REGEDIT4 files and types other than the three string types keep their bytes as written.
        if (!m_unicode || (type != RegSz && type != RegExpandSz && type != RegMultiSz))
            return bytes;
        return QString(QStringDecoder(QStringDecoder::Utf16LE).decode(bytes)).toLocal8Bit();
    }

    RegistryHive &m_hive;
    QString m_rootName;
    bool m_unicode = false;
    std::optional<QString> m_currentKey;
};

RegistryHive RegistryHive::fromBytes(const QByteArray &bytes, const QString &rootName)
{
    RegistryHive hive;
    // The root key exists even when the header is wrong and nothing else is read.
    hive.m_keys.insert(QString(), {});
    RegistryHiveReader(hive, rootName).read(decodeText(bytes));
    return hive;
}

bool RegistryHive::hasKey(const QString &path) const
{
    return m_keys.contains(path.toCaseFolded());
}

std::optional<RegistryValue> RegistryHive::value(const QString &path, const QString &name) const
{
    const auto key = m_keys.constFind(path.toCaseFolded());
    if (key == m_keys.cend())
        return std::nullopt;
    const auto value = key->constFind(name.toCaseFolded());
    if (value == key->cend())
        return std::nullopt;
    return *value;
}

void RegistryHive::addKey(const QString &foldedPath)
{
    // Every prefix ending before a backslash is an ancestor: a\b\c inserts a, then a\b, then
    // a\b\c. Each is inserted only if missing, so the values of an existing key survive.
    qsizetype end = foldedPath.indexOf(u'\\');
    while (end >= 0) {
        if (!m_keys.contains(foldedPath.left(end)))
            m_keys.insert(foldedPath.left(end), {});
        end = foldedPath.indexOf(u'\\', end + 1);
    }
    if (!m_keys.contains(foldedPath))
        m_keys.insert(foldedPath, {});
}

void RegistryHive::removeKey(const QString &foldedPath)
{
    // The root itself cannot be deleted, only what lies below it.
    if (foldedPath.isEmpty())
        return;
    m_keys.remove(foldedPath);
    const QString below = foldedPath + u'\\';
    // Subkeys of a\b all begin with "a\b\", and in the sorted map such keys sit together from the
    // lower bound on, so erasing stops at the first key without that prefix; a sibling such as
    // a\bc is untouched because the prefix includes the backslash.
    auto it = m_keys.lowerBound(below);
    while (it != m_keys.end() && it.key().startsWith(below))
        it = m_keys.erase(it);
}
