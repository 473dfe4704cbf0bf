#include "common/OneLineText.h"

#include "common/Cp1251.h"

QString oneLineText(QByteArrayView field)
{
    QByteArray flat;
    flat.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\f' && i + 1 < field.size() && field[i + 1] == '\t') {
            flat += ' ';
            ++i;
        } else {
            flat += (c == '\t' || c == '\f') ? ' ' : c;
        }
    }
    return Cp1251::toText(flat);
}
