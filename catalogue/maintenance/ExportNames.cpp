#include "catalogue/maintenance/ExportNames.h"

#include "catalogue/maintenance/CatalogueTree.h"

#include <algorithm>
#include <numeric>
#include <QSet>

namespace {

constexpr int NoteSuffixBytes = 4; // ".txt"

QByteArray NaturalName(const TreeItem& item) {
    return (item.isFolder() ? item.name : item.name + item.ext).toUtf8();
}

bool FileSystemTakes(const QByteArray& name) {
    return !name.isEmpty() && name != "." && name != ".." && name != FolderNoteName &&
           !name.contains('/') && !name.contains('\0') &&
           name.size() + NoteSuffixBytes <= LongestFileName;
}

QByteArray Escape(const QByteArray& text) {
    QByteArray escaped;
    for (const char c : text) {
        if (c == '%')
            escaped += "%25";
        else if (c == '/')
            escaped += "%2F";
        else if (c == '\0')
            escaped += "%00";
        else
            escaped += c;
    }
    return escaped;
}

// The first bytes of an escaped UTF-8 text, at most limit, never ending inside
// a character or an escape.
QByteArray Cut(const QByteArray& text, qsizetype limit) {
    if (text.size() <= limit)
        return text;
    qsizetype end = std::max<qsizetype>(limit, 0);
    while (end > 0 && (uchar(text[end]) & 0xC0) == 0x80)
        --end;
    for (qsizetype back = 1; back <= 2 && end - back >= 0; ++back)
        if (text[end - back] == '%') {
            end -= back;
            break;
        }
    return text.left(end);
}

QByteArray ChangedName(const TreeItem& item, const QByteArray& tag) {
    constexpr qsizetype Room = LongestFileName - NoteSuffixBytes;
    const QByteArray name = Escape(item.name.toUtf8());
    QByteArray ext = item.isFolder() ? QByteArray() : Escape(item.ext.toUtf8());
    // An extension too long for any name is cut as well, after the name has
    // had its share: half the room, or what it needs of it.
    const qsizetype extRoom = Room - tag.size() - std::min(name.size(), Room / 2);
    ext = Cut(ext, std::max<qsizetype>(extRoom, 0));
    return Cut(name, Room - tag.size() - ext.size()) + tag + ext;
}

} // namespace

std::vector<ExportName> ExportNames(const std::vector<const TreeItem*>& children) {
    std::vector<ExportName> names(children.size());
    QSet<QByteArray> taken{QByteArray(FolderNoteName)};
    const auto take = [&](const QByteArray& name, const TreeItem& item) {
        // A picture's note beside it takes its name too.
        if (taken.contains(name) || (!item.isFolder() && taken.contains(name + ".txt")))
            return false;
        taken.insert(name);
        if (!item.isFolder())
            taken.insert(name + ".txt");
        return true;
    };
    // Lowest ID first, so that which item keeps a shared name never depends on order.
    std::vector<size_t> byId(children.size());
    std::iota(byId.begin(), byId.end(), size_t(0));
    std::sort(byId.begin(), byId.end(),
              [&](size_t a, size_t b) { return children[a]->id < children[b]->id; });
    std::vector<size_t> later;
    for (const size_t i : byId) {
        const QByteArray natural = NaturalName(*children[i]);
        if (FileSystemTakes(natural) && take(natural, *children[i]))
            names[i] = {natural, false};
        else
            later.push_back(i);
    }
    for (const size_t i : later) {
        const TreeItem& item = *children[i];
        QByteArray tag = "~" + QByteArray::number(item.id);
        QByteArray name = ChangedName(item, tag);
        while (!take(name, item)) {
            tag += "~" + QByteArray::number(item.id);
            name = ChangedName(item, tag);
        }
        names[i] = {name, true};
    }
    return names;
}

QString SingleFileName(const QString& name, const QString& ext) {
    constexpr qsizetype Room = LongestFileName;
    const QByteArray escaped = Escape(name.toUtf8());
    const QByteArray extension = Escape(ext.toUtf8());
    return QString::fromUtf8(Cut(escaped, std::max<qsizetype>(Room - extension.size(), 0)));
}
