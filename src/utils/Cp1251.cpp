#include "utils/Cp1251.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace Cp1251 {

QString toText(QByteArrayView bytes)
{
    QStringDecoder decoder("windows-1251");
    QString text = decoder.decode(bytes);
    return text;
}

std::optional<QByteArray> fromText(const QString& text)
{
    QStringEncoder encoder("windows-1251");
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

std::optional<QChar> firstUnstorable(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype len = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        if (!fromText(text.mid(i, len)))
            return text.at(i);
        i += len - 1;
    }
    return std::nullopt;
}

} // namespace Cp1251
