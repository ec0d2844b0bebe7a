#pragma once

#include "catalogue/CatalogueItems.h"
#include "store/ItemKind.h"

#include <cstddef>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

class QTreeView;

// A row of one of the window's three lists (TreeView1, TreeView2, TreeView3)
// as a test looks at it: the view and the row's index. Null when made empty
// or once its row is gone.
class Node {
public:
    Node() = default;
    // So a test writes nullptr for "no node", as it would for a pointer.
    Node(std::nullptr_t) {}
    Node(QTreeView* view, const QModelIndex& index);

    explicit operator bool() const;
    bool operator==(const Node& other) const;
    // Tests read node->text(0) as they would read any tree row.
    const Node* operator->() const { return this; }

    QTreeView* view() const { return view_; }
    QModelIndex index() const { return index_; }

    QString text(int column = 0) const;
    // The catalogue item's ID; 0 for a listed entry whose item was deleted.
    qint32 id() const;
    // The kind the row's icon shows.
    TItemKind kind() const;
    bool isFolder() const { return kind() != ikPicture; }
    // The item's record in the catalogue: its name cut to 50 GBK bytes and,
    // for a folder, its stored password.
    QString name() const;
    QString pass() const;
    // The item's row in the catalogue tree; null once the item is deleted.
    Node catalogueNode() const;

    int childCount() const;
    Node child(int row) const;
    Node parent() const;
    int indexOfChild(const Node& child) const;
    bool isExpanded() const;
    // Through the view, as a person's click on the expander: the gate applies.
    void setExpanded(bool expanded) const;
    bool isSelected() const;

private:
    QTreeView* view_ = nullptr;
    QPersistentModelIndex index_;
};

// How QCOMPARE prints a node: its text and ID, or null.
char* toString(const Node& node);

// The catalogue the window's lists show.
CatalogueItems& ItemsOf(const QTreeView* view);

int TopLevelCount(const QTreeView* view);
Node TopLevel(QTreeView* view, int row);
// The view's current row, selected or not; null for none.
Node CurrentNode(QTreeView* view);
// Makes node current and selected, as a click does.
void SetCurrent(QTreeView* view, const Node& node);
QRect ItemRect(const QTreeView* view, const Node& node);
Node NodeAt(QTreeView* view, QPoint viewportPos);
// The first row with this text, depth first, shut folders included; null when none.
Node FindNode(QTreeView* view, const QString& text);
// Every row, depth first (the order of the fully opened tree), shut folders included.
std::vector<Node> AllNodes(QTreeView* view);

// The texts of a node's children, in order.
QStringList Texts(const Node& parent);
// The texts of the view's top-level rows, in order.
QStringList Texts(QTreeView* view);
// The child of parent with this text, or null.
Node Child(const Node& parent, const QString& text);
// The view's top-level row with this text, or null.
Node Child(QTreeView* view, const QString& text);
