#pragma once

#include <QString>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CatalogueTree;
class Passwords;
struct TreeItem;

// Which locked folders a command may look into, decided before its work
// starts: none without --unlock; with it, each whose password is typed right.
// Every password is asked at once, each on a line of its own, before any
// progress line is drawn. A folder inside a refused one is never asked for.
class LockedFolders {
public:
    struct Refused {
        const TreeItem* folder;
        QString reason;
    };

    LockedFolders(const CatalogueTree& tree, bool unlock, Passwords& passwords,
                  QString skippedWords);

    // Asks for every lock from the top level down to folder, folder's own
    // included; false as soon as one is refused.
    bool admitChain(const TreeItem& folder);
    // Asks for every locked folder under top (0: the whole tree), top down in
    // the tree's order, that is reached through admitted folders.
    void admitUnder(qint32 top);

    bool admitted(const TreeItem& folder) const { return admitted_.count(&folder) != 0; }
    // Whether item is, or lies under, a locked folder that was not admitted.
    // An item the tree cannot show is judged by the folders above it.
    bool guarded(const TreeItem& item) const;
    const std::vector<Refused>& refused() const { return refused_; }

private:
    bool admit(const TreeItem& folder);

    const CatalogueTree& tree_;
    bool unlock_;
    Passwords& passwords_;
    QString skippedWords_;
    std::unordered_set<const TreeItem*> admitted_;
    std::unordered_set<const TreeItem*> asked_;
    std::vector<Refused> refused_;
    mutable std::unordered_map<const TreeItem*, bool> guarded_;
};
