/*
 * Lets tests treat a row of a tree view as a small value, a Node holding the view and a persistent
 * index. Text, ID and kind are read through the model's roles, while name() and pass() go by the
 * ID to the CatalogueItems that ItemsOf finds for the view. Counting and walking rows goes through
 * RowsBelow, so children a model makes on demand are fetched first. FindNode and AllNodes share
 * the depth-first Walk and differ only in when their visitor stops it.
 */
#include "Nodes.h"

#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueSession.h"
#include "catalogue/CatalogueTreeModel.h"
#include "catalogue/ItemRoles.h"

#include <functional>
#include <QItemSelectionModel>
#include <QTreeView>

// An invalid index drops the view too, so a node made from a failed lookup equals a default one.
Node::Node(QTreeView* view, const QModelIndex& index)
    : view_(index.isValid() ? view : nullptr), index_(index) {}

Node::operator bool() const {
    // The persistent index turns invalid when its row is removed while view_ stays set, so both
    // are checked.
    return view_ && index_.isValid();
}

bool Node::operator==(const Node& other) const {
    // Null nodes are equal to each other whichever view they came from, and never equal to a live
    // one.
    if (!*this || !other)
        return !*this && !other;
    return view_ == other.view_ && index_ == other.index_;
}

QString Node::text(int column) const {
    if (!*this)
        return {};
    // The sibling in the same row is asked for, so the answer doesn't depend on the column index_
    // points to.
    return index_.sibling(index_.row(), column).data(Qt::DisplayRole).toString();
}

qint32 Node::id() const {
    return *this ? index_.data(IdRole).toInt() : 0;
}

TItemKind Node::kind() const {
    return TItemKind(index_.data(KindRole).toInt());
}

// A row of the catalogue tree always stands for an item (one with ID 0 too);
// a listed entry only while its item is there (ID 0 once it is deleted).
static bool ReachesItem(const Node& node) {
    return node && (qobject_cast<const CatalogueTreeModel*>(node.index().model()) || node.id());
}

QString Node::name() const {
    return ReachesItem(*this) ? ItemsOf(view_).name(id()) : QString();
}

QString Node::pass() const {
    return ReachesItem(*this) ? ItemsOf(view_).records().password(id()) : QString();
}

Node Node::catalogueNode() const {
    // A tree row passes ReachesItem even with ID 0, so the catalogue itself is asked whether the
    // item still exists.
    if (!ReachesItem(*this) || !ItemsOf(view_).contains(id()))
        return {};
    auto* tree = view_->window()->findChild<QTreeView*>(QStringLiteral("TreeView1"));
    if (!tree)
        qFatal("the window has no TreeView1");
    auto* model = qobject_cast<CatalogueTreeModel*>(tree->model());
    if (!model)
        qFatal("TreeView1 shows no catalogue tree model");
    return Node(tree, model->indexOf(id()));
}

// A folder's rows, asking the model for those it makes only on demand.
static int RowsBelow(QAbstractItemModel* model, const QModelIndex& parent) {
    // Without this, a folder that has not been opened yet could report no rows. It changes the
    // model, which is why the counting functions may insert rows.
    if (model->canFetchMore(parent))
        model->fetchMore(parent);
    return model->rowCount(parent);
}

int Node::childCount() const {
    return *this ? RowsBelow(view_->model(), index_) : 0;
}

Node Node::child(int row) const {
    if (!*this || row < 0 || row >= childCount())
        return {};
    return Node(view_, view_->model()->index(row, 0, index_));
}

Node Node::parent() const {
    // A top-level row has an invalid parent index, which the constructor turns into a null node;
    // loops that climb the tree end on that.
    return *this ? Node(view_, index_.parent()) : Node();
}

int Node::indexOfChild(const Node& child) const {
    // Since null nodes compare equal, calling this on a null node with a top-level child gives
    // that child's top-level row, not -1.
    return child && child.parent() == *this ? child.index().row() : -1;
}

bool Node::isExpanded() const {
    return *this && view_->isExpanded(index_);
}

void Node::setExpanded(bool expanded) const {
    if (*this)
        view_->setExpanded(index_, expanded);
}

bool Node::isSelected() const {
    return *this && view_->selectionModel()->isSelected(index_);
}

char* toString(const Node& node) {
    // QtTest releases the returned text with delete[], so it has to come from qstrdup and not
    // point into a temporary.
    if (!node)
        return qstrdup("null node");
    return qstrdup(QStringLiteral("\"%1\" (ID %2, %3)")
                       .arg(node.text(), QString::number(node.id()), node.view()->objectName())
                       .toUtf8()
                       .constData());
}

CatalogueItems& ItemsOf(const QTreeView* view) {
    // The catalogue tree's model knows its items directly; the other lists have different models
    // and reach them through the session in the same window.
    if (auto* model = qobject_cast<const CatalogueTreeModel*>(view->model()))
        return model->items();
    if (auto* session = view->window()->findChild<CatalogueSession*>())
        return session->items();
    qFatal("the list %s has no catalogue in its window", qPrintable(view->objectName()));
}

int TopLevelCount(const QTreeView* view) {
    return RowsBelow(view->model(), view->rootIndex());
}

Node TopLevel(QTreeView* view, int row) {
    if (row < 0 || row >= TopLevelCount(view))
        return {};
    return Node(view, view->model()->index(row, 0, view->rootIndex()));
}

Node CurrentNode(QTreeView* view) {
    return Node(view, view->currentIndex());
}

void SetCurrent(QTreeView* view, const Node& node) {
    if (node) {
        view->setCurrentIndex(node.index());
        return;
    }
    // Clearing the current index leaves the selection alone, so each is cleared separately.
    view->selectionModel()->clearCurrentIndex();
    view->clearSelection();
}

QRect ItemRect(const QTreeView* view, const Node& node) {
    return view->visualRect(node.index());
}

Node NodeAt(QTreeView* view, QPoint viewportPos) {
    // A position over empty space gives an invalid index and so a null node.
    return Node(view, view->indexAt(viewportPos));
}

// Visits the rows below parent depth first until visit returns false; false then.
static bool Walk(QTreeView* view, const QModelIndex& parent,
                 const std::function<bool(const QModelIndex&)>& visit) {
    QAbstractItemModel* model = view->model();
    const int rows = RowsBelow(model, parent);
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        // A row is visited before its children, and a false from either stops the loops at all the
        // levels above. With A holding B, followed by C, the order is A, B, C.
        if (!visit(index) || !Walk(view, index, visit))
            return false;
    }
    return true;
}

Node FindNode(QTreeView* view, const QString& text) {
    QModelIndex found;
    Walk(view, view->rootIndex(), [&](const QModelIndex& index) {
        // True means keep looking, so among rows with equal text the first in depth-first order
        // wins.
        if (index.data(Qt::DisplayRole).toString() != text)
            return true;
        found = index;
        return false;
    });
    return Node(view, found);
}

std::vector<Node> AllNodes(QTreeView* view) {
    std::vector<Node> nodes;
    Walk(view, view->rootIndex(), [&](const QModelIndex& index) {
        nodes.emplace_back(view, index);
        return true;
    });
    return nodes;
}

QStringList Texts(const Node& parent) {
    QStringList texts;
    for (int i = 0; i < parent.childCount(); ++i)
        texts << parent.child(i).text();
    return texts;
}

QStringList Texts(QTreeView* view) {
    QStringList texts;
    for (int i = 0; i < TopLevelCount(view); ++i)
        texts << TopLevel(view, i).text();
    return texts;
}

Node Child(const Node& parent, const QString& text) {
    // Siblings may share a text; the first one is returned. A null parent counts no children and
    // gives null.
    for (int i = 0; i < parent.childCount(); ++i)
        if (parent.child(i).text() == text)
            return parent.child(i);
    return {};
}

Node Child(QTreeView* view, const QString& text) {
    for (int i = 0; i < TopLevelCount(view); ++i)
        if (TopLevel(view, i).text() == text)
            return TopLevel(view, i);
    return {};
}
