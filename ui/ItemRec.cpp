/*
 * Gives the tree nodes their icon, their sorting and their link with the shared record. Sorting
 * runs from operator< to CompareNodes, and sortKey() keeps a collation key until setData changes
 * the text. A node with an icon enters itself in its record as CatalogueNode and takes itself out
 * when deleted.
 */
#include "ui/ItemRec.h"

#include "platform/NameCollation.h"
#include "ui/CatalogueOrder.h"
#include "ui/KindIcons.h"

namespace {
const QCollator& Collator() {
    static const QCollator collator = NameCollator();
    return collator;
}
} // namespace

TItemNode::TItemNode(TItemRecPtr rec, const QString& text, TItemKind kind, bool withIcon)
    : QTreeWidgetItem(Type), rec_(std::move(rec)), kind_(kind), withIcon_(withIcon) {
    setText(0, text);
    setKind(kind);
    if (withIcon_)
        rec_->CatalogueNode = this;
}

TItemNode::~TItemNode() {
    // Cleared only while it still points here, so a later node of the same record keeps its link.
    if (withIcon_ && rec_->CatalogueNode == this)
        rec_->CatalogueNode = nullptr;
}

void TItemNode::setKind(TItemKind kind) {
    kind_ = kind;
    // Tells the view the icon changed.
    if (withIcon_ && treeWidget())
        emitDataChanged();
}

QVariant TItemNode::data(int column, int role) const {
    if (withIcon_ && column == 0 && role == Qt::DecorationRole)
        return KindIcon(kind_);
    return QTreeWidgetItem::data(column, role);
}

void TItemNode::setData(int column, int role, const QVariant& value) {
    QTreeWidgetItem::setData(column, role, value);
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
        sortKey_.reset();
}

const QCollatorSortKey& TItemNode::sortKey() const {
    if (!sortKey_)
        sortKey_ = Collator().sortKey(text(0));
    return *sortKey_;
}

bool TItemNode::operator<(const QTreeWidgetItem& other) const {
    // The cast only fits AsItemNode's parameter; nothing is changed through it.
    const TItemNode* node = AsItemNode(const_cast<QTreeWidgetItem*>(&other));
    if (!node)
        return QTreeWidgetItem::operator<(other);
    return CompareNodes(*this, *node) < 0;
}

TItemNode* AsItemNode(QTreeWidgetItem* item) {
    // The static_cast rests on the type number, so no other item class may use it.
    return item && item->type() == TItemNode::Type ? static_cast<TItemNode*>(item) : nullptr;
}
