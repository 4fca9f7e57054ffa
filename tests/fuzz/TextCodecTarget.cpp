#include "FuzzTargets.h"

#include "platform/encoding/TextCodec.h"

namespace FuzzTargets {

QString textCodec(const QByteArray &bytes)
{
    const DecodedText decoded = TextCodec::decode(bytes);
    // A file whose text cannot give its bytes back (mixed line endings) keeps
    // its own bytes for an unchanged save; every other one must round-trip.
    if (!decoded.exact)
        return {};
    const EncodedText saved = TextCodec::encode(decoded.text, decoded.format);
    if (saved.bytes != bytes)
        return QStringLiteral("decoding and encoding again changed the bytes");
    if (!(saved.format == decoded.format))
        return QStringLiteral("saving unchanged text changed its format");
    return {};
}

} // namespace FuzzTargets
