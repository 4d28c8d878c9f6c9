#pragma once

#include "engine/objects/ScriptObject.h"

namespace mb {

// Base of the objects that can copy their state from one another.
class TPersistent : public ScriptObject {
public:
    // Copies the state of source into this object; raises "Cannot assign a
    // <source class> to a <class>" (EConvertError) when this class cannot take
    // source's state. The base takes nothing.
    virtual void Assign(TPersistent* source);

protected:
    [[noreturn]] void assignError(const TPersistent* source) const;
    // Source as a T, or the assignment error.
    template <class T> T& assignSource(TPersistent* source) const {
        auto* other = dynamic_cast<T*>(source);
        if (other == nullptr)
            assignError(source);
        return *other;
    }
};

} // namespace mb
