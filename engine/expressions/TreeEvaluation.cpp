// Evaluating an expression tree of any height. A left-associative chain
// (1 + 1 + ... + 1) is a tree as deep as the chain is long, so a call per
// level would exhaust the native stack long before the memory runs out. The
// walk keeps its own stack of pending operators instead; subtrees low enough
// to recurse safely are read through their own GetValue, which keeps the
// common short operands at full speed.

#include "engine/expressions/TfsExpression.h"

#include <vector>

namespace mb {

Variant TfsExpression::EvaluateTree(TfsExpressionNode* top, int recursionHeight) {
    struct Pending {
        TfsOperatorNode* node;
        TfsOperandOrder order;
        bool secondRead; // the node's second operand is being read
        Variant first;   // the first operand's value, for Both and RightFirst
    };
    std::vector<Pending> pending;
    Variant value;
    TfsExpressionNode* next = top;
    for (;;) {
        // Down to the first operand that can be read directly.
        for (;;) {
            if (next == nullptr) {
                value = Variant();
                break;
            }
            if (next->FHeight <= recursionHeight) {
                value = ValueOf(next);
                break;
            }
            // Only operators have a height.
            auto* op = static_cast<TfsOperatorNode*>(next);
            const TfsOperandOrder order = op->OperandOrder();
            pending.push_back({op, order, false, Variant()});
            next = order == TfsOperandOrder::RightFirst ? op->FRight : op->FLeft;
        }
        // Up through the operators that value completes; stop at the first
        // that needs its second operand.
        bool descend = false;
        while (!descend) {
            if (pending.empty())
                return value;
            Pending& p = pending.back();
            TfsOperatorNode* op = p.node;
            if (!p.secondRead) {
                switch (p.order) {
                case TfsOperandOrder::LeftOnly:
                    value = op->Apply(std::move(value), Variant());
                    break;
                case TfsOperandOrder::Both:
                    p.first = std::move(value);
                    next = op->FRight;
                    descend = true;
                    break;
                case TfsOperandOrder::RightFirst:
                    p.first = std::move(value);
                    next = op->FLeft;
                    descend = true;
                    break;
                case TfsOperandOrder::AndThen:
                case TfsOperandOrder::OrElse:
                    // The left value is the result when it decides.
                    if (value.toBool() == (p.order == TfsOperandOrder::OrElse))
                        break;
                    next = op->FRight;
                    descend = true;
                    break;
                }
                if (descend) {
                    p.secondRead = true;
                    break;
                }
            } else if (p.order == TfsOperandOrder::Both) {
                value = op->Apply(std::move(p.first), value);
            } else if (p.order == TfsOperandOrder::RightFirst) {
                value = op->Apply(std::move(value), p.first);
            }
            // AndThen, OrElse: the right value is the result as it stands.
            pending.pop_back();
        }
    }
}

} // namespace mb
