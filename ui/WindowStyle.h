#pragma once

class QToolBar;
class QTreeView;

// Touches of the classic look that the standard style leaves out.

// Dotted lines join a tree's nodes, and a boxed plus or minus marks a node
// with children, as the classic tree view draws them.
void ShowBranchLines(QTreeView* tree);

// The tool bar hugs its buttons: one pixel of frame above and below, no
// margin around the items, so 36-pixel buttons make a 38-pixel bar.
void HugToolButtons(QToolBar* bar);
