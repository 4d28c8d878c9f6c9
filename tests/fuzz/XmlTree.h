#pragma once

// Helpers the XML targets share: a tree as one comparable text, and every
// element of a tree.

#include "engine/xml/TfsXMLItem.h"

#include <QString>

#include <vector>

namespace fuzz {

// Names, attribute texts and nesting as one text; two trees with the same
// shape give the same text. Blanks around the attribute text do not count. Iterative, so that deep trees cannot exhaust the stack.
QString treeShape(const mb::TfsXMLItem& root);

// The root and all its descendants, parents before children.
std::vector<mb::TfsXMLItem*> treeItems(mb::TfsXMLItem& root);

// Whether the writer may save the tree: every element has a name, except a
// root alone without attributes (the empty document). Names and attribute
// text that could not be read back are refused before they get into a tree,
// so a tree that may be saved must read back the same.
bool savable(mb::TfsXMLItem& root);

// Reads each attribute of the element by name, the way scripts look them up.
void readEveryProp(const mb::TfsXMLItem& item);

} // namespace fuzz
