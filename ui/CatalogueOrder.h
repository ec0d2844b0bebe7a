#pragma once

class TItemNode;

// Order of nodes on one level: folders (locked or not) before pictures, then
// names in the user's locale collation, ignoring letter case.
int CompareNodes(const TItemNode& a, const TItemNode& b);
