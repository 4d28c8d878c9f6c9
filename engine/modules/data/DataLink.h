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

private:
    friend class TDataSource;
    void attach(TDataSource* source);
    TDataSource* source_ = nullptr;
};

} // namespace mb
