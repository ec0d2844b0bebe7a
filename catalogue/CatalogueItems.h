#pragma once

#include "catalogue/ItemRecords.h"
#include "catalogue/ListedItem.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <vector>

class Database;

// The catalogue in memory and every change made to it: the items (from the
// store, without picture bytes), their order, the bookmark list and the
// search. What a window shows of them (open folders, the lock gate, the
// current item) is its CatalogueView's. Each change writes its rows first
// (one transaction where there are several), so a failure leaves records and
// rows as they were, then changes the records and says so through the
// signals below.
class CatalogueItems : public QObject {
    Q_OBJECT
public:
    static constexpr qint32 Root = ItemRecords::Root;
    // Longest item name, in GBK bytes, that a record's name keeps.
    static constexpr qsizetype NameBytes = 50;

    explicit CatalogueItems(Database& store, QObject* parent = nullptr);

    // Reads the catalogue afresh: the bookmark list from the rows' marks, no
    // search results. Only the top level and the bookmarked items are read
    // now; each folder's content when it is first needed (opened, walked,
    // found).
    void load();

    // --- The items
    ItemRecords& records() { return records_; }
    const ItemRecords& records() const { return records_; }
    // Also an item whose folder was not read yet, read then with the folders
    // above it when it hangs below the top level: not const, as it may read.
    bool contains(qint32 id);
    // What the tree shows: the stored name as loaded, the whole typed name after a rename.
    QString text(qint32 id) const { return records_.text(id); }
    // The item's name cut to NameBytes.
    QString name(qint32 id) const;
    TItemKind kind(qint32 id) const { return records_.kind(id); }
    bool isFolder(qint32 id) const { return records_.isFolder(id); }
    qint32 parentOf(qint32 id) const { return records_.parentOf(id); }
    // Whether a folder opens only after its password. The row's Pass decides,
    // also when its Folder value says otherwise; the icon follows the same rule.
    bool isLocked(qint32 id) const { return !records_.password(id).isEmpty(); }
    // The kind the item's icon shows.
    TItemKind shownKind(qint32 id) const;
    // The pictures directly inside folder, in the tree's order.
    std::vector<qint32> picturesOf(qint32 folder);

    // True when typed is the folder's password (or it has none).
    bool passwordMatches(qint32 folder, const QString& typed) const;

    // --- Changes
    // A new folder as the last child of parent (Root: the top level); ID from
    // the store, the name cut to NameBytes, which is also its note.
    qint32 newFolder(qint32 parent, const QString& text);
    // The row of a new folder, the one way every folder row is made (the
    // import's too, on its own connection): the ID from the store, the name
    // cut to NameBytes, which is also its note. Nothing is recorded.
    struct WrittenFolder {
        qint32 id = 0;
        QString name; // as stored
    };
    static WrittenFolder writeFolderRow(Database& store, qint32 parent, const QString& text);
    // False when nothing changes (empty, or the item's own name).
    bool rename(qint32 id, const QString& text);
    // Deletes the item and everything below it in one transaction.
    void remove(qint32 id);
    // The rows remove(id) deletes: everything below id, deepest first, then id.
    std::vector<qint32> rowsToDelete(qint32 id);
    // Forgets id and everything below it once their rows are gone (deleted
    // elsewhere: a large delete runs on the worker).
    void forgetDeleted(qint32 id);
    // Whether dragging id onto target would move it: target is a folder that
    // is not id, not its parent, and not below it.
    bool canMove(qint32 id, qint32 target);
    // Moves id to the end of target (a window's drop goes through
    // CatalogueView::move, which opens target). False when canMove says no.
    bool move(qint32 id, qint32 target);
    // Stores a folder's password (in stored form; empty unlocks).
    void setPassword(qint32 folder, const QString& stored);
    // Writes an item's note; false when its row is gone.
    bool writeNote(qint32 id, const QString& note);
    // Replaces a picture's bytes; false when its row is gone. file names
    // where the bytes came from, for the size limit's message.
    bool replacePicture(qint32 id, const QByteArray& bytes, const QString& ext,
                        const QString& file = {});
    // Records an item whose row the caller wrote (the import's).
    void addWritten(qint32 parent, qint32 id, const QString& text, TItemKind kind);
    // Forgets items whose rows did not reach the file, in any order.
    void withdraw(const QList<qint32>& ids);
    // Orders every level again (after an import of a directory).
    void reorder();

    // --- The bookmark list and the search results
    const std::vector<ListedItem>& listed(ListKind list) const { return lists_[int(list)]; }
    // Appends an entry; its row takes the mark when the item is still there.
    void addBookmark(const ListedItem& entry);
    void addBookmark(qint32 id);
    void removeBookmark(int row);
    // Removes every bookmark in one transaction.
    void removeAllBookmarks();
    // The pictures whose text holds text (A-Z as a-z), in the tree's order,
    // closed and locked folders included; they become the search results.
    void search(const QString& text);
    // The catalogue item of an entry, or 0 once it is deleted.
    qint32 itemOf(const ListedItem& entry) const { return entry.alive ? entry.id : 0; }
    // The nearest locked folder above id, or 0.
    qint32 lockAbove(qint32 id) const;

    qint64 bytesHeld() const;

    // --- The store closed for a moment (re-keying works on the file alone)
    // Until it is back nothing is read from it: a folder not in memory yet
    // shows empty without being taken for one, and an item not in memory is
    // not there. Nothing may be changed meanwhile.
    void setStoreAway(bool away);
    bool storeAway() const { return records_.readsDeferred(); }

signals:
    void aboutToReload();
    void reloaded();
    void aboutToInsert(qint32 parent, int row);
    void inserted(qint32 parent, int row);
    void aboutToRemove(qint32 parent, int row);
    void removed(qint32 parent, int row, const std::vector<qint32>& ids);
    void aboutToMove(qint32 fromParent, int fromRow, qint32 toParent, int toRow);
    void moved(qint32 id);
    void aboutToReorder(const std::vector<qint32>& parents);
    void reordered(const std::vector<qint32>& parents);
    // Text, kind, lock or bookmark mark.
    void changed(qint32 id);
    void noteWritten(qint32 id, const QString& note);
    void pictureReplaced(qint32 id);
    // id and everything below it are about to be forgotten (deleted or
    // withdrawn); row is its row under its folder, -1 when it is on none yet.
    // Said before aboutToRemove, while the records still hold them.
    void aboutToForget(qint32 id, int row);
    // Those records went; said before removed.
    void forgotten(const std::vector<qint32>& ids);
    void listAboutToReset(ListKind list);
    void listReset(ListKind list);
    void listAboutToInsert(ListKind list, int first, int last);
    void listInserted(ListKind list);
    void listAboutToRemove(ListKind list, int row);
    void listRemoved(ListKind list);
    // A folder's content could not be read: it shows empty until the next load.
    void readFailed(const QString& error);
    // The store is back after being away: what showed empty meanwhile may not be.
    void storeBack();

private:
    void setList(ListKind list, std::vector<ListedItem> entries);
    void forgetItems(const std::vector<qint32>& ids);

    Database& store_;
    ItemRecords records_;
    QSet<qint32> withdrawn_;
    std::vector<ListedItem> lists_[2];
};
