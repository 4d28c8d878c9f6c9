#pragma once

#include "engine/items/TfsCustomVariable.h"

namespace mb {

// A parameter of a procedure, function, host method or helper. Its value is
// stored without conversion.
class TfsParamItem : public TfsCustomVariable {
public:
    TfsParamItem(const QString& AName, TfsVarType ATyp, const QString& ATypeName, bool AIsOptional,
                 bool AIsVarParam);

    const Variant& DefValue() const { return FDefValue; }
    void SetDefValue(Variant v) { FDefValue = std::move(v); }
    bool IsOptional() const { return FIsOptional; }
    void SetIsOptional(bool v) { FIsOptional = v; }
    bool IsVarParam() const { return FIsVarParam; }
    void AssignAppended(Variant&& left, const Variant* parts, int count) override;
    bool GiveUpValue(Variant& copy) override;

private:
    Variant FDefValue;
    bool FIsOptional;
    bool FIsVarParam;
};

} // namespace mb
