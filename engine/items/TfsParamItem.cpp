#include "engine/items/TfsParamItem.h"

namespace mb {

TfsParamItem::TfsParamItem(const QString& AName, TfsVarType ATyp, const QString& ATypeName, bool AIsOptional,
                           bool AIsVarParam)
    : TfsCustomVariable(AName, ATyp, ATypeName), FDefValue(Variant::null()), FIsOptional(AIsOptional),
      FIsVarParam(AIsVarParam) {
    FKind = EntityKind::Param;
    FDirect = &FValue;
}

} // namespace mb
