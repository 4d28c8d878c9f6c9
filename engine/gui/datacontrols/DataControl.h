#pragma once

#include "engine/gui/datacontrols/FieldDataLink.h"
#include "engine/modules/core/TComponent.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace mb {

class TDataSource;
class TField;

// A control that shows one field of the current record of a data source's
// data set in a widget of its own and writes the user's change back.
//
// The widget follows the data set: every change of the data set's state,
// position or values shows anew (refresh). A change of the user is written
// at once or, where a half-typed text may not yet be a value, when the
// user leaves the control and before the data set posts (commit).
//
// What the user does reaches the data set from Qt's event loop, where no
// error may travel: errors (a value that does not convert, a handler of the
// data set that raises) become the run's pending error, and the control
// shows the record again.
class DataControl : public TComponent {
public:
    ~DataControl() override;

    QWidget* widget() const { return widget_.get(); }

    TDataSource* DataSource() const { return link_.source(); }
    void SetDataSource(TDataSource* source) { link_.setSource(source); }
    const QString& DataField() const { return link_.fieldName(); }
    void SetDataField(const QString& name) { link_.setFieldName(name); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly);

    // The field in the current record, or nullptr (no source, a closed data
    // set, no field of that name).
    TField* field() const { return link_.field(); }

protected:
    // Takes ownership of the widget.
    explicit DataControl(QWidget* widget);

    // Shows the field of the current record (nothing without one).
    virtual void refresh() = 0;
    // Writes a change that waits for the user to leave the control.
    virtual void commit() {}
    // Whether the user's change waits in the widget.
    bool pending() const { return pending_; }
    void setPending(bool pending) { pending_ = pending; }
    // The widget takes the user's input or not.
    virtual void applyReadOnly() {}

    // A change of the user: brings the record into edit mode and runs the
    // write; when the record cannot take it the widget shows the record
    // again. write may be empty (the change waits for commit). False when
    // a handler freed the control meanwhile: the caller touches it no more.
    bool userChange(const std::function<void(TField&)>& write);
    // Runs a reaction to the user; an error becomes the pending error.
    // False when a handler freed the control meanwhile.
    bool guarded(const std::function<void()>& body);
    // Whether the control still exists (a handler may free it while a
    // reaction runs).
    std::weak_ptr<bool> aliveToken() const { return alive_; }
    // Shows the record, unless the control itself is changing it.
    void show();
    // Runs a change of the widget that the program makes: the widget's
    // signals then come from no user.
    void quietly(const std::function<void()>& body);
    bool showing() const { return showing_; }

    FieldDataLink& link() { return link_; }

private:
    std::unique_ptr<QWidget> widget_;
    FieldDataLink link_;
    bool readOnly_ = false;
    bool pending_ = false;
    bool ownChange_ = false;
    bool showing_ = false;
    int reacting_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace mb
