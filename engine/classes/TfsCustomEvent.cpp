/*
 * Implements the bridge's teardown and its handler call. The destructor empties the slot's link.
 * Fire passes the sender as the only argument. RunEventHandler copies the arguments into the
 * handler's parameters and runs the handler by reading its value. HandlerParam reads the
 * parameters back after the call.
 */
#include "engine/classes/TfsCustomEvent.h"

#include "engine/events/TfsEventArgs.h"
#include "engine/events/TfsEventSlot.h"
#include "engine/items/TfsParamItem.h"
#include "engine/items/TfsProcVariable.h"
#include "engine/runtime/StackGuard.h"
#include "engine/values/ScriptError.h"

namespace mb {

TfsCustomEvent::~TfsCustomEvent() {
    // Emptying the slot stops the object from calling this bridge once it is freed.
    if (FSlot != nullptr)
        FSlot->Set(nullptr);
}

void TfsCustomEvent::Fire(TfsEventArgs& args) {
    RunEventHandler({TVarRec::ofObject(args.Sender)});
}

bool TfsCustomEvent::RunEventHandler(const TVarRecArray& args) {
    if (FHandler == nullptr || FHandler->Executing())
        return false;
    // Handlers that cause each other's events nest without a script call
    // between them.
    checkStackDepth();
    // Arguments beyond the handler's parameter count are dropped, and parameters with no argument
    // keep the values they already hold.
    const int n = std::min(static_cast<int>(args.size()), FHandler->Count());
    for (int i = 0; i < n; ++i)
        FHandler->GetParam(i)->SetValue(VarRecToVariantValue(args[static_cast<std::size_t>(i)]));
    // Reading the procedure variable's value is what runs the handler.
    FHandler->GetValue();
    return true;
}

Variant TfsCustomEvent::HandlerParam(int index) const {
    if (FHandler == nullptr || index < 0 || index >= FHandler->Count())
        raiseError(ErrorKind::ListIndex, QString::number(index));
    return FHandler->GetParam(index)->GetValue();
}

} // namespace mb
