/*
 * Implements a data set whose records stay in memory: `records_` holds them in order, each with an
 * `id` and an `order` label kept by OrderLabels, and `view_` holds iterators to the records the
 * filter lets through, with `cursor_` as a row of the view. Edits go into `buffer_` and reach the
 * records only through Post, which inserts or overwrites the record and then asks the filter
 * whether it stays in the view. The state (Inactive, Browse, Edit, Insert, Filter) decides where
 * field values are read from and which operations are allowed. Each handler call is followed by
 * checks, because a handler may close, move, edit or free the set. Data sources are told of
 * changes through `notify`, which is deferred while controls are disabled. Bookmarks pair the
 * set's serial with a record id, and `byId_` plus the order labels turn one back into a row.
 */
#include "engine/modules/data/TDataSet.h"

#include "engine/modules/data/DataClasses.h"
#include "engine/modules/data/DataEventBridges.h"
#include "engine/modules/data/DataSetErrors.h"
#include "engine/modules/data/OrderLabels.h"
#include "engine/modules/data/TDataSource.h"
#include "engine/modules/data/TField.h"
#include "engine/modules/data/TFieldDefs.h"
#include "engine/modules/data/TFields.h"
#include "engine/objects/ObjectHandles.h"
#include "engine/values/ScriptError.h"

#include <algorithm>
#include <atomic>

namespace mb {

namespace {

int nextSerial() {
    // Each data set takes its own number, which GotoBookmark compares to refuse a bookmark from
    // another set; the counter is atomic, so sets built on different threads still get different
    // numbers.
    static std::atomic<int> serial{0};
    return ++serial;
}

bool editing(DataSetState s) {
    // Edit and Insert are the two states in which field reads and writes go to `buffer_` rather
    // than to a stored record.
    return s == DataSetState::Edit || s == DataSetState::Insert;
}

// Lets OrderLabels reach a record's `order` field by reference, so it can read the labels and
// rewrite them.
constexpr auto orderOf = [](auto& record) -> std::uint64_t& { return record.order; };

} // namespace

TDataSet::TDataSet()
    : fieldDefs_(std::make_unique<TFieldDefs>(*this)), fieldList_(std::make_unique<TFields>(*this)),
      serial_(nextSerial()) {}

// Marking the pool as closing comes first, so the records destroyed with the members that follow
// give no memory back one by one.
TDataSet::~TDataSet() {
    // The records go with their pool in one piece.
    pool_.closing();
    // Runs over a copy, so the loop is unaffected if a source changes `sources_` while it is told.
    for (TDataSource* source : std::vector<TDataSource*>(sources_))
        source->dataSetGone();
    for (auto& f : fields_)
        f->detach();
    for (auto& f : retiredFields_)
        f->detach();
}

void TDataSet::letGo() {
    // Besides releasing the script handles of the set, its field list and its fields, this drops
    // every handler and every source, and clears the owner.
    ObjectHandles::release(this);
    ObjectHandles::release(fieldList_.get());
    fieldDefs_->releaseHandles();
    for (auto& slot : events_)
        slot.Set(nullptr);
    OnFilterRecord.Set(nullptr);
    for (auto& f : fields_) {
        f->OnGetText.Set(nullptr);
        ObjectHandles::release(f.get());
    }
    // The list is moved out and then cleared, so that a moved-from vector is surely empty, and a
    // source that detaches itself during `dataSetGone` finds nothing left to remove.
    std::vector<TDataSource*> sources = std::move(sources_);
    sources_.clear();
    for (TDataSource* source : sources)
        source->dataSetGone();
    SetOwner(nullptr);
}

void TDataSet::unused() noexcept {
    // Drops the fields that buildFields retired; it must not throw.
    retiredFields_.clear();
}

void TDataSet::stopIfFreed() const {
    // Called right after a handler runs: if the handler freed the set, raising stops the caller
    // before it touches freed members.
    if (freed())
        raiseError(ErrorKind::InvalidObject);
}

// ---- definitions and fields -------------------------------------------------

TField* TDataSet::FieldAt(int index) const {
    // An index outside 0..FieldCount()-1 gives nullptr, not an error.
    return index >= 0 && index < FieldCount() ? fields_[static_cast<std::size_t>(index)].get() : nullptr;
}

TField* TDataSet::FindField(const QString& name) const {
    // Linear search ignoring case; buildFields refuses names that differ only in case, so the
    // first match is the only one.
    for (const auto& f : fields_)
        if (f->FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField& TDataSet::FieldByName(const QString& name) const {
    TField* f = FindField(name);
    if (f == nullptr)
        raiseDataSetError(DataSetError::FieldNotFound, name);
    return *f;
}

QStringList TDataSet::GetFieldNames() const {
    QStringList names;
    for (const auto& f : fields_)
        names << f->FieldName;
    return names;
}

int TDataSet::fieldIndex(const TField* field) const {
    // Matches by pointer; -1 for a field that isn't one of this set's current fields.
    for (std::size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].get() == field)
            return static_cast<int>(i);
    return -1;
}

void TDataSet::moveField(TField* field, int index) {
    // Only the order in `fields_` changes; each field keeps its `slot()` into the record values,
    // so no record needs rewriting.
    const InUse use(*this);
    const int from = fieldIndex(field);
    if (from < 0)
        return;
    // An index past either end goes to that end: with 4 fields, index 9 becomes 3 and the field
    // moves last; a field not in the set is ignored.
    index = std::clamp(index, 0, FieldCount() - 1);
    auto moved = std::move(fields_[static_cast<std::size_t>(from)]);
    fields_.erase(fields_.begin() + from);
    fields_.insert(fields_.begin() + index, std::move(moved));
    notify();
}

void TDataSet::definitionsChanging() const {
    // Definitions may change only while the set is closed.
    if (Active())
        raiseDataSetError(DataSetError::Open);
}

void TDataSet::buildFields() {
    const TFieldDefs& defs = FieldDefs();
    // Everything is checked before anything changes.
    for (int i = 0; i < defs.Count(); ++i) {
        const TFieldDef* d = defs.Items(i);
        if (d->Name().isEmpty())
            raiseDataSetError(DataSetError::FieldNameMissing);
        for (int j = 0; j < i; ++j)
            if (defs.Items(j)->Name().compare(d->Name(), Qt::CaseInsensitive) == 0)
                raiseDataSetError(DataSetError::DuplicateField, d->Name());
        if (!fieldTypeSupported(d->type()))
            raiseDataSetError(DataSetError::FieldUnsupported, d->Name());
    }
    // A field of the old definitions may be at work in a handler that
    // reopened the set: it stays, gone for scripts, until no operation of
    // the set runs.
    for (auto& f : fields_) {
        f->detach();
        f->OnGetText.Set(nullptr);
        ObjectHandles::release(f.get());
        retiredFields_.push_back(std::move(f));
    }
    fields_.clear();
    // Records are laid out by the old definitions, so they are dropped along with the view and the
    // cached filter, whose field references were resolved against the old fields.
    forgetRecords();
    view_.clear();
    cursor_ = -1;
    filterExpr_.reset();
    // One entry per field slot; nullopt means the highest number in use is unknown and nextAutoInc
    // must scan for it.
    autoIncHigh_.assign(static_cast<std::size_t>(defs.Count()), std::nullopt);
    autoIncSlots_.clear();
    for (int i = 0; i < defs.Count(); ++i) {
        const TFieldDef* d = defs.Items(i);
        auto field = std::make_unique<TField>(*this, i, d->type(), d->Name(), d->Size(), d->Required());
        field->setHostClass(fieldClassFor(d->type()));
        if (d->type() == FieldType::ftAutoInc)
            autoIncSlots_.push_back(static_cast<std::size_t>(i));
        fields_.push_back(std::move(field));
    }
    // Matching the versions keeps Open from rebuilding again until the definitions change.
    fieldsVersion_ = defsVersion_;
}

// ---- state --------------------------------------------------------------------

void TDataSet::checkActive() const {
    // Beyond the set being open, no operation may run from inside a filter handler.
    if (!Active())
        raiseDataSetError(DataSetError::Closed);
    checkNotFiltering();
}

void TDataSet::checkNotFiltering() const {
    if (state_ == DataSetState::Filter)
        raiseDataSetError(DataSetError::Filtering);
}

void TDataSet::checkBrowseMode() {
    // A pending edit is first pulled from the controls, then posted if anything changed or
    // cancelled if not; a failing Post, such as a required field left Null, raises and leaves the
    // set in editing.
    checkActive();
    if (!editing(state_))
        return;
    updateRecord();
    if (modified_)
        Post();
    else
        Cancel();
}

void TDataSet::fire(DataSetEvent e) {
    // Only a bridge of the dataset-notify kind with an instance is called; any other event slot is
    // skipped silently.
    if (auto* bridge = dynamic_cast<TfsDatasetNotifyEvent*>(eventSlot(e).Bridge());
        bridge != nullptr && bridge->Instance() != nullptr) {
        bridge->DoEvent(this);
        stopIfFreed();
    }
}

void TDataSet::notify() {
    // While controls are disabled the change is only remembered, and EnableControls delivers it
    // once.
    if (disabled_ > 0) {
        pendingNotify_ = true;
        return;
    }
    pendingNotify_ = false;
    // Each source of the copy is checked against the live list, because links notified earlier may
    // have detached it.
    for (TDataSource* source : std::vector<TDataSource*>(sources_))
        if (std::find(sources_.begin(), sources_.end(), source) != sources_.end() && source->Enabled())
            source->notifyLinks();
}

void TDataSet::updateRecord() {
    // Sources push their controls' values into the buffer; a handler reached this way may free the
    // set, hence the check afterwards.
    for (TDataSource* source : std::vector<TDataSource*>(sources_))
        if (std::find(sources_.begin(), sources_.end(), source) != sources_.end() && source->Enabled())
            source->updateLinks();
    stopIfFreed();
}

void TDataSet::EnableControls() {
    const InUse use(*this);
    // Calls beyond the matching DisableControls are ignored, and only the call that brings the
    // count to zero sends the deferred notification.
    if (disabled_ == 0)
        return;
    if (--disabled_ == 0 && pendingNotify_)
        notify();
}

void TDataSet::attachSource(TDataSource* source) {
    // Nothing stops a source from being added twice; detachSource removes every copy.
    sources_.push_back(source);
}

void TDataSet::detachSource(TDataSource* source) {
    sources_.erase(std::remove(sources_.begin(), sources_.end(), source), sources_.end());
}

void TDataSet::SetActive(bool active) {
    if (active)
        Open();
    else
        Close();
}

void TDataSet::Open() {
    // Records survive Close, so reopening shows them again; only a change of definitions, through
    // buildFields, drops them.
    const InUse use(*this);
    if (Active())
        return;
    fire(DataSetEvent::BeforeOpen);
    fire(DataSetEvent::BeforeScroll);
    if (fieldsVersion_ != defsVersion_)
        buildFields();
    state_ = DataSetState::Browse;
    // If the filter fails while building the view, the set goes back to Inactive and the error
    // passes on.
    try {
        rebuildView(0);
    } catch (...) {
        state_ = DataSetState::Inactive;
        throw;
    }
    cursor_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    fire(DataSetEvent::AfterOpen);
    fire(DataSetEvent::AfterScroll);
    notify();
}

void TDataSet::Close() {
    const InUse use(*this);
    // Records and view are kept; only a pending edit is dropped. Closing from inside a filter
    // handler raises.
    if (!Active())
        return;
    checkNotFiltering();
    fire(DataSetEvent::BeforeClose);
    // An edit under way is dropped.
    buffer_.clear();
    oldValues_.clear();
    modified_ = false;
    state_ = DataSetState::Inactive;
    bof_ = eof_ = true;
    fire(DataSetEvent::AfterClose);
    notify();
}

bool TDataSet::IsEmpty() const {
    // A pending insert counts as a record even when the view is empty.
    return !Active() || (view_.empty() && state_ != DataSetState::Insert);
}

// ---- the view -------------------------------------------------------------

const FilterExpression* TDataSet::filterExpression() {
    // The filter is compiled lazily and cached until its text, options or the field definitions
    // change; field names are resolved to slots and value classes at compile time.
    if (!filterExpr_) {
        filterExpr_ = FilterExpression::compile(
            filterText_,
            [this](const QString& name) -> std::optional<FilterExpression::FieldRef> {
                const TField* f = FindField(name);
                if (f == nullptr)
                    return std::nullopt;
                return FilterExpression::FieldRef{f->slot(), f->valueClass()};
            },
            filterOptions_);
    }
    // nullptr tells callers that no record needs testing against the expression.
    return filterExpr_->acceptsAll() ? nullptr : &*filterExpr_;
}

bool TDataSet::shows(const Record& r) {
    // Without a compiled expression and without a bridge for the filter event, every record shows
    // without further tests.
    if (!filtered_)
        return true;
    const FilterExpression* expr = filterExpression();
    if (expr == nullptr && OnFilterRecord.Bridge() == nullptr)
        return true;
    return accepts(r, expr);
}

bool TDataSet::accepts(const Record& r, const FilterExpression* expr) {
    // The expression is tested first, so the handler only sees records it lets through.
    if (expr != nullptr && !expr->matches(r.values))
        return false;
    auto* bridge = dynamic_cast<TfsFilterRecordEvent*>(OnFilterRecord.Bridge());
    if (bridge == nullptr || bridge->Instance() == nullptr)
        return true;
    // The handler reads the record being tested through the fields.
    const DataSetState saved = state_;
    state_ = DataSetState::Filter;
    filterRecord_ = &r.values;
    // A handler that leaves the flag alone accepts the record.
    bool accept = true;
    try {
        bridge->DoEvent(this, accept);
    } catch (...) {
        state_ = saved;
        filterRecord_ = nullptr;
        throw;
    }
    state_ = saved;
    filterRecord_ = nullptr;
    stopIfFreed();
    return accept;
}

void TDataSet::rebuildView(std::uint64_t keepId) {
    // The new view is built aside, so `view_` changes only once every record has been judged.
    GapVector<RecordRef> view;
    try {
        const FilterExpression* expr = filtered_ ? filterExpression() : nullptr;
        const bool byEvent = filtered_ && OnFilterRecord.Bridge() != nullptr;
        for (auto it = records_.begin(); it != records_.end(); ++it)
            if ((expr == nullptr && !byEvent) || accepts(*it, expr))
                view.push_back(it);
    } catch (...) {
        // The records may have changed under the old view: every record
        // shows until the filter works.
        showAll();
        throw;
    }
    view_ = std::move(view);
    // With `keepId` the cursor follows that record to its new row; when it is 0 or the record is
    // now hidden, the old cursor row is clamped instead.
    int at = -1;
    if (keepId != 0)
        for (std::size_t i = 0; i < view_.size(); ++i)
            if (view_[i]->id == keepId)
                at = static_cast<int>(i);
    if (at >= 0)
        cursor_ = at;
    else
        clampCursor();
}

void TDataSet::showAll() {
    view_.clear();
    for (auto it = records_.begin(); it != records_.end(); ++it)
        view_.push_back(it);
    clampCursor();
}

void TDataSet::clampCursor() {
    // Brings the cursor into the view: with 3 rows a cursor of 5 becomes 2 and -1 becomes 0; with
    // no rows it becomes -1.
    cursor_ = std::min(std::max(cursor_, 0), static_cast<int>(view_.size()) - 1);
}

void TDataSet::settleFlags() {
    // Flags for an empty view; the callers that use this call it only then.
    bof_ = eof_ = view_.empty();
}

std::uint64_t TDataSet::currentId() const {
    // 0 means no current record; a pending insert already has the id it will keep when posted.
    if (state_ == DataSetState::Insert)
        return insertId_;
    return cursor_ >= 0 && cursor_ < static_cast<int>(view_.size())
               ? view_[static_cast<std::size_t>(cursor_)]->id
               : 0;
}

const TDataSet::Values* TDataSet::currentValues() const {
    // Reads come from the record under test during filtering, from the buffer while editing, else
    // from the cursor's record, or nullptr when there is none.
    if (state_ == DataSetState::Filter)
        return filterRecord_;
    if (editing(state_))
        return &buffer_;
    if (cursor_ < 0 || cursor_ >= static_cast<int>(view_.size()))
        return nullptr;
    return &view_[static_cast<std::size_t>(cursor_)]->values;
}

// ---- navigation -------------------------------------------------------------

void TDataSet::First() {
    // The pending edit is settled before scrolling, and the BeforeScroll handler may close the
    // set, hence the check before moving.
    const InUse use(*this);
    checkBrowseMode();
    fire(DataSetEvent::BeforeScroll);
    if (!Active())
        return;
    cursor_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    fire(DataSetEvent::AfterScroll);
    notify();
}

void TDataSet::Last() {
    const InUse use(*this);
    checkBrowseMode();
    fire(DataSetEvent::BeforeScroll);
    if (!Active())
        return;
    cursor_ = static_cast<int>(view_.size()) - 1;
    eof_ = true;
    bof_ = view_.empty();
    fire(DataSetEvent::AfterScroll);
    notify();
}

void TDataSet::Next() {
    const InUse use(*this);
    checkBrowseMode();
    fire(DataSetEvent::BeforeScroll);
    if (!Active())
        return;
    // At the last row Next sets `eof_` instead of moving: with 3 rows and cursor 2 the cursor
    // stays 2; a second call changes nothing.
    if (!eof_) {
        bof_ = false;
        if (cursor_ + 1 < static_cast<int>(view_.size()))
            ++cursor_;
        else
            eof_ = true;
    }
    fire(DataSetEvent::AfterScroll);
    notify();
}

void TDataSet::Prior() {
    const InUse use(*this);
    checkBrowseMode();
    fire(DataSetEvent::BeforeScroll);
    if (!Active())
        return;
    // Mirrors Next: at row 0 Prior only sets `bof_`.
    if (!bof_) {
        eof_ = false;
        if (cursor_ > 0)
            --cursor_;
        else
            bof_ = true;
    }
    fire(DataSetEvent::AfterScroll);
    notify();
}

void TDataSet::scrollTo(int viewIndex) {
    // Fires no events; every caller fires BeforeScroll before and AfterScroll after.
    cursor_ = viewIndex;
    bof_ = eof_ = false;
}

void TDataSet::moveToRow(int row) {
    const InUse use(*this);
    checkBrowseMode();
    // The current row or a row outside the view changes nothing and fires no events.
    if (row < 0 || row >= static_cast<int>(view_.size()) || row == cursor_)
        return;
    fire(DataSetEvent::BeforeScroll);
    // The BeforeScroll handler may have closed the set or shrunk the view, so the row is checked
    // again.
    if (!Active() || row >= static_cast<int>(view_.size()))
        return;
    scrollTo(row);
    fire(DataSetEvent::AfterScroll);
    notify();
}

// ---- editing ------------------------------------------------------------------

void TDataSet::Edit() {
    // Edit on an empty view starts an insert instead.
    const InUse use(*this);
    checkActive();
    if (editing(state_))
        return;
    if (view_.empty()) {
        Insert();
        return;
    }
    fire(DataSetEvent::BeforeEdit);
    // The handler may have moved the data set on.
    if (state_ != DataSetState::Browse || view_.empty())
        return;
    // The buffer and the old values both start as copies of the cursor's record.
    buffer_ = *currentValues();
    oldValues_ = buffer_;
    modified_ = false;
    state_ = DataSetState::Edit;
    fire(DataSetEvent::AfterEdit);
    notify();
}

void TDataSet::beginInsert(bool append) {
    const InUse use(*this);
    checkBrowseMode();
    fire(DataSetEvent::BeforeInsert);
    fire(DataSetEvent::BeforeScroll);
    if (state_ != DataSetState::Browse)
        return;
    // `insertAt_` is the record the new one will go before: the end of the list for an append or
    // an empty view, otherwise the cursor's record, whose row the new one takes.
    if (append || view_.empty()) {
        insertAt_ = records_.end();
        insertRow_ = static_cast<int>(view_.size());
    } else {
        insertAt_ = view_[static_cast<std::size_t>(cursor_)];
        insertRow_ = cursor_;
    }
    buffer_.assign(fields_.size(), Variant::null());
    // A new record has no old values: every one reads Null.
    oldValues_.clear();
    modified_ = false;
    // The id is used up here even if the insert is cancelled, so ids are never handed out twice.
    insertId_ = nextId_++;
    state_ = DataSetState::Insert;
    bof_ = false;
    // An appended record sits past the last row, so it counts as the end.
    eof_ = append;
    try {
        fire(DataSetEvent::OnNewRecord);
    } catch (...) {
        // If OnNewRecord raises, the insert is dropped and the set is back in Browse before the
        // error passes on.
        buffer_.clear();
        state_ = DataSetState::Browse;
        settleFlags();
        throw;
    }
    // What the handler set is no change of the user's.
    modified_ = false;
    fire(DataSetEvent::AfterInsert);
    fire(DataSetEvent::AfterScroll);
    notify();
}

void TDataSet::Insert() {
    beginInsert(false);
}

void TDataSet::Append() {
    beginInsert(true);
}

void TDataSet::Post() {
    const InUse use(*this);
    // The links and the BeforePost handler run script that may post, cancel or close, so the state
    // is checked after each.
    checkActive();
    if (!editing(state_))
        return;
    updateRecord();
    if (!editing(state_))
        return;
    fire(DataSetEvent::BeforePost);
    if (!editing(state_))
        return;
    // A required field left Null raises while still editing, with the buffer kept for the user to
    // finish.
    for (const auto& f : fields_)
        if (f->Required && buffer_[static_cast<std::size_t>(f->slot())].isNull())
            raiseDataSetError(DataSetError::FieldRequired, f->DisplayName());
    RecordRef record;
    if (state_ == DataSetState::Insert) {
        // An auto-increment field without a value takes the next number.
        for (std::size_t slot : autoIncSlots_)
            if (buffer_[slot].isNull())
                buffer_[slot] = Variant(nextAutoInc(slot));
        // The record joins the list before its `insertAt_` neighbour and is then labelled between
        // its neighbours.
        record = records_.insert(insertAt_, Record{insertId_, std::move(buffer_)});
        OrderLabels<RecordList, decltype(orderOf)>(orderOf).place(records_, record);
        // `byId_` is indexed from `firstId_`: with `firstId_` 5 and id 9 the slot is 4, and the
        // vector grows to 5 entries if shorter.
        const std::size_t slot = static_cast<std::size_t>(insertId_ - firstId_);
        if (slot >= byId_.size())
            byId_.resize(slot + 1, nullptr);
        byId_[slot] = &*record;
        for (std::size_t slot : autoIncSlots_)
            autoIncCame(slot, record->values[slot]);
        // The view keeps the list's order here because `insertRow_` is the row of `insertAt_`, or
        // the end for an append.
        cursor_ = insertRow_;
        if (insertRow_ == static_cast<int>(view_.size()))
            view_.push_back(record);
        else
            view_.insert(static_cast<std::size_t>(insertRow_), record);
    } else {
        record = view_[static_cast<std::size_t>(cursor_)];
        // The old values leave the cached highest numbers before the new ones come in, so
        // overwriting the highest number forces a rescan.
        for (std::size_t slot : autoIncSlots_)
            autoIncGone(slot, record->values[slot]);
        record->values = std::move(buffer_);
        for (std::size_t slot : autoIncSlots_)
            autoIncCame(slot, record->values[slot]);
    }
    buffer_.clear();
    oldValues_.clear();
    modified_ = false;
    state_ = DataSetState::Browse;
    // The filter judges the posted record alone; one it hides leaves the
    // view, and the cursor stays on its row.
    bool shown = true;
    try {
        // Only the posted record is judged; if the filter raises, the record stays stored and
        // every record is shown.
        shown = shows(*record);
    } catch (...) {
        showAll();
        throw;
    }
    // A hidden record leaves the view and the cursor keeps its row number, now the next record,
    // clamped if it was the last.
    if (!shown) {
        view_.erase(static_cast<std::size_t>(cursor_));
        clampCursor();
    }
    bof_ = eof_ = false;
    if (view_.empty())
        settleFlags();
    fire(DataSetEvent::AfterPost);
    notify();
}

void TDataSet::Cancel() {
    const InUse use(*this);
    checkActive();
    if (!editing(state_))
        return;
    fire(DataSetEvent::BeforeCancel);
    // The BeforeCancel handler may have ended the edit itself.
    if (!editing(state_))
        return;
    const bool inserting = state_ == DataSetState::Insert;
    buffer_.clear();
    oldValues_.clear();
    modified_ = false;
    state_ = DataSetState::Browse;
    if (inserting) {
        // After an insert the cursor goes back to its row: appending to 3 rows sets `insertRow_`
        // to 3, so the cursor returns to 2.
        cursor_ = std::min(insertRow_, static_cast<int>(view_.size()) - 1);
        bof_ = eof_ = false;
        if (view_.empty())
            settleFlags();
    }
    fire(DataSetEvent::AfterCancel);
    notify();
}

void TDataSet::Delete() {
    const InUse use(*this);
    checkActive();
    // Deleting a pending insert just cancels it.
    if (state_ == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (view_.empty())
        raiseDataSetError(DataSetError::Empty);
    fire(DataSetEvent::BeforeDelete);
    fire(DataSetEvent::BeforeScroll);
    // Handlers may have closed the set, begun an insert or emptied the view, so all three are
    // checked again.
    if (!Active() || state_ == DataSetState::Insert || view_.empty())
        return;
    const RecordRef gone = view_[static_cast<std::size_t>(cursor_)];
    for (std::size_t slot : autoIncSlots_)
        autoIncGone(slot, gone->values[slot]);
    // The view entry goes before the record, since it holds an iterator into `records_`; the
    // `byId_` slot is cleared so bookmarks of the record are no longer found.
    view_.erase(static_cast<std::size_t>(cursor_));
    byId_[static_cast<std::size_t>(gone->id - firstId_)] = nullptr;
    records_.erase(gone);
    buffer_.clear();
    oldValues_.clear();
    modified_ = false;
    state_ = DataSetState::Browse;
    // The cursor stays on its row, now the following record, clamped when the last row was
    // deleted.
    clampCursor();
    bof_ = eof_ = false;
    if (view_.empty())
        settleFlags();
    fire(DataSetEvent::AfterDelete);
    fire(DataSetEvent::AfterScroll);
    notify();
}

// ---- auto-increment fields ----------------------------------------------------

int TDataSet::nextAutoInc(std::size_t slot) {
    // The highest number in use is scanned only when unknown, then cached: with values 3, 7 and
    // Null the result is 8; with no records it is 1.
    std::optional<int>& high = autoIncHigh_[slot];
    if (!high) {
        int highest = 0;
        for (const Record& r : records_)
            if (!r.values[slot].isNull())
                highest = std::max(highest, r.values[slot].toInt32());
        high = highest;
    }
    return *high + 1;
}

void TDataSet::autoIncCame(std::size_t slot, const Variant& value) {
    std::optional<int>& high = autoIncHigh_[slot];
    // An unknown highest stays unknown; the next scan will count this value.
    if (high && !value.isNull())
        high = std::max(*high, value.toInt32());
}

void TDataSet::autoIncGone(std::size_t slot, const Variant& value) {
    std::optional<int>& high = autoIncHigh_[slot];
    // Removing the highest value (or one above it) makes the highest unknown: with high 7,
    // deleting the 7 leaves a later scan to find, say, 3 and give 4.
    if (high && !value.isNull() && value.toInt32() >= *high)
        high.reset();
}

// ---- values -------------------------------------------------------------------

Variant TDataSet::fieldValue(int slot) const {
    if (!Active())
        raiseDataSetError(DataSetError::Closed);
    const Values* values = currentValues();
    // No current record, or a slot beyond the values, reads as Null rather than raising.
    if (values == nullptr || slot < 0 || slot >= static_cast<int>(values->size()))
        return Variant::null();
    return (*values)[static_cast<std::size_t>(slot)];
}

Variant TDataSet::oldFieldValue(int slot) const {
    if (!Active())
        raiseDataSetError(DataSetError::Closed);
    // During an insert `oldValues_` is empty, so the bounds check makes every old value Null;
    // outside editing old and current values are the same.
    if (editing(state_))
        return slot >= 0 && slot < static_cast<int>(oldValues_.size())
                   ? oldValues_[static_cast<std::size_t>(slot)]
                   : Variant::null();
    return fieldValue(slot);
}

void TDataSet::setFieldValue(TField& field, const Variant& value) {
    const InUse use(*this);
    if (!Active())
        raiseDataSetError(DataSetError::Closed);
    if (!editing(state_))
        raiseDataSetError(DataSetError::NotEditing);
    if (field.ReadOnly)
        raiseDataSetError(DataSetError::FieldReadOnly, field.DisplayName());
    // The value is converted to the field's type before it is stored; `modified_` then makes
    // checkBrowseMode post rather than cancel.
    buffer_[static_cast<std::size_t>(field.slot())] = field.convert(value);
    modified_ = true;
    notify();
}

int TDataSet::rowCount() const {
    if (!Active())
        return 0;
    // A pending insert adds one row that isn't in the view.
    return static_cast<int>(view_.size()) + (state_ == DataSetState::Insert ? 1 : 0);
}

int TDataSet::currentRow() const {
    if (!Active())
        return -1;
    return state_ == DataSetState::Insert ? insertRow_ : cursor_;
}

Variant TDataSet::rowValue(int row, int slot) const {
    if (row < 0 || row >= rowCount() || slot < 0 || slot >= static_cast<int>(fields_.size()))
        return Variant::null();
    if (editing(state_) && row == currentRow())
        return buffer_[static_cast<std::size_t>(slot)];
    // Rows after a pending insert sit one lower in the view: with `insertRow_` 1 and 3 view rows,
    // row 1 reads the buffer, row 2 reads view row 1 and row 0 view row 0.
    if (state_ == DataSetState::Insert && row > insertRow_)
        --row;
    return view_[static_cast<std::size_t>(row)]->values[static_cast<std::size_t>(slot)];
}

// ---- searching and filtering ------------------------------------------------

bool TDataSet::Locate(const QString& keyFields, const Variant& keyValues, int options) {
    const InUse use(*this);
    checkBrowseMode();
    std::vector<const TField*> keys;
    // Names are split at ';', empty parts skipped and spaces trimmed; an unknown name raises
    // FieldNotFound.
    for (const QString& name : keyFields.split(u';', Qt::SkipEmptyParts))
        keys.push_back(&FieldByName(name.trimmed()));
    if (keys.empty())
        return false;
    std::vector<Variant> wanted;
    // Array values are taken in order from the array's low bound; a single value is allowed only
    // for a single key.
    if (keyValues.isArray()) {
        const int low = keyValues.arrayLowBound(1);
        for (std::size_t i = 0; i < keys.size(); ++i)
            wanted.push_back(keyValues.arrayElement(low + static_cast<int>(i)));
    } else {
        if (keys.size() > 1)
            raiseError(ErrorKind::ArrayRequired);
        wanted.push_back(keyValues);
    }
    const bool noCase = (options & loCaseInsensitive) != 0;
    const bool partial = (options & loPartialKey) != 0;
    auto matches = [&](const Record& r) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const TField& f = *keys[k];
            const Variant& have = r.values[static_cast<std::size_t>(f.slot())];
            const Variant& want = wanted[k];
            // Null or empty on one side matches only Null or empty on the other.
            if (want.isEmptyOrNull() || have.isNull()) {
                if (!(want.isEmptyOrNull() && have.isNull()))
                    return false;
                continue;
            }
            // Text fields, and any field under a partial key, compare as text; a partial key
            // matches a prefix.
            if (isTextClass(f.valueClass()) || partial) {
                const QString h = textOfValue(f.valueClass(), have);
                const QString w = want.toString();
                const Qt::CaseSensitivity cs = noCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
                if (partial ? !h.startsWith(w, cs) : h.compare(w, cs) != 0)
                    return false;
                continue;
            }
            Variant converted;
            try {
                // A wanted value that the field can't convert means no match, not an error.
                converted = f.convert(want);
            } catch (const ScriptError&) {
                return false;
            }
            if (converted.isNull() || compareStored(f.valueClass(), have, converted, noCase) != 0)
                return false;
        }
        return true;
    };
    fire(DataSetEvent::BeforeScroll);
    if (!Active())
        return false;
    // Searches the visible rows from the top, not from the cursor; when nothing matches the cursor
    // stays and no AfterScroll fires, though BeforeScroll has.
    for (std::size_t i = 0; i < view_.size(); ++i) {
        if (matches(*view_[i])) {
            scrollTo(static_cast<int>(i));
            fire(DataSetEvent::AfterScroll);
            notify();
            return true;
        }
    }
    return false;
}

bool TDataSet::findRecord(bool restart, bool forward) {
    const InUse use(*this);
    checkBrowseMode();
    const FilterExpression* expr = filterExpression();
    fire(DataSetEvent::BeforeScroll);
    if (!Active())
        return false;
    const int n = static_cast<int>(view_.size());
    // Without `restart` the search begins one row past the cursor in the chosen direction; every
    // visible row is tested again against the expression and the handler.
    int i = restart ? (forward ? 0 : n - 1) : (forward ? cursor_ + 1 : cursor_ - 1);
    for (; i >= 0 && i < n; i += forward ? 1 : -1) {
        if (accepts(*view_[static_cast<std::size_t>(i)], expr)) {
            scrollTo(i);
            fire(DataSetEvent::AfterScroll);
            notify();
            return true;
        }
    }
    return false;
}

void TDataSet::refilter(const std::function<void()>& restore) {
    const InUse use(*this);
    try {
        checkBrowseMode();
        if (filtered_)
            filterExpression();
        rebuildView(0);
    } catch (...) {
        // A freed set is left untouched, so the error passes on at once.
        if (freed())
            throw;
        // The filter goes back to what it was, and so do the records shown.
        restore();
        filterExpr_.reset();
        try {
            rebuildView(currentId());
        } catch (...) {
        }
        throw;
    }
    First();
}

void TDataSet::SetFilter(const QString& text) {
    // An unchanged text neither drops the compiled filter nor rebuilds the view.
    if (text == filterText_)
        return;
    const QString before = filterText_;
    filterText_ = text;
    filterExpr_.reset();
    if (Active() && filtered_)
        refilter([&] { filterText_ = before; });
}

void TDataSet::SetFiltered(bool on) {
    if (on == filtered_)
        return;
    filtered_ = on;
    if (Active())
        refilter([&] { filtered_ = !on; });
}

void TDataSet::SetFilterEvent(TfsCustomEvent* bridge) {
    OnFilterRecord.Set(bridge);
    // A handler set from inside filtering doesn't rebuild the view there and then.
    if (Active() && filtered_ && state_ != DataSetState::Filter)
        refilter([] {});
}

void TDataSet::SetFilterOptions(int options) {
    // Bits other than the two filter options are dropped before comparing.
    options &= foCaseInsensitive | foNoPartialCompare;
    if (options == filterOptions_)
        return;
    const int before = filterOptions_;
    filterOptions_ = options;
    filterExpr_.reset();
    if (Active() && filtered_)
        refilter([&] { filterOptions_ = before; });
}

// ---- bookmarks ----------------------------------------------------------------

Variant TDataSet::GetBookmark() const {
    if (!Active())
        raiseDataSetError(DataSetError::Closed);
    // During an insert this is the id reserved for the new record, which has no `byId_` entry
    // until posted.
    const std::uint64_t id = currentId();
    if (id == 0)
        return Variant::null();
    return Variant::fromList({Variant(serial_), Variant(static_cast<long long>(id))});
}

void TDataSet::GotoBookmark(const Variant& bookmark) {
    const InUse use(*this);
    checkBrowseMode();
    // A Null or empty bookmark does nothing.
    if (bookmark.isEmptyOrNull())
        return;
    if (!bookmark.isArray() || bookmark.arrayDimCount() != 1 || bookmark.arrayElementCount() != 2)
        raiseDataSetError(DataSetError::RecordNotFound);
    const int low = bookmark.arrayLowBound(1);
    const Variant& serial = bookmark.arrayElement(low);
    const Variant& id = bookmark.arrayElement(low + 1);
    if (!serial.isNumeric() || !id.isNumeric() || serial.toInt64() != serial_)
        raiseDataSetError(DataSetError::RecordNotFound);
    const auto wanted = static_cast<std::uint64_t>(id.toInt64());
    // The record is looked up before BeforeScroll, so a missing one raises without events, and
    // again after, since the handler may have changed the view; if it is gone by then, nothing
    // happens.
    auto find = [&] { return rowOf(wanted); };
    if (find() < 0)
        raiseDataSetError(DataSetError::RecordNotFound);
    fire(DataSetEvent::BeforeScroll);
    const int at = Active() ? find() : -1;
    if (at < 0)
        return;
    scrollTo(at);
    fire(DataSetEvent::AfterScroll);
    notify();
}

const TDataSet::Record* TDataSet::recordOf(std::uint64_t id) const {
    // Ids below `firstId_` belong to records dropped by forgetRecords; deleted records have
    // nullptr slots.
    if (id < firstId_ || id - firstId_ >= byId_.size())
        return nullptr;
    return byId_[static_cast<std::size_t>(id - firstId_)];
}

int TDataSet::rowOf(std::uint64_t id) const {
    const Record* record = recordOf(id);
    if (record == nullptr)
        return -1;
    // The view keeps the records' order, and so the order of their labels.
    std::size_t low = 0, high = view_.size();
    while (low < high) {
        const std::size_t mid = low + (high - low) / 2;
        if (view_[mid]->order < record->order)
            low = mid + 1;
        else
            high = mid;
    }
    // A record the filter hides has no row.
    return low < view_.size() && &*view_[low] == record ? static_cast<int>(low) : -1;
}

void TDataSet::forgetRecords() {
    // `firstId_` moves to `nextId_`, so `byId_` starts again at the next id to be handed out and
    // every older id falls below it.
    records_.clear();
    byId_.clear();
    firstId_ = nextId_;
}

} // namespace mb
