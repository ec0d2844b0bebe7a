/*
 * Decides which locked folders are open to a command and answers whether an item lies behind one
 * that stayed shut. admitChain and admitUnder walk the tree from above and put each lock to admit,
 * which records the outcome in admitted_ or refused_. guarded then climbs from an item and
 * remembers its verdicts in guarded_. Those verdicts are not recomputed, so all admitting must be
 * finished before the first call of guarded. The sets are keyed by item address, so the tree must
 * outlive this object and keep its items in place.
 */
#include "tools/catalogue/LockedFolders.h"

#include "store/StoredPassword.h"
#include "tools/catalogue/CatalogueTree.h"
#include "tools/catalogue/Output.h"
#include "tools/catalogue/Passwords.h"
#include "tools/catalogue/ToolError.h"

#include <algorithm>
#include <utility>

LockedFolders::LockedFolders(const CatalogueTree& tree, bool unlock, Passwords& passwords,
                             QString skippedWords)
    : tree_(tree), unlock_(unlock), passwords_(passwords), skippedWords_(std::move(skippedWords)) {}

bool LockedFolders::admit(const TreeItem& folder) {
    if (!folder.isLocked() || admitted_.count(&folder))
        return true;
    // Admitted folders have already returned above, so one met again here was refused: no second
    // prompt and no second entry in refused_.
    if (!asked_.insert(&folder).second)
        return false;
    if (!unlock_) {
        refused_.push_back(
            {&folder, QStringLiteral("已加锁，没有%1（要%1请加 --unlock）").arg(skippedWords_)});
        return false;
    }
    QString typed;
    try {
        typed =
            passwords_.ask(QStringLiteral("加锁目录“%1”的密码").arg(NameText(tree_.path(folder))));
    } catch (const ToolError& e) {
        // No password to be had (input ended): this folder stays out, the rest goes on.
        if (e.code() != ExitCannotRun)
            throw;
        refused_.push_back(
            {&folder, QStringLiteral("没有输入密码，没有%1：%2").arg(skippedWords_, e.text())});
        return false;
    }
    const bool matches = PasswordMatches(typed, folder.pass);
    // Overwrites the typed text as soon as it has been compared, ahead of both the refusal and the
    // admission.
    typed.fill(QChar(0));
    if (!matches) {
        refused_.push_back({&folder, QStringLiteral("密码不正确，没有%1").arg(skippedWords_)});
        return false;
    }
    admitted_.insert(&folder);
    return true;
}

// Collects the folder and its parents upwards, then reverses them so the outermost lock is asked
// first. all_of stops at the first refusal, so no deeper password is asked. The seen set ends the
// climb in a cycle.
bool LockedFolders::admitChain(const TreeItem& folder) {
    std::vector<const TreeItem*> chain;
    std::unordered_set<const TreeItem*> seen;
    for (const TreeItem* item = &folder; item && seen.insert(item).second;
         item = item->pid == 0 ? nullptr : tree_.find(item->pid))
        chain.push_back(item);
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
    // Holds the IDs already entered, top included, so a cycle cannot keep the walk going.
    std::unordered_set<qint32> entered{top};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.children->size()) {
            stack.pop_back();
            continue;
        }
        // next is advanced before the push below, which may reallocate the stack and leave frame
        // dangling; frame must not be used after it.
        const TreeItem& item = *(*frame.children)[frame.next++];
        if (item.isFolder() && entered.insert(item.id).second && admit(item))
            stack.push_back({&tree_.children(item.id), 0});
    }
}

// Take picture C in locked, refused folder B in open folder A. The chain is C, B, A; judged from
// the back, A is false, B true and C true. A second picture in B then stops at B's stored verdict
// and is true at once.
bool LockedFolders::guarded(const TreeItem& item) const {
    // The chain up to the top, an item already judged, a missing parent or a
    // cycle; then judged from the top down, each item once.
    std::vector<const TreeItem*> chain;
    std::unordered_set<const TreeItem*> seen;
    bool above = false;
    bool cycle = false;
    for (const TreeItem* at = &item; at;) {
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
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        above = above || shut(*at);
        guarded_[*at] = above;
    }
    // The entry exists by now: item was either stored earlier or was the first in the chain.
    return guarded_[&item];
}
