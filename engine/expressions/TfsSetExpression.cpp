#include "engine/expressions/TfsSetExpression.h"

#include "engine/runtime/StackGuard.h"
#include "engine/values/VariantOps.h"

namespace mb {

bool TfsSetExpression::Check(const Variant& V) {
    checkStackDepth();
    bool result = false;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        TfsCustomVariable* item = Entry(i);
        if (item == nullptr)
            continue;
        if (i + 1 < n && Entry(i + 1) == nullptr) {
            if (varCompare(V, item->GetValue()) < 0) {
                result = false;
            } else {
                TfsCustomVariable* high = i + 2 < n ? Entry(i + 2) : nullptr;
                result = high != nullptr && varCompare(V, high->GetValue()) <= 0;
            }
            i += 2;
        } else {
            result = varEquals(V, item->GetValue());
        }
        if (result)
            break;
    }
    return result;
}

Variant TfsSetExpression::GetValue() {
    // A constructor inside a constructor, as deep as the source nests them.
    checkStackDepth();
    const int n = Count();
    int held = 0;
    if (Variant* items = last_.unsharedListElements(held); items != nullptr && held == n) {
        // Taken out while it is filled: an entry that evaluates this same
        // constructor again (a recursive call) makes an array of its own.
        Variant list = std::move(last_);
        for (int i = 0; i < n; ++i) {
            TfsCustomVariable* item = Entry(i);
            if (item != nullptr)
                items[i] = ValueOf(item);
            else
                items[i] = Variant::null();
        }
        last_ = list;
        return list;
    }
    std::vector<Variant> values;
    values.reserve(static_cast<std::size_t>(Count()));
    for (int i = 0; i < Count(); ++i) {
        TfsCustomVariable* item = Entry(i);
        values.push_back(item != nullptr ? item->GetValue() : Variant::null());
    }
    last_ = Variant::fromList(std::move(values));
    return last_;
}

} // namespace mb
