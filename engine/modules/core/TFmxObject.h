#pragma once

#include "engine/builtins/BuiltinArgs.h"
#include "engine/modules/core/TComponent.h"

#include <QString>

#include <functional>

namespace mb {

// Base of the visual framework's objects. The core classes register its
// members; what they do is the framework's, which engine/gui supplies through
// the hooks below.
class TFmxObject : public TComponent {
public:
    QString BindingName;
    QString StyleName;
};

// How the members of TFmxObject reach the framework: methods by their
// upper-case names with their arguments in declaration order, and the
// properties PARENT and INDEX. Without hooks the members do nothing and read 0.
struct FmxObjectHooks {
    std::function<Variant(TFmxObject& self, const QString& name, BuiltinArgs& args)> call;
    std::function<Variant(TFmxObject& self, const QString& name)> get;
    std::function<void(TFmxObject& self, const QString& name, const Variant& value)> set;
};

void setFmxObjectHooks(FmxObjectHooks hooks);
const FmxObjectHooks& fmxObjectHooks();

} // namespace mb
