/*
 * Puts a locked folder to the gate at most once and remembers the answer. admitChain and
 * admitUnder both decide through admit; guarded then reads what was admitted and caches its
 * verdicts. A cached verdict is not dropped when a folder is admitted later, so the deciding calls
 * come before the first guarded call. Items are known by address, so the tree must outlive this
 * object and keep them in place.
 */
#include "catalogue/maintenance/LockedFolders.h"

#include "catalogue/maintenance/MaintenanceError.h"
#include "store/StoredPassword.h"

#include <algorithm>
#include <utility>

LockedFolders::LockedFolders(const CatalogueTree& tree, Gate gate)
    : tree_(tree), gate_(std::move(gate)) {}

LockedFolders::Gate LockedFolders::AskingPasswords(const CatalogueTree& tree, bool unlock,
                                                   AskPassword ask, const QString& skippedWords) {
    // The gate owns ask and skippedWords but only refers to tree, so it may outlive this call but
    // not the tree.
    return [&tree, unlock, ask = std::move(ask),
            skippedWords](const TreeItem& folder) -> std::optional<QString> {
        if (!unlock)
            return QStringLiteral("已加锁，没有%1（要%1请加 --unlock）").arg(skippedWords);
        QString typed;
        try {
            typed = ask(QStringLiteral("加锁目录“%1”的密码").arg(NameText(tree.path(folder))));
        } catch (const MaintenanceError& e) {
            // No password to be had (input ended): this folder stays out, the rest goes on.
            if (e.kind() != MaintenanceError::Kind::CannotOpen)
                throw;
            return QStringLiteral("没有输入密码，没有%1：%2").arg(skippedWords, e.text());
        }
        // The result is kept first so that typed is overwritten whether the password matches or
        // not.
        const bool matches = PasswordMatches(typed, folder.pass);
        typed.fill(QChar(0));
        if (!matches)
            return QStringLiteral("密码不正确，没有%1").arg(skippedWords);
        return std::nullopt;
    };
}

bool LockedFolders::admit(const TreeItem& folder) {
    // An unlocked folder passes without entering admitted_, so admitted() is false for it.
    if (!folder.isLocked() || admitted_.count(&folder))
        return true;
    // Asked before but not admitted means refused: no second prompt and no second entry in
    // refused_.
    if (!asked_.insert(&folder).second)
        return false;
    if (const std::optional<QString> reason = gate_(folder)) {
        refused_.push_back({&folder, *reason});
        return false;
    }
    admitted_.insert(&folder);
    return true;
}

bool LockedFolders::admitChain(const TreeItem& folder) {
    std::vector<const TreeItem*> chain;
    std::unordered_set<const TreeItem*> seen;
    for (const TreeItem* item = &folder; item && seen.insert(item).second;
         item = item->pid == 0 ? nullptr : tree_.find(item->pid))
        chain.push_back(item);
    // The climb put folder first. Reversed, all_of stops at the outermost refusal: for A/B/C with
    // B refused, C never reaches the gate.
    std::reverse(chain.begin(), chain.end());
    return std::all_of(chain.begin(), chain.end(),
                       [&](const TreeItem* item) { return admit(*item); });
}

void LockedFolders::admitUnder(qint32 top) {
    // Depth first without recursion: a tree may be many thousand levels deep.
    struct Frame {
        const std::vector<const TreeItem*>* children;
        size_t next;
    };
    std::vector<Frame> stack{{&tree_.children(top), 0}};
    std::unordered_set<qint32> entered{top};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.children->size()) {
            stack.pop_back();
            continue;
        }
        // next moves on before the push below, which may reallocate the stack and leave frame
        // dangling; item lies in the tree and stays valid.
        const TreeItem& item = *(*frame.children)[frame.next++];
        // The id is noted before admit, so a cycle cannot enter a folder twice.
        if (item.isFolder() && entered.insert(item.id).second && admit(item))
            stack.push_back({&tree_.children(item.id), 0});
    }
}

bool LockedFolders::guarded(const TreeItem& item) const {
    // The chain up to the top, an item already judged, a missing parent or a
    // cycle; then judged from the top down, each item once.
    std::vector<const TreeItem*> chain;
    std::unordered_set<const TreeItem*> seen;
    bool above = false;
    bool cycle = false;
    for (const TreeItem* at = &item; at;) {
        // A known verdict already covers everything above that item, so the climb can end here.
        if (const auto known = guarded_.find(at); known != guarded_.end()) {
            above = known->second;
            break;
        }
        if (!seen.insert(at).second) {
            cycle = true;
            break;
        }
        chain.push_back(at);
        at = at->pid == 0 ? nullptr : tree_.find(at->pid);
    }
    const auto shut = [&](const TreeItem* at) { return at->isLocked() && !admitted(*at); };
    // In a cycle no folder is above another: one lock in it guards them all.
    if (cycle)
        above = std::any_of(chain.begin(), chain.end(), shut);
    // Runs from the topmost item down. With item in B in A and only B shut, A gets false, B and
    // item get true.
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        above = above || shut(*at);
        guarded_[*at] = above;
    }
    return guarded_[&item];
}
