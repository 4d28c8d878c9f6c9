/*
 * rebuild reads every row of the list data set, taking each row's ListField text and KeyField key.
 * It selects the first row whose key matches keyValue_, and the subclass's showRows puts the rows
 * on screen. refresh first copies the bound field's value into keyValue_. choose writes a row's
 * key back to the field, or only keeps it when the control is unbound. ListLink calls show
 * whenever the list data set changes.
 */
#include "engine/gui/datacontrols/TDBLookupControl.h"

#include "engine/modules/data/FieldValues.h"
#include "engine/modules/data/TDataSet.h"
#include "engine/modules/data/TField.h"
#include "engine/values/VariantOps.h"

namespace mb {

namespace {

// Array keys compare element by element, and empty and null match each other and nothing else;
// otherwise varEquals decides. For example, [1, null] matches [1, empty] but not [1, 0].
bool sameKey(const Variant& a, const Variant& b) {
    if (a.isArray() || b.isArray()) {
        if (!a.isArray() || !b.isArray() || a.arrayElementCount() != b.arrayElementCount())
            return false;
        for (int i = 0; i < a.arrayElementCount(); ++i)
            if (!sameKey(a.arrayFlat(i), b.arrayFlat(i)))
                return false;
        return true;
    }
    if (a.isEmptyOrNull() || b.isEmptyOrNull())
        return a.isEmptyOrNull() && b.isEmptyOrNull();
    return varEquals(a, b);
}

} // namespace

TDBLookupControl::TDBLookupControl(QWidget* widget) : DataControl(widget), listLink_(*this) {}

TDBLookupControl::~TDBLookupControl() = default;

void TDBLookupControl::SetListField(const QString& name) {
    listField_ = name;
    show();
}

void TDBLookupControl::SetKeyField(const QString& name) {
    keyField_ = name;
    show();
}

void TDBLookupControl::SetKeyValue(const Variant& value) {
    keyValue_ = value;
    rebuild();
}

Variant TDBLookupControl::keyOf(TDataSet& list, int row) const {
    // KeyField "A;B" gives two parts and an array key. A missing field or an empty KeyField gives
    // null for every row, which matches only a null or empty KeyValue.
    const QStringList names = keyField_.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    std::vector<Variant> parts;
    for (const QString& name : names) {
        TField* f = list.FindField(name.trimmed());
        if (f == nullptr)
            return Variant::null();
        parts.push_back(variantOfValue(f->valueClass(), list.rowValue(row, f->slot())));
    }
    if (parts.empty())
        return Variant::null();
    return parts.size() == 1 ? parts.front() : Variant::fromList(std::move(parts));
}

void TDBLookupControl::refresh() {
    if (TField* f = field())
        keyValue_ = f->AsVariant();
    rebuild();
}

void TDBLookupControl::rebuild() {
    QStringList texts;
    keys_.clear();
    selected_ = -1;
    TDataSource* source = listLink_.source();
    TDataSet* list = source != nullptr ? listLink_.dataSet() : nullptr;
    TField* shown = nullptr;
    if (list != nullptr && list->Active())
        shown = list->FindField(listField_.section(QLatin1Char(';'), 0, 0).trimmed());
    if (shown != nullptr) {
        for (int row = 0; row < list->rowCount(); ++row) {
            texts << textOfValue(shown->valueClass(), list->rowValue(row, shown->slot()));
            keys_.push_back(keyOf(*list, row));
            // Checking selected_ < 0 keeps the first matching row when keys repeat.
            if (selected_ < 0 && sameKey(keys_.back(), keyValue_))
                selected_ = row;
        }
    }
    // showRows runs inside quietly; choose returns early while showing() holds.
    quietly([&] { showRows(texts, selected_); });
}

void TDBLookupControl::choose(int row) {
    // Rows outside keys_, such as -1 after a clear, are ignored.
    if (showing() || row < 0 || row >= static_cast<int>(keys_.size()))
        return;
    const Variant key = keys_[static_cast<std::size_t>(row)];
    // When unbound, the choice is only kept in keyValue_ and selected_, and nothing is redrawn.
    if (DataSource() == nullptr || DataField().isEmpty()) {
        keyValue_ = key;
        selected_ = row;
        return;
    }
    if (userChange([&](TField& f) { f.SetAsVariant(key); }))
        show();
}

} // namespace mb
