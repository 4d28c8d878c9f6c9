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

// Whether the writer's form of the tree reads back as the same tree. An
// element without a name is written as "<>", which reads as the end of the
// data; attribute text that ends in "/" (blanks aside) reads as the mark of
// an element without children. The subset keeps attribute text as it
// stands, so neither can be told apart once written.
bool savesFaithfully(mb::TfsXMLItem& root);

// Reads each attribute of the element by name, the way scripts look them up.
void readEveryProp(const mb::TfsXMLItem& item);

} // namespace fuzz
