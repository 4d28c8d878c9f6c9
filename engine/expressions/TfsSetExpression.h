#pragma once

#include "engine/items/TfsCustomVariable.h"

#include <memory>

namespace mb {

class TfsCustomExpression;

// The label list of a case branch and the set constructor of "in": expressions
// in source order, where an absent child (a range marker) between two
// expressions stands for every value from the one to the other.
class TfsSetExpression : public TfsCustomVariable {
public:
    TfsSetExpression() : TfsCustomVariable(QString(), fvtVariant, QString()) { FKind = EntityKind::Other; }

    void AddExpression(std::unique_ptr<TfsCustomVariable> expression) {
        FItems.push_back(std::move(expression));
    }
    void AddRangeMarker() { FItems.push_back(nullptr); }
    TfsCustomVariable* Entry(int index) const { return static_cast<TfsCustomVariable*>(Item(index)); }

    // True when a label, or a range of labels, accepts the value; the entries
    // are evaluated only as far as needed.
    bool Check(const Variant& V);
    // A one-dimensional array with each entry's value and Null per range marker.
    Variant GetValue() override;

private:
    // The array last made, refilled in place when nothing else holds it any
    // more (an array argument is usually dropped when its call returns).
    Variant last_;
};

} // namespace mb
