/*
 * Keeps two links in step: each data link with its source, and the source with its data set. It
 * also passes data set changes on to the links. DataLink::attach moves a link from its old
 * source's links_ to the new one, and setSource then tells the link through dataChanged.
 * notifyLinks and updateLinks walk a copy of links_ and skip any link that left meanwhile, because
 * a handler run for one link may attach or detach others. Each entry point that tells links holds
 * an InUse guard, so a source freed during the call is destroyed only after it returns.
 */
#include "engine/modules/data/TDataSource.h"

#include "engine/modules/data/DataLink.h"
#include "engine/modules/data/TDataSet.h"
#include "engine/objects/ObjectHandles.h"

#include <algorithm>

namespace mb {

DataLink::~DataLink() {
    // No dataChanged() here: the control that implements it is gone already.
    attach(nullptr);
}

void DataLink::attach(TDataSource* source) {
    if (source_ != nullptr) {
        auto& links = source_->links_;
        // Erase-remove drops every entry of this link from the old source, so a link never stays
        // listed twice.
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
    source_ = source;
    if (source_ != nullptr)
        source_->links_.push_back(this);
}

void DataLink::setSource(TDataSource* source) {
    if (source == source_)
        return;
    attach(source);
    dataChanged();
}

TDataSet* DataLink::dataSet() const {
    // A disabled source hides its data set: links get nullptr, so active() is false as well.
    return source_ != nullptr && source_->Enabled() ? source_->DataSet() : nullptr;
}

bool DataLink::active() const {
    TDataSet* ds = dataSet();
    return ds != nullptr && ds->Active();
}

TDataSource::~TDataSource() {
    // The data set lets go of this source, and the links hear of it while they are still attached.
    SetDataSet(nullptr);
    for (DataLink* link : std::vector<DataLink*>(links_)) {
        // Each link is cut off by hand rather than through attach, so links_ is not edited while
        // the copy is walked.
        link->source_ = nullptr;
        link->dataChanged();
    }
}

void TDataSource::letGo() {
    ObjectHandles::release(this);
    if (dataSet_ != nullptr)
        dataSet_->detachSource(this);
    dataSet_ = nullptr;
    SetOwner(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
    const InUse use(*this);
    if (dataSet == dataSet_)
        return;
    if (dataSet_ != nullptr)
        dataSet_->detachSource(this);
    dataSet_ = dataSet;
    if (dataSet_ != nullptr)
        dataSet_->attachSource(this);
    notifyLinks();
}

void TDataSource::SetEnabled(bool enabled) {
    const InUse use(*this);
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    notifyLinks();
}

void TDataSource::notifyLinks() {
    const InUse use(*this);
    // A link may go or come while the others are told.
    const std::vector<DataLink*> links = links_;
    for (DataLink* link : links)
        if (std::find(links_.begin(), links_.end(), link) != links_.end())
            link->dataChanged();
}

void TDataSource::updateLinks() {
    const InUse use(*this);
    const std::vector<DataLink*> links = links_;
    for (DataLink* link : links)
        if (std::find(links_.begin(), links_.end(), link) != links_.end())
            link->updateData();
}

// Unlike SetDataSet, this does not call detachSource, since the data set calls this itself while
// it goes.
void TDataSource::dataSetGone() {
    const InUse use(*this);
    dataSet_ = nullptr;
    notifyLinks();
}

} // namespace mb
