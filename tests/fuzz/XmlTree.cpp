/*
 * Walks TfsXMLItem trees without recursion. treeShape renders names, texts and nesting depth-first
 * from an explicit stack, and treeItems lists every item breadth-first. savable and readEveryProp
 * build on these walks or read single items.
 */
#include "XmlTree.h"

#include <utility>

namespace fuzz {

QString treeShape(const mb::TfsXMLItem& root) {
    QString shape;
    std::vector<std::pair<const mb::TfsXMLItem*, int>> stack{{&root, 0}};
    while (!stack.empty()) {
        auto& [item, next] = stack.back();
        if (next == 0)
            shape += QLatin1Char('<') + item->Name() + QLatin1Char('|') + item->Text() + QLatin1Char('>');
        if (next < item->Count()) {
            // The child is taken before emplace_back, which may reallocate the stack and leave
            // item and next dangling.
            const mb::TfsXMLItem* child = item->GetItems(next++);
            stack.emplace_back(child, 0);
        } else {
            shape += QLatin1String("</>");
            stack.pop_back();
        }
    }
    return shape;
}

std::vector<mb::TfsXMLItem*> treeItems(mb::TfsXMLItem& root) {
    std::vector<mb::TfsXMLItem*> items{&root};
    // Indexing instead of iterators, because push_back grows the vector during the loop. The size
    // is read again on each pass, so children appended later are visited too.
    for (std::size_t i = 0; i < items.size(); ++i)
        for (int c = 0; c < items[i]->Count(); ++c)
            items.push_back(items[i]->GetItems(c));
    return items;
}

bool savable(mb::TfsXMLItem& root) {
    // A bare root, the empty document, is savable despite having no name.
    if (root.Name().isEmpty() && root.Text().isEmpty() && root.Count() == 0)
        return true;
    for (const mb::TfsXMLItem* item : treeItems(root))
        if (item->Name().isEmpty())
            return false;
    return true;
}

void readEveryProp(const mb::TfsXMLItem& item) {
    const QString& text = item.Text();
    qsizetype from = 0;
    for (;;) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), from);
        if (eq < 0)
            break;
        // With no blank before eq, lastIndexOf gives -1, so the name starts at 0. For "a=1 b=2"
        // the names are "a" (eq 1, space -1) and "b" (eq 5, space 3).
        const qsizetype space = text.lastIndexOf(QLatin1Char(' '), eq);
        const QStringView name = QStringView(text).sliced(space + 1, eq - space - 1);
        (void)item.GetProp(name);
        (void)item.rawProp(name);
        (void)item.PropExists(name);
        from = eq + 1;
    }
}

} // namespace fuzz
