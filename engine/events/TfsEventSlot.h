#pragma once

namespace mb {

class TfsCustomEvent;

// The place where an object keeps the bridge of one of its events. The
// toolkit's signal or event is connected once, to the slot; assigning a
// procedure puts its bridge here, "0" empties it. Slot and bridge know each
// other: freeing either empties the link. Every live slot is known, so the
// end of a run can disconnect them all.
class TfsEventSlot {
public:
    TfsEventSlot();
    ~TfsEventSlot();
    TfsEventSlot(const TfsEventSlot&) = delete;
    TfsEventSlot& operator=(const TfsEventSlot&) = delete;

    TfsCustomEvent* Bridge() const { return bridge_; }
    // Puts a bridge in the slot (taking it out of any other); nullptr empties it.
    void Set(TfsCustomEvent* bridge);

    static void DisconnectAll();

private:
    TfsCustomEvent* bridge_ = nullptr;
};

} // namespace mb
