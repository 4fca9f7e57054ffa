/*
 * Fuzz target that reads arbitrary bytes as a registry hive under a root name and checks that its
 * lookups agree: the root key is there, one value's lookup gives the same type and data whatever
 * the case of its names, and a value found belongs to a key that exists. An empty string means
 * every check held.
 */
#include "FuzzTargets.h"

#include "platform/registry/RegistryHive.h"

namespace FuzzTargets {

QString registryHive(const QByteArray &bytes)
{
    const RegistryHive hive = RegistryHive::fromBytes(bytes, QStringLiteral("HKEY_LOCAL_MACHINE"));
    if (!hive.hasKey(QString()) || hive.keyCount() < 1)
        return QStringLiteral("the root key went missing");

    // The lookups the System Information launcher makes, in every spelling of
    // case, must agree with each other.
    const QString key = QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools\\MSINFO");
    const std::optional<RegistryValue> path = hive.value(key, QStringLiteral("PATH"));
    const std::optional<RegistryValue> folded = hive.value(key.toLower(), QStringLiteral("path"));
    if (path.has_value() != folded.has_value() || (path && (path->type != folded->type || path->data != folded->data)))
        return QStringLiteral("a lookup depends on the case of its names");
    if (path && !hive.hasKey(key))
        return QStringLiteral("a value belongs to a key that is not there");
    // The result is discarded; the call only exercises a lookup on a key whose name starts like
    // the one above.
    hive.value(QStringLiteral("SOFTWARE\\Microsoft\\Shared Tools Location"), QStringLiteral("MSINFO"));
    return {};
}

} // namespace FuzzTargets
