#pragma once

#include <QPointer>

#include <vector>

class QWidget;

namespace mb {

// While a modal window of the script runs, the script's other windows take
// no input, as with any modal window. The program's own log window is not
// blocked, so that its Abort button can still end the run (and the modal
// window with it).
class ScriptWindowsBlocked {
public:
    explicit ScriptWindowsBlocked(const QWidget* modal);
    ~ScriptWindowsBlocked();
    ScriptWindowsBlocked(const ScriptWindowsBlocked&) = delete;
    ScriptWindowsBlocked& operator=(const ScriptWindowsBlocked&) = delete;

private:
    std::vector<QPointer<QWidget>> disabled_;
};

} // namespace mb
