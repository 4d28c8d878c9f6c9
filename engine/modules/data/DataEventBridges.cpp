/*
 * Packs each data event's arguments into TVarRec records for the script handler and, for the
 * filter and get-text events, copies the handler's second parameter back into the caller's
 * variable when the handler ran.
 */
#include "engine/modules/data/DataEventBridges.h"

namespace mb {

namespace {

// Wraps text as a UnicodeString record, the kind the get-text handler's Text parameter receives.
TVarRec textArg(const QString& text) {
    TVarRec r;
    r.kind = TVarRec::UnicodeString;
    r.text = text;
    return r;
}

} // namespace

void TfsDatasetNotifyEvent::DoEvent(ScriptObject* Dataset) {
    RunEventHandler({TVarRec::ofObject(Dataset)});
}

void TfsFilterRecordEvent::DoEvent(ScriptObject* DataSet, bool& Accept) {
    // Accept keeps its incoming value unless RunEventHandler returns true; only then is it
    // replaced by the handler's second parameter.
    if (RunEventHandler({TVarRec::ofObject(DataSet), TVarRec::ofBool(Accept)}))
        Accept = HandlerParam(1).toBool();
}

void TfsFieldGetTextEvent::DoEvent(ScriptObject* Sender, QString& Text, bool DisplayText) {
    // As with the filter, Text is overwritten only when RunEventHandler returns true.
    if (RunEventHandler({TVarRec::ofObject(Sender), textArg(Text), TVarRec::ofBool(DisplayText)}))
        Text = HandlerParam(1).toString();
}

} // namespace mb
