#pragma once

#include "shared/crypto/EDECException.h"

#include <atomic>

namespace mb {

// The process-wide default class of a family, which a class reference of none stands for.
template <class ClassRef> class DefaultClass {
public:
    explicit DefaultClass(const char* missingMessage) : missing_(missingMessage) {}

    void set(ClassRef cls) { value_ = cls; }
    // The class itself, else the default one; raises the family's message when neither is set.
    ClassRef valid(ClassRef cls) const {
        if (cls)
            return cls;
        if (ClassRef fallback = value_.load())
            return fallback;
        throw EDECException(QString::fromLatin1(missing_));
    }

private:
    std::atomic<ClassRef> value_{nullptr};
    const char* missing_;
};

} // namespace mb
