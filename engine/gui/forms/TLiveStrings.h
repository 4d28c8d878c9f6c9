#pragma once

#include "engine/modules/core/TStrings.h"

#include <functional>

namespace mb {
class HostClass;
}

namespace mb {

// The lines a control shows (a memo's Lines, a list's Items): every change
// a script makes reaches the control at once; the control puts what the
// user changed back without hearing of it again.
class TLiveStrings : public TStrings {
public:
    using OnChange = std::function<void(LineChange change, int index)>;
    explicit TLiveStrings(OnChange onScriptChange);

    // The control's own lines, taken without telling the control.
    void takeFromControl(const QStringList& lines) {
        fromControl([&] { setLines(lines); });
    }
    // A change the control made itself (a line of an item that came, went
    // or took another text), made without telling the control.
    template <class Change> void fromControl(Change change) {
        quiet_ = true;
        try {
            change();
        } catch (...) {
            quiet_ = false;
            throw;
        }
        quiet_ = false;
    }

protected:
    void Changed(LineChange change, int index) override {
        if (!quiet_ && onScriptChange_)
            onScriptChange_(change, index);
    }

private:
    OnChange onScriptChange_;
    bool quiet_ = false;
};

// Scripts see the lines as a TStrings.
const HostClass& liveStringsClass();

} // namespace mb
