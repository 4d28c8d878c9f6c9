#pragma once

// The bridges of the data sets' events: a data set's notification, its
// record filter and a field's text. They are fired by the data set itself,
// inside the script's own call, so a handler's error reaches the caller.

#include "engine/classes/TfsCustomEvent.h"

#include <QString>

namespace mb {

class TfsDatasetNotifyEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    void DoEvent(ScriptObject* Dataset);
};

// Accept is read back from the handler's second parameter.
class TfsFilterRecordEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    void DoEvent(ScriptObject* DataSet, bool& Accept);
};

// Text is read back from the handler's second parameter.
class TfsFieldGetTextEvent : public TfsCustomEvent {
public:
    using TfsCustomEvent::TfsCustomEvent;
    void DoEvent(ScriptObject* Sender, QString& Text, bool DisplayText);
};

} // namespace mb
