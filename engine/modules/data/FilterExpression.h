#pragma once

// The filter texts a data set understands: a field (a name, or [a name with
// blanks]) compared with a quoted text or a number by = <> < > <= >=,
// "is null", "is not null", "and", "or", "not" and brackets; keywords in any
// case. A text ending in "*" compared by = or <> matches a prefix unless
// foNoPartialCompare is set; foCaseInsensitive compares texts ignoring case.
// A field without a value satisfies no comparison, only "is null".

#include "engine/modules/data/FieldValues.h"

#include <QString>

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace mb {

class FilterExpression {
public:
    struct FieldRef {
        int slot;
        ValueClass cls;
    };
    // Finds a field by name (nullopt: none of that name).
    using FieldLookup = std::function<std::optional<FieldRef>(const QString&)>;

    // Parses the text; a text that does not parse raises "Invalid filter: %s"
    // with the text, an unknown field "Field '%s' not found". An empty or
    // blank text accepts every record.
    static FilterExpression compile(const QString& text, const FieldLookup& fields, int options);

    bool acceptsAll() const { return root_ < 0; }
    bool matches(std::span<const Variant> values) const;

private:
    struct Node {
        enum Kind { And, Or, Not, IsNull, Compare } kind = Compare;
        int left = -1, right = -1; // children
        FieldRef field{0, ValueClass::Text};
        enum Op { Eq, Ne, Lt, Gt, Le, Ge } op = Eq;
        Variant literal;                         // converted for the comparison
        ValueClass compareAs = ValueClass::Text; // how field and literal compare
        bool prefix = false;
    };
    friend class FilterParser;

    bool eval(int node, std::span<const Variant> values) const;

    std::vector<Node> nodes_;
    int root_ = -1;
    bool caseInsensitive_ = false;
};

} // namespace mb
