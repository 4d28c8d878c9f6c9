#pragma once

#include "engine/gui/datacontrols/DataControl.h"
#include "engine/values/Variant.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace mb {

class TDataSet;

// The base of the lookup list and combo: they offer the records of a second
// data set (ListSource) by the text of ListField and stand for the value of
// KeyField in the chosen record. KeyValue is that value (a Variant array
// for several key fields, "A;B"), kept as it was given; bound to a field
// (DataSource, DataField), it follows the field, and choosing a record
// writes the key into the field.
class TDBLookupControl : public DataControl {
public:
    ~TDBLookupControl() override;

    TDataSource* ListSource() const { return listLink_.source(); }
    void SetListSource(TDataSource* source) { listLink_.setSource(source); }
    const QString& ListField() const { return listField_; }
    void SetListField(const QString& name);
    const QString& KeyField() const { return keyField_; }
    void SetKeyField(const QString& name);

    const Variant& KeyValue() const { return keyValue_; }
    void SetKeyValue(const Variant& value);

protected:
    explicit TDBLookupControl(QWidget* widget);

    void refresh() override;
    // Shows the rows' texts and selects one (-1: none).
    virtual void showRows(const QStringList& texts, int selected) = 0;
    // The user chose the row.
    void choose(int row);
    // The selected row's text.
    int selectedRow() const { return selected_; }

private:
    class ListLink : public DataLink {
    public:
        explicit ListLink(TDBLookupControl& owner) : owner_(owner) {}
        void dataChanged() override { owner_.show(); }

    private:
        TDBLookupControl& owner_;
    };

    // The key of a row of the list data set.
    Variant keyOf(TDataSet& list, int row) const;
    void rebuild();

    ListLink listLink_;
    QString listField_;
    QString keyField_;
    Variant keyValue_ = Variant::null();
    std::vector<Variant> keys_;
    int selected_ = -1;
};

} // namespace mb
