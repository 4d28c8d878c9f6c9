#pragma once

#include <memory>
#include <vector>

namespace mb {

// Root of everything the engine's owning lists and name tables hold: script
// entities, registration modules, event bridges, statements.
class EngineObject {
public:
    EngineObject() = default;
    virtual ~EngineObject() = default;
    EngineObject(const EngineObject&) = delete;
    EngineObject& operator=(const EngineObject&) = delete;
};

// An engine object that owns children: statements their sub-statements,
// entities their parameters, designators their steps.
class TfsItemList : public EngineObject {
public:
    TfsItemList() = default;
    ~TfsItemList() override { TfsItemList::Clear(); }

    // Frees the children, first to last.
    virtual void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    // Appends a child and takes it over.
    void Add(std::unique_ptr<EngineObject> item) { FItems.push_back(std::move(item)); }
    template <class T> T* Add(std::unique_ptr<T> item) {
        T* raw = item.get();
        FItems.push_back(std::move(item));
        return raw;
    }
    // Removes the first occurrence of this very object without freeing it;
    // returns it to the caller's ownership.
    [[nodiscard]] std::unique_ptr<EngineObject> Remove(EngineObject* item);
    EngineObject* Item(int index) const { return FItems[static_cast<std::size_t>(index)].get(); }
    void Insert(int index, std::unique_ptr<EngineObject> item) {
        FItems.insert(FItems.begin() + index, std::move(item));
    }

protected:
    std::vector<std::unique_ptr<EngineObject>> FItems;
};

} // namespace mb
