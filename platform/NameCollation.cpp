/*
 * Builds the collator that orders names: letter case is ignored, digits compare as characters
 * ("10" before "2"), and punctuation counts.
 */
#include "platform/NameCollation.h"

#include <QLocale>

QCollator NameCollator() {
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::Chinese, QLocale::China);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    collator.setIgnorePunctuation(false);
    return collator;
}
