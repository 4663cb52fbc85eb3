#include "exchange/NumberText.h"

#include <QLocale>
#include <cmath>

namespace zelta::exchange {

QString NumberText::general(double value) {
    if (std::isnan(value) || std::isinf(value)) return QStringLiteral("#NUM!");
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        return QString::number(static_cast<qint64>(value));
    }
    QString text = QString::number(value, 'g', 15);
    text.replace(u'e', u'E');
    return text;
}

QString NumberText::formatted(double value, const QString& numberFormat) {
    // Only the first section (positive numbers) matters for what we write.
    const QString section = numberFormat.section(u';', 0, 0);
    const bool grouped =
        section.contains(QStringLiteral("#,##0")) || section.contains(QStringLiteral("#,#0"));
    const qsizetype zero = section.indexOf(u'0');
    if (zero < 0 || section.contains(u'@')) return general(value);
    int decimals = 0;
    const qsizetype point = section.indexOf(u'.', zero);
    if (point >= 0) {
        for (qsizetype i = point + 1; i < section.size() && section[i] == u'0'; ++i) ++decimals;
    }
    QLocale c = QLocale::c();
    c.setNumberOptions(grouped ? QLocale::NumberOptions{} : QLocale::OmitGroupSeparator);
    QString text = c.toString(value, 'f', decimals);
    // "_x" leaves the width of x blank, here usually one space after the amount.
    const qsizetype pad = section.lastIndexOf(u'_');
    if (pad >= 0 && pad + 1 < section.size()) text += u' ';
    return text;
}

}  // namespace zelta::exchange
