/*
 * Implements the XML element tree, in which each element owns its children in items_ and keeps raw
 * back-pointers to its parent and, for a document root, to the document. adopt pulls an element
 * out of whichever owner holds it (a document's root slot, a parent's list, or none) and returns
 * sole ownership, which placeAt then files under a new parent. Insertions check the index and
 * refuse cycles before anything moves. Attributes live in text_ as name="value" pairs read and
 * written through the XmlText helpers. Clear and Assign walk the tree with an explicit stack.
 */
#include "engine/xml/TfsXMLItem.h"

#include "engine/xml/TfsXMLDocument.h"

#include "engine/values/ScriptError.h"
#include "engine/xml/XmlText.h"

#include <algorithm>
#include <utility>

namespace mb {

namespace {

[[noreturn]] void raiseIndexError(int index) {
    raiseError(ErrorKind::ListIndex, QString::number(index));
}

} // namespace

TfsXMLItem::TfsXMLItem(QString name, QString text) {
    SetName(name);
    SetText(text);
}

void TfsXMLItem::SetName(const QString& name) {
    if (!name.isEmpty() && !isXmlName(name))
        raiseInvalidXmlName(name);
    name_ = name;
}

void TfsXMLItem::SetText(const QString& text) {
    if (!text.isEmpty() && !isXmlAttributeText(text))
        raiseInvalidXmlAttributeText(text);
    text_ = text;
}

TfsXMLItem::~TfsXMLItem() {
    Clear();
    if (document_) {
        TfsXMLDocument* document = std::exchange(document_, nullptr);
        // releaseRoot returns ownership of this very item. Releasing it drops that ownership
        // without a second delete, and the document gets a fresh empty root.
        document->releaseRoot().release(); // being destroyed already
    }
    if (parent_) {
        // Freed directly while still listed: leave the parent's list without
        // letting it destroy us a second time.
        TfsXMLItem* parent = parent_;
        parent_ = nullptr;
        parent->detach(this).release();
    }
}

std::unique_ptr<TfsXMLItem> TfsXMLItem::detach(TfsXMLItem* item) {
    // Returns null when the item is not among the children, and leaves the list unchanged.
    const auto it =
        std::find_if(items_.begin(), items_.end(), [item](const auto& p) { return p.get() == item; });
    if (it == items_.end())
        return nullptr;
    std::unique_ptr<TfsXMLItem> owned = std::move(*it);
    items_.erase(it);
    return owned;
}

std::unique_ptr<TfsXMLItem> TfsXMLItem::adopt(TfsXMLItem* item) {
    std::unique_ptr<TfsXMLItem> owned;
    if (item->document_)
        owned = std::exchange(item->document_, nullptr)->releaseRoot();
    if (item->parent_) {
        owned = item->parent_->detach(item);
        item->parent_ = nullptr;
    }
    // An element with neither a document nor a parent has no other owner, so the pointer itself
    // becomes the owner, and it must be one that delete may free.
    if (!owned)
        owned.reset(item);
    return owned;
}

std::unique_ptr<TfsXMLItem> TfsXMLItem::SetParent(TfsXMLItem* parent) {
    std::unique_ptr<TfsXMLItem> owned;
    // The old parent's ownership is returned to the caller (null when there was no old parent).
    // The new parent's list is not touched here.
    if (parent_)
        owned = parent_->detach(this);
    parent_ = parent;
    return owned;
}

TfsXMLItem* TfsXMLItem::GetItems(int index) const {
    if (index < 0 || index >= Count())
        raiseIndexError(index);
    return items_[size_t(index)].get();
}

TfsXMLItem* TfsXMLItem::Add() {
    AddItem(std::make_unique<TfsXMLItem>());
    return items_.back().get();
}

void TfsXMLItem::refuseCycle(const TfsXMLItem* item) const {
    // An element cannot become a child of itself or of one of its descendants.
    for (const TfsXMLItem* up = this; up; up = up->parent_) {
        if (up == item)
            throw ScriptError(
                QStringLiteral("Cannot make an element a child of itself or of its descendants"));
    }
}

void TfsXMLItem::AddItem(TfsXMLItem* item) {
    // The cycle check runs before adopt, so a refused element stays where it was.
    refuseCycle(item);
    AddItem(adopt(item));
}

void TfsXMLItem::AddItem(std::unique_ptr<TfsXMLItem> item) {
    // An element still listed under a parent is first detached from that list, so that it is held
    // only by the new parent.
    if (item->parent_)
        item = adopt(item.release());
    placeAt(Count(), std::move(item));
}

void TfsXMLItem::checkInsertIndex(int index, const TfsXMLItem* item) const {
    // A child that moves within this list leaves its old place first.
    const int last = item->parent_ == this ? Count() - 1 : Count();
    if (index < 0 || index > last)
        raiseIndexError(index);
}

void TfsXMLItem::placeAt(int index, std::unique_ptr<TfsXMLItem> item) {
    item->parent_ = this;
    items_.insert(items_.begin() + index, std::move(item));
}

void TfsXMLItem::InsertItem(int index, TfsXMLItem* item) {
    // Both checks come before the element leaves its former place, so a refused
    // insertion changes no tree.
    checkInsertIndex(index, item);
    refuseCycle(item);
    placeAt(index, adopt(item));
}

void TfsXMLItem::InsertItem(int index, std::unique_ptr<TfsXMLItem> item) {
    checkInsertIndex(index, item.get());
    if (item->parent_)
        item = adopt(item.release());
    placeAt(index, std::move(item));
}

std::unique_ptr<TfsXMLItem> TfsXMLItem::takeItem(int index) {
    if (index < 0 || index >= Count())
        raiseIndexError(index);
    std::unique_ptr<TfsXMLItem> owned = std::move(items_[size_t(index)]);
    items_.erase(items_.begin() + index);
    // Clearing the parent pointer keeps the returned element's destructor from trying to leave
    // this list again.
    owned->parent_ = nullptr;
    return owned;
}

int TfsXMLItem::Find(QStringView name) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        // The match ignores case and the first one wins, so Find("row") finds a child named "Row".
        if (QStringView(items_[i]->name_).compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

TfsXMLItem* TfsXMLItem::FindItem(const QString& name) {
    const int index = Find(name);
    if (index >= 0)
        return items_[size_t(index)].get();
    // A missing child is created and appended under the given name. An empty name is allowed.
    if (!name.isEmpty() && !isXmlName(name))
        raiseInvalidXmlName(name);
    TfsXMLItem* item = Add();
    item->name_ = name;
    return item;
}

TfsXMLItem* TfsXMLItem::Root() {
    TfsXMLItem* item = this;
    while (item->parent_)
        item = item->parent_;
    return item;
}

int TfsXMLItem::IndexOf(const TfsXMLItem* item) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == item)
            return int(i);
    }
    return -1;
}

qsizetype TfsXMLItem::findProp(QStringView name) const {
    return findXmlAttribute(text_, name);
}

QStringView TfsXMLItem::rawProp(QStringView name) const {
    return rawXmlAttribute(text_, name);
}

QString TfsXMLItem::GetProp(QStringView name) const {
    return UnescapeXmlText(rawProp(name));
}

bool TfsXMLItem::PropExists(QStringView name) const {
    return findProp(name) >= 0;
}

void TfsXMLItem::SetProp(QStringView name, const QString& value) {
    if (!isXmlName(name))
        raiseInvalidXmlName(name);
    QString pair;
    pair.reserve(name.size() + value.size() + 3);
    pair.append(name);
    pair.append(QLatin1String("=\""));
    appendEscapedXmlText(pair, value);
    pair.append(QLatin1Char('"'));
    if (!isXmlAttributeText(pair))
        raiseInvalidXmlAttributeText(pair);

    const qsizetype at = findProp(name);
    if (at >= 0) {
        // The offset skips the name, the '=' and the opening quote, so the search lands on the
        // closing quote. Without one, the replacement runs to the end of the text.
        const qsizetype quote = text_.indexOf(QLatin1Char('"'), at + name.size() + 2);
        const qsizetype end = quote < 0 ? text_.size() : quote + 1;
        text_.replace(at, end - at, pair);
        return;
    }
    // A new pair is appended after a single space, so a="1" followed by SetProp("b", "2") gives
    // a="1" b="2".
    if (!text_.isEmpty() && !text_.endsWith(QLatin1Char(' ')))
        text_.append(QLatin1Char(' '));
    text_.append(pair);
}

void TfsXMLItem::Assign(const TfsXMLItem& source) {
    if (&source == this)
        return;
    // Copy first: the source may be one of the children about to be freed.
    // Element by element, without recursion, so that any depth can be copied.
    TfsXMLItem copy(source.name_, source.text_);
    copy.data_ = source.data_;
    std::vector<std::pair<const TfsXMLItem*, TfsXMLItem*>> pending{{&source, &copy}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        to->items_.reserve(from->items_.size());
        for (const auto& child : from->items_) {
            auto c = std::make_unique<TfsXMLItem>(child->name_, child->text_);
            c->data_ = child->data_;
            pending.emplace_back(child.get(), c.get());
            to->placeAt(to->Count(), std::move(c));
        }
    }
    Clear();
    name_ = std::move(copy.name_);
    text_ = std::move(copy.text_);
    // The copied children were placed under the local copy, so the loop below repoints them to
    // this element before the copy goes out of scope.
    data_ = copy.data_;
    items_ = std::move(copy.items_);
    // After the move the copy's list is emptied, so the copy's destructor frees nothing that now
    // belongs to this element.
    copy.items_.clear();
    for (auto& child : items_)
        child->parent_ = this;
}

void TfsXMLItem::Clear() {
    // The children and their descendants are freed one by one, without
    // recursion, so that a tree of any depth can go.
    std::vector<std::unique_ptr<TfsXMLItem>> doomed = std::move(items_);
    // A moved-from vector is only valid, not guaranteed empty, so it is cleared explicitly.
    items_.clear();
    while (!doomed.empty()) {
        std::unique_ptr<TfsXMLItem> item = std::move(doomed.back());
        doomed.pop_back();
        // Each element's parent pointer is cleared and its children are taken out before it is
        // freed. Its destructor therefore neither detaches from a list being emptied nor recurses
        // into its children.
        item->parent_ = nullptr;
        for (auto& child : item->items_)
            doomed.push_back(std::move(child));
        item->items_.clear();
    }
}

} // namespace mb
