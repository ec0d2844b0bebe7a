#pragma once

#include <functional>
#include <QObject>
#include <QSet>
#include <vector>

class CatalogueItems;

// What a window shows of the catalogue's items: which folders are open (a
// locked one only after its password, asked through askPassword) and the
// current item of the tree. The items hold the data and every change to it;
// this follows them, so that an item that goes takes its open mark with it
// and a current item inside a removed subtree moves before its rows go.
class CatalogueView : public QObject {
    Q_OBJECT
public:
    explicit CatalogueView(CatalogueItems& items, QObject* parent = nullptr);

    CatalogueItems& items() const { return items_; }

    // --- Open folders and the lock gate
    // Asks for a locked folder's password; true when the typed text is its
    // password (CatalogueItems::passwordMatches). The typed text stays with
    // the asker, which wipes it. Set by the window.
    std::function<bool(qint32 folder)> askPassword;
    bool isOpen(qint32 folder) const { return open_.contains(folder); }
    // Whether every folder above id is open, so that id can be seen. May
    // read id's folder (CatalogueItems::contains).
    bool isShown(qint32 id);
    // Opens a folder, a locked one only when its password is given. True when
    // it is open afterwards.
    bool openFolder(qint32 folder);
    // Opens folder and, top down, everything inside it, one question at a time
    // and outer folders first; a folder that stays shut keeps all below it
    // shut. Returns the folders opened, in the order they opened.
    std::vector<qint32> openAll(qint32 folder);
    // Opens the folders above id, outermost first; false when one stays shut.
    bool reveal(qint32 id);
    // Shuts a folder. When the current item was inside, the folder becomes current.
    void closeFolder(qint32 folder);

    // --- The current item of the catalogue tree (0: none)
    qint32 current() const { return current_; }
    // An item inside a shut folder is not made current; returns whether it is.
    bool setCurrent(qint32 id);

    // Moves id to the end of target (CatalogueItems::move), then opens target
    // through the gate; a refused password leaves it shut and, with the
    // current item inside, makes target current. False when nothing moved.
    bool move(qint32 id, qint32 target);

    qint64 bytesHeld() const { return open_.capacity() * qint64(sizeof(qint32) * 2); }

signals:
    void folderOpened(qint32 folder);
    void folderClosed(qint32 folder);
    void currentChanged(qint32 id);

private:
    bool passGate(qint32 folder);
    // After folders closed: the outermost shut folder above the current item becomes current.
    void keepCurrentShown();
    void setCurrentUnchecked(qint32 id);
    // The items: id and what is below it are about to go, and went.
    void forgetting(qint32 id, int row);
    void forgotten(const std::vector<qint32>& ids);

    CatalogueItems& items_;
    QSet<qint32> open_;
    qint32 current_ = 0;
};
