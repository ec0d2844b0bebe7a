#pragma once

#include "store/ItemKind.h"

#include <memory>
#include <optional>
#include <QCollatorSortKey>
#include <QString>
#include <QTreeWidgetItem>

class TItemNode;

// An item's identity, shared by every node that shows it (catalogue tree,
// bookmark list, search results). What a command changes here (a rename's
// cut name, a lock's password) every holder sees; the nodes' texts are their
// own, so a bookmark entry keeps the text it was loaded with until the next
// start. It lives as long as any node or command holds it.
struct TItemRec {
    qint32 ID = 0;
    QString Name; // at most 50 GBK bytes of FName
    QString Pass; // a folder's password in stored form; empty for none
    // The item's node in the catalogue tree; null once that node is deleted,
    // so a listed entry of a deleted item never reaches an item that later
    // received the same ID.
    TItemNode* CatalogueNode = nullptr;
};
using TItemRecPtr = std::shared_ptr<TItemRec>;

// Longest item name, in GBK bytes, that a node's record keeps.
inline constexpr qsizetype ItemNameBytes = 50;

// A node of the three trees: its text, its kind (icon index) and its record.
class TItemNode : public QTreeWidgetItem {
public:
    // The item type that tells these nodes from any other tree item.
    static constexpr int Type = QTreeWidgetItem::UserType + 1;

    // withIcon: a node of the catalogue tree (the lists show no icons); the
    // record then knows it as its catalogue node.
    TItemNode(TItemRecPtr rec, const QString& text, TItemKind kind, bool withIcon);
    ~TItemNode() override;
    TItemNode(const TItemNode&) = delete;
    TItemNode& operator=(const TItemNode&) = delete;

    const TItemRecPtr& rec() const { return rec_; }
    TItemKind kind() const { return kind_; }
    bool isFolder() const { return kind_ != ikPicture; }
    // Sets the kind and, where the tree shows icons, the icon with it.
    void setKind(TItemKind kind);

    void setData(int column, int role, const QVariant& value) override;
    // The icon comes from the kind, not from a copy stored in every node.
    QVariant data(int column, int role) const override;
    bool operator<(const QTreeWidgetItem& other) const override;

    // The collation key of the node's text, made when first asked for (the
    // lists are never sorted) and kept, so sorting a large tree does not
    // collate the same names over and over.
    const QCollatorSortKey& sortKey() const;

private:
    TItemRecPtr rec_;
    TItemKind kind_;
    bool withIcon_;
    mutable std::optional<QCollatorSortKey> sortKey_;
};

// The node's record, or null for no node or a node of another type.
TItemNode* AsItemNode(QTreeWidgetItem* item);

// Whether a folder opens only after its password: its record holds one. The
// row's Pass decides, also when its Folder value says otherwise.
inline bool HasPassword(const TItemRec& rec) {
    return !rec.Pass.isEmpty();
}
