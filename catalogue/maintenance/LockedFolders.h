#pragma once

#include "catalogue/maintenance/CatalogueTree.h"

#include <functional>
#include <optional>
#include <QString>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// Which locked folders a job may look into, decided before its work starts.
// A folder inside a refused one is never asked for.
class LockedFolders {
public:
    // Decides one locked folder: nothing admits it, a text says why not.
    using Gate = std::function<std::optional<QString>(const TreeItem& folder)>;
    // Asks for a locked folder's password (prompt names it); throws the
    // CannotOpen MaintenanceError when there is none to be had.
    using AskPassword = std::function<QString(const QString& prompt)>;

    struct Refused {
        const TreeItem* folder;
        QString reason;
    };

    LockedFolders(const CatalogueTree& tree, Gate gate);
    // The gate of a job given passwords: none without unlock; with it, each
    // folder whose password is typed right. skippedWords say what was not
    // done ("导出", "比较").
    static Gate AskingPasswords(const CatalogueTree& tree, bool unlock, AskPassword ask,
                                const QString& skippedWords);

    // Decides every lock from the top level down to folder, folder's own
    // included; false as soon as one is refused.
    bool admitChain(const TreeItem& folder);
    // Decides every locked folder under top (0: the whole tree), top down in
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
    Gate gate_;
    std::unordered_set<const TreeItem*> admitted_;
    std::unordered_set<const TreeItem*> asked_;
    std::vector<Refused> refused_;
    mutable std::unordered_map<const TreeItem*, bool> guarded_;
};
