/*
 * Scans the suffix and describes the first problem found, naming one character at most; the ".."
 * test needs neighbouring characters, so it follows the loop.
 */
#include "settings/FileSuffix.h"

namespace {

bool isControl(QChar c)
{
    // U+2028 and U+2029 break lines but belong to the separator categories, so the category test
    // alone would miss them.
    return c.category() == QChar::Other_Control || c.unicode() == 0x2028 || c.unicode() == 0x2029;
}

bool isForbiddenInFileName(QChar c)
{
    return QStringView(u"<>:\"|?*").contains(c);
}

} // namespace

std::optional<QString> fileSuffixProblem(const QString& suffix)
{
    for (const QChar c : suffix) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return QStringLiteral("съдържа разделител на път „%1“").arg(c);
        if (isControl(c))
            return QStringLiteral("съдържа управляващ знак (код %1)").arg(c.unicode());
        if (isForbiddenInFileName(c))
            return QStringLiteral("съдържа знака „%1“, който не може да бъде част от име на файл")
                .arg(c);
    }
    if (suffix.contains(QLatin1String("..")))
        return QStringLiteral("съдържа „..“");
    return std::nullopt;
}
