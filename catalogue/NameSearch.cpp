#include "catalogue/NameSearch.h"

#include <algorithm>

namespace {
inline char16_t Fold(char16_t c) {
    return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}
} // namespace

QString FoldAsciiLetters(QStringView text) {
    QString folded(text.size(), Qt::Uninitialized);
    std::transform(text.utf16(), text.utf16() + text.size(),
                   reinterpret_cast<char16_t*>(folded.data()), Fold);
    return folded;
}

bool ContainsFolded(QStringView text, QStringView foldedKey) {
    if (foldedKey.isEmpty())
        return true;
    if (foldedKey.size() > text.size())
        return false;
    // Folds as it compares: no folded copy of every name.
    const char16_t* begin = text.utf16();
    const char16_t* end = begin + text.size();
    const char16_t* key = foldedKey.utf16();
    return std::search(begin, end, key, key + foldedKey.size(),
                       [](char16_t c, char16_t k) { return Fold(c) == k; }) != end;
}
