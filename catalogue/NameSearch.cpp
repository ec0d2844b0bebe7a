#include "catalogue/NameSearch.h"

#include <algorithm>

namespace {
inline char16_t Fold(char16_t c) {
    return char16_t(c - u'A') < 26 ? char16_t(c + (u'a' - u'A')) : c;
}
} // namespace

QString FoldAsciiLetters(QStringView text) {
    QString folded(text.size(), Qt::Uninitialized);
    std::transform(text.utf16(), text.utf16() + text.size(),
                   reinterpret_cast<char16_t*>(folded.data()), Fold);
    return folded;
}

bool ContainsFolded(QStringView text, QStringView foldedKey) {
    const qsizetype keyLength = foldedKey.size();
    if (keyLength == 0)
        return true;
    if (keyLength > text.size())
        return false;
    // Folds as it compares: no folded copy of every name. The key's first
    // character is looked for alone, the rest only where it is found.
    const char16_t* name = text.utf16();
    const char16_t* key = foldedKey.utf16();
    const char16_t first = key[0];
    const qsizetype last = text.size() - keyLength;
    for (qsizetype at = 0; at <= last; ++at) {
        if (Fold(name[at]) != first)
            continue;
        qsizetype matched = 1;
        while (matched < keyLength && Fold(name[at + matched]) == key[matched])
            ++matched;
        if (matched == keyLength)
            return true;
    }
    return false;
}
