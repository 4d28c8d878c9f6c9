#pragma once

#include "engine/events/TfsEventSlot.h"
#include "engine/modules/core/TComponent.h"
#include "engine/modules/data/FilterExpression.h"
#include "engine/modules/data/GapVector.h"
#include "engine/modules/data/RecordPool.h"
#include "engine/objects/DeferredDestroy.h"
#include "engine/values/Variant.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <memory_resource>
#include <optional>
#include <vector>

namespace mb {

class TDataSource;
class TField;
class TFieldDefs;
class TFields;

enum class DataSetState { Inactive, Browse, Edit, Insert, Filter };

// The notification events in the order the script class lists them.
enum class DataSetEvent {
    BeforeOpen,
    AfterOpen,
    BeforeClose,
    AfterClose,
    BeforeInsert,
    AfterInsert,
    BeforeEdit,
    AfterEdit,
    BeforePost,
    AfterPost,
    BeforeCancel,
    AfterCancel,
    BeforeDelete,
    AfterDelete,
    BeforeScroll,
    AfterScroll,
    OnCalcFields,
    OnNewRecord,
    Count
};

// Filter options as set bits.
enum FilterOption { foCaseInsensitive = 1, foNoPartialCompare = 2 };
enum LocateOption { loCaseInsensitive = 1, loPartialKey = 2 };

// A data set held in memory: records of values shaped by FieldDefs, a
// cursor, an edit buffer, a filter, bookmarks and the notification events.
//
// The records live as long as the object: Close keeps them, and opening
// again shows them, unless the definitions changed meanwhile: then the data
// set opens empty with new fields (the old ones are freed and their handles
// go stale).
//
// The cursor moves over the visible records (those the filter accepts
// while Filtered is on). Bof and Eof follow the class library: First sets
// Bof, Last sets Eof, Next on the last record sets Eof without moving, Prior
// on the first sets Bof; an empty set has both. Moving while editing posts
// the edit first (an edit that changed nothing is cancelled). An error in a
// Before handler stops the operation and reaches the caller.
//
// The view follows each change: a posted record takes its place in it, and
// the filter judges the changed record alone, so filling and emptying cost
// the same per record however many there are. Only a change of the filter
// itself, and opening, judge every record again.
//
// A handler may free the data set (or its owner) while an operation of it
// runs: the set is gone for the script at once, the operation stops with
// "Invalid object reference", and the object is destroyed once the
// operation has returned.
class TDataSet : public TComponent, public DeferredDestroy {
public:
    TDataSet();
    ~TDataSet() override;

    void destroyByScript() override { destroyWhenUnused(); }
    void destroyWithOwner() override { destroyWhenUnused(); }

    // ---- definitions and fields ----
    TFieldDefs& FieldDefs() const { return *fieldDefs_; }
    TFields& Fields() const { return *fieldList_; }
    int FieldCount() const { return static_cast<int>(fields_.size()); }
    TField* FieldAt(int index) const;
    TField* FindField(const QString& name) const;
    // Raises "Field '%s' not found".
    TField& FieldByName(const QString& name) const;
    QStringList GetFieldNames() const;
    int fieldIndex(const TField* field) const;
    void moveField(TField* field, int index);
    // Called before a definition changes: raises while the set is open.
    void definitionsChanging() const;
    void definitionsChanged() { ++defsVersion_; }

    // ---- state ----
    DataSetState State() const { return state_; }
    bool Active() const { return state_ != DataSetState::Inactive; }
    void SetActive(bool active);
    void Open();
    void Close();
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    bool IsEmpty() const;
    // A number that tells this data set's bookmarks from those of others.
    int serial() const { return serial_; }

    // ---- navigation and editing ----
    void First();
    void Last();
    void Next();
    void Prior();
    void Edit();
    void Insert();
    void Append();
    void Post();
    void Cancel();
    void Delete();

    // ---- the current record's values (for TField) ----
    Variant fieldValue(int slot) const;
    Variant oldFieldValue(int slot) const;
    void setFieldValue(TField& field, const Variant& value);
    bool Modified() const { return modified_; }

    // ---- rows as data controls show them: the visible records and, while
    // inserting, the new one at its place ----
    int rowCount() const;
    int currentRow() const;
    Variant rowValue(int row, int slot) const;
    // Moves to a row like a scroll (posting an edit first).
    void moveToRow(int row);

    // ---- searching and filtering ----
    bool Locate(const QString& keyFields, const Variant& keyValues, int options);
    bool FindFirst() { return findRecord(true, true); }
    bool FindLast() { return findRecord(true, false); }
    bool FindNext() { return findRecord(false, true); }
    bool FindPrior() { return findRecord(false, false); }
    const QString& Filter() const { return filterText_; }
    // A text that does not parse raises "Invalid filter: %s" when the filter
    // takes effect, and the filter stays as it was.
    void SetFilter(const QString& text);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool on);
    int FilterOptions() const { return filterOptions_; }
    void SetFilterOptions(int options);

    // ---- bookmarks: [serial, record id]; Null without a current record ----
    Variant GetBookmark() const;
    // Raises "Record not found" for a deleted or hidden record and for
    // another data set's bookmark; Null or Empty does nothing.
    void GotoBookmark(const Variant& bookmark);

    // ---- data controls ----
    void DisableControls() { ++disabled_; }
    void EnableControls();
    bool ControlsDisabled() const { return disabled_ > 0; }
    void attachSource(TDataSource* source);
    void detachSource(TDataSource* source);

    TfsEventSlot& eventSlot(DataSetEvent e) { return events_[static_cast<std::size_t>(e)]; }
    TfsEventSlot OnFilterRecord;
    // Binds the record filter's bridge; an open, filtered set filters anew.
    void SetFilterEvent(TfsCustomEvent* bridge);

protected:
    void letGo() override;
    void destroyNow() override { delete this; }
    void unused() noexcept override;

private:
    // A record's values, by field slot.
    using Values = std::pmr::vector<Variant>;
    struct Record {
        std::uint64_t id;
        Values values;
        // Rises with the record's place among the records (OrderLabels.h).
        std::uint64_t order = 0;
    };
    // The records in their order; a record keeps its place in memory while
    // others come and go, so the view refers to it directly. Records and
    // their values come from the data set's own pool, so that a million of
    // them cost no million trips through the allocator when they go.
    using RecordList = std::pmr::list<Record>;
    using RecordRef = RecordList::iterator;

    void checkActive() const;
    // Raises while an OnFilterRecord handler runs.
    void checkNotFiltering() const;
    void checkBrowseMode();
    // Runs the event's handler; raises "Invalid object reference" when the
    // handler freed the data set.
    void fire(DataSetEvent e);
    void stopIfFreed() const;
    void notify();
    // Lets the data controls write what the user changed into the record.
    void updateRecord();
    void beginInsert(bool append);
    void buildFields();
    // The records the filter shows, the cursor kept on keepId when it is
    // among them, else at its row (clamped).
    void rebuildView(std::uint64_t keepId);
    // Every record shows: the view when the filter failed on the way.
    void showAll();
    // Whether the filter (while Filtered is on) shows the record.
    bool shows(const Record& r);
    // The cursor's row clamped to the view (-1 when it is empty).
    void clampCursor();
    void settleFlags();
    std::uint64_t currentId() const;
    bool accepts(const Record& r, const FilterExpression* expr);
    // The next number of an auto-increment field: one above the highest
    // among the records, kept as they change and recounted only after the
    // highest one went.
    int nextAutoInc(std::size_t slot);
    void autoIncGone(std::size_t slot, const Variant& value);
    void autoIncCame(std::size_t slot, const Variant& value);
    // The compiled filter text (nullptr for an empty one); raises for one
    // that does not parse.
    const FilterExpression* filterExpression();
    bool findRecord(bool restart, bool forward);
    // Shows the records of a changed filter from the first; when that
    // fails, restore() takes the change back before the error goes on.
    void refilter(const std::function<void()>& restore);
    void scrollTo(int viewIndex);
    const Values* currentValues() const;
    // The row of the record with that id in the view, or -1.
    int rowOf(std::uint64_t id) const;
    // The record with that id, or nullptr.
    const Record* recordOf(std::uint64_t id) const;
    void forgetRecords();

    std::unique_ptr<TFieldDefs> fieldDefs_;
    std::unique_ptr<TFields> fieldList_;
    std::vector<std::unique_ptr<TField>> fields_;
    // Fields of earlier definitions while one of them may still be at work
    // (a text handler that reopened the set); they are gone for scripts.
    std::vector<std::unique_ptr<TField>> retiredFields_;
    int defsVersion_ = 0;
    int fieldsVersion_ = 0;

    DataSetState state_ = DataSetState::Inactive;
    // Before everything it serves: it goes last.
    RecordPool pool_;
    RecordList records_{&pool_};
    GapVector<RecordRef> view_; // the records shown, in their order
    int cursor_ = -1;            // into view_
    bool bof_ = true;
    bool eof_ = true;
    std::uint64_t nextId_ = 1;
    // The records by id, from the id firstId_ on (nullptr: gone or never
    // posted): a bookmark finds its record without a search.
    std::vector<const Record*> byId_;
    std::uint64_t firstId_ = 1;
    int serial_;

    // The edit buffer: the values being edited or inserted.
    // Both share the records' pool, so a posted buffer becomes the record's
    // values as it stands.
    Values buffer_{Values::allocator_type(&pool_)};
    Values oldValues_{Values::allocator_type(&pool_)};
    bool modified_ = false;
    RecordRef insertAt_; // the record the new one goes before (end: appended)
    int insertRow_ = 0;  // the row it shows at meanwhile
    std::uint64_t insertId_ = 0;
    const Values* filterRecord_ = nullptr;

    QString filterText_;
    bool filtered_ = false;
    int filterOptions_ = 0;
    std::optional<FilterExpression> filterExpr_;
    // By slot: the highest auto-increment value among the records, when known.
    std::vector<std::optional<int>> autoIncHigh_;
    std::vector<std::size_t> autoIncSlots_;

    int disabled_ = 0;
    bool pendingNotify_ = false;
    std::vector<TDataSource*> sources_;
    std::array<TfsEventSlot, static_cast<std::size_t>(DataSetEvent::Count)> events_;
};

} // namespace mb
