#pragma once

// The arguments of a host call as the designators' direct paths hand them
// over: evaluated into a buffer on the stack and given to the body without
// a trip through the helper's parameters.

#include "engine/builtins/BuiltinArgs.h"
#include "engine/classes/TfsHelpers.h"
#include "engine/items/TfsCustomVariable.h"

#include <memory>
#include <vector>

namespace mb::designator_args {

// Argument values of one step: on the stack for the usual few, constructed
// only as far as used.
class ArgumentBuffer {
public:
    [[gnu::always_inline]] explicit ArgumentBuffer(int n) : n_(n) {
        if (n > kSmall) [[unlikely]] {
            large_ = std::make_unique<Variant[]>(static_cast<std::size_t>(n));
            data_ = large_.get();
        } else {
            data_ = reinterpret_cast<Variant*>(small_);
            for (int i = 0; i < n; ++i)
                new (&data_[i]) Variant();
        }
    }
    ~ArgumentBuffer() {
        if (!large_)
            for (int i = 0; i < n_; ++i)
                data_[i].~Variant();
    }
    ArgumentBuffer(const ArgumentBuffer&) = delete;
    ArgumentBuffer& operator=(const ArgumentBuffer&) = delete;
    Variant& operator[](int i) { return data_[i]; }
    // Evaluates, in order, the arguments that no literal supplies.
    [[gnu::always_inline]] void evaluate(const std::vector<TfsCustomVariable*>& args,
                                         const Variant* const* fixed) {
        for (int j = 0; j < n_; ++j)
            if (fixed[j] == nullptr)
                data_[j] = ValueOf(args[static_cast<std::size_t>(j)]);
    }

private:
    static constexpr int kSmall = 6;
    int n_;
    Variant* data_;
    alignas(Variant) unsigned char small_[kSmall * sizeof(Variant)];
    std::unique_ptr<Variant[]> large_;
};


// The arguments of a built-in function's body, evaluated into a buffer; what
// the body writes into a var argument stays there until it is written back.
// An index past the arguments goes to the helper, as a call through the
// parameters would.
// An argument read in place is given where its literal or variable keeps it
// (`fixed`), without a copy in the buffer.
class BufferArgs final : public BuiltinArgs {
public:
    BufferArgs(ArgumentBuffer& values, const Variant* const* fixed, int n, TfsMethodHelper* helper)
        : values_(values), fixed_(fixed), n_(n), helper_(helper) {
        hold(fixed, n > 0 ? &values[0] : nullptr, n);
    }
    Variant get(int index) const override {
        if (index >= 0 && index < n_)
            return fixed_[index] != nullptr ? *fixed_[index] : values_[index];
        return helper_->GetVParam(index);
    }
    const Variant* peek(int index) const override {
        if (index >= 0 && index < n_)
            return fixed_[index] != nullptr ? fixed_[index] : &values_[index];
        return nullptr;
    }
    Variant take(int index) override {
        if (index >= 0 && index < n_ && fixed_[index] == nullptr)
            return std::move(values_[index]);
        return get(index);
    }
    void set(int index, const Variant& value) override {
        if (index >= 0 && index < n_)
            values_[index] = value;
        else
            helper_->SetVParam(index, value);
    }
    Variant* varRef(int index) override {
        if (index < 0 || index >= n_ || fixed_[index] != nullptr)
            return nullptr;
        TfsCustomVariable* holder = holders_ != nullptr ? holders_[index] : nullptr;
        if (holder != nullptr && index < 32 && (taken_ & (1u << index)) == 0 &&
            holder->GiveUpValue(values_[index]))
            taken_ |= 1u << index;
        return &values_[index];
    }

    // The variables behind var arguments (nullptr for the others), which
    // varRef may take values from.
    void lendVariables(TfsCustomVariable* const* holders) { holders_ = holders; }
    // After an error in the body: the values taken go back to their
    // variables, since no write-back follows.
    void giveBack() {
        for (int i = 0; i < n_ && i < 32; ++i)
            if ((taken_ & (1u << i)) != 0)
                holders_[i]->SetValue(std::move(values_[i]));
        taken_ = 0;
    }

private:
    ArgumentBuffer& values_;
    const Variant* const* fixed_;
    int n_;
    TfsMethodHelper* helper_;
    TfsCustomVariable* const* holders_ = nullptr;
    std::uint32_t taken_ = 0;
};


} // namespace mb::designator_args
