#pragma once

#include "engine/objects/ScriptObject.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace mb {

// One element of the engine's XML subset: a name, the raw attribute text
// (name="value" pairs, values escaped) and owned child elements. Character data
// is not kept. Attributes are parsed only when asked for by name.
//
// Every element can be written as it is and reads back the same: a name or
// attribute text that the file format cannot carry (XmlText.h) is refused
// with an error when it is set, so is an element without a name when it is
// saved. A new element has no name yet.
//
// Ownership follows the element tree: an element owns its children, and an
// element destroyed while it has a parent first leaves that parent's list, so
// an element created by a script may be freed by the script at any time. A
// document's root that is destroyed or added to another element leaves its
// document, which starts again with an empty root.
class TfsXMLDocument;

class TfsXMLItem : public ScriptObject {
public:
    TfsXMLItem() = default;
    explicit TfsXMLItem(QString name, QString text = QString());
    ~TfsXMLItem() override;
    TfsXMLItem(const TfsXMLItem&) = delete;
    TfsXMLItem& operator=(const TfsXMLItem&) = delete;

    const QString& Name() const { return name_; }
    // Raises for a name that a document cannot hold (an empty one it can).
    void SetName(const QString& name);
    const QString& Text() const { return text_; }
    // Raises for raw attribute text that a document cannot hold.
    void SetText(const QString& text);
    TfsXMLItem* Parent() const { return parent_; }
    // Leaves the former parent's list (the caller receives the ownership the
    // former parent had) and records the new parent without joining its list.
    [[nodiscard]] std::unique_ptr<TfsXMLItem> SetParent(TfsXMLItem* parent);
    void* Data() const { return data_; }
    void SetData(void* data) { data_ = data; }

    int Count() const { return int(items_.size()); }
    void reserveItems(int count) { items_.reserve(size_t(count)); }
    // The child at the index; raises for an index out of range.
    TfsXMLItem* GetItems(int index) const;
    TfsXMLItem* operator[](int index) const { return GetItems(index); }

    TfsXMLItem* Add();
    // Takes ownership of the element, out of its former parent's list if it has one.
    void AddItem(TfsXMLItem* item);
    // As AddItem, at the index (0 to Count, counted without the element itself
    // when it is a child already); a bad index raises and changes nothing.
    void InsertItem(int index, TfsXMLItem* item);
    void AddItem(std::unique_ptr<TfsXMLItem> item);
    void InsertItem(int index, std::unique_ptr<TfsXMLItem> item);
    // Removes the child at the index from the list and hands it over.
    [[nodiscard]] std::unique_ptr<TfsXMLItem> takeItem(int index);

    int Find(QStringView name) const;
    // A new child gets the name, which must be one a document can hold.
    TfsXMLItem* FindItem(const QString& name);
    TfsXMLItem* Root();
    int IndexOf(const TfsXMLItem* item) const;

    QString GetProp(QStringView name) const;
    // The attribute value as stored (still escaped); empty when absent.
    QStringView rawProp(QStringView name) const;
    // Raises for an attribute name that a document cannot hold.
    void SetProp(QStringView name, const QString& value);
    bool PropExists(QStringView name) const;

    void Assign(const TfsXMLItem& source);
    void Clear();

    // Freeing an element only takes it out of its parent or document.
    bool canBeFreedByScript() const override { return true; }

private:
    // Index of the attribute name in the raw text, or -1.
    qsizetype findProp(QStringView name) const;
    std::unique_ptr<TfsXMLItem> detach(TfsXMLItem* item);
    std::unique_ptr<TfsXMLItem> adopt(TfsXMLItem* item);
    void refuseCycle(const TfsXMLItem* item) const;
    // Raises unless the element may be inserted at the index (0 to Count).
    void checkInsertIndex(int index, const TfsXMLItem* item) const;
    void placeAt(int index, std::unique_ptr<TfsXMLItem> item);

    QString name_;
    QString text_;
    std::vector<std::unique_ptr<TfsXMLItem>> items_;
    TfsXMLItem* parent_ = nullptr;
    TfsXMLDocument* document_ = nullptr; // set on a document's root
    void* data_ = nullptr;

    friend class TfsXMLDocument;
    friend class TfsXMLReader; // sets what it has checked already
};

} // namespace mb
