#pragma once

#include "engine/modules/core/TComponent.h"
#include "engine/objects/DeferredDestroy.h"

#include <vector>

namespace mb {

class DataLink;
class TDataSet;

// The link between a data set and the data controls that show it. While
// Enabled is off the controls show nothing; AutoEdit lets a control's edit
// put the data set into edit mode.
//
// Freed while it tells its controls (a handler that a control's update
// runs), it lets go of its data set at once and goes when it is done.
class TDataSource : public TComponent, public DeferredDestroy {
public:
    TDataSource() = default;
    ~TDataSource() override;

    void destroyByScript() override { destroyWhenUnused(); }
    void destroyWithOwner() override { destroyWhenUnused(); }

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool AutoEdit = true;

    // Called by the data set.
    void notifyLinks();
    void updateLinks();
    void dataSetGone();

protected:
    void letGo() override;
    void destroyNow() override { delete this; }

private:
    friend class DataLink;
    TDataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    std::vector<DataLink*> links_;
};

} // namespace mb
