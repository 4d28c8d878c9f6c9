#pragma once

namespace mb {

class TDataSet;
class TDataSource;

// What a data control holds to follow a data set through a data source:
// dataChanged() comes after every change of the data set's state, records,
// position or values (once for all of them at the last EnableControls), and
// when the source or its data set changes or goes away.
class DataLink {
public:
    DataLink() = default;
    virtual ~DataLink();
    DataLink(const DataLink&) = delete;
    DataLink& operator=(const DataLink&) = delete;

    TDataSource* source() const { return source_; }
    void setSource(TDataSource* source);
    // The source's data set while the source is enabled, else nullptr.
    TDataSet* dataSet() const;
    // The data set is there and open.
    bool active() const;

    virtual void dataChanged() = 0;
    // Before the data set posts the record (or leaves it, which posts): a
    // control writes the change the user made and has not written yet. An
    // error here stops the post.
    virtual void updateData() {}

private:
    friend class TDataSource;
    void attach(TDataSource* source);
    TDataSource* source_ = nullptr;
};

} // namespace mb
