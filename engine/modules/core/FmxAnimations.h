#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <memory>
#include <vector>

namespace mb {

class ModalLoop;
class TFmxObject;

// The running property animations of one framework object: each moves a
// published Float property (or an ARGB colour, channel by channel) linearly
// from its value when the motion starts to the target over the duration, on
// a timer of the event loop. A property path may reach into published
// objects ("Font.Size"). An error of a property's setter becomes the run's
// pending error and ends that animation.
class FmxAnimations {
public:
    enum Kind { Float, Color };

    explicit FmxAnimations(TFmxObject& owner);
    ~FmxAnimations();
    FmxAnimations(const FmxAnimations&) = delete;
    FmxAnimations& operator=(const FmxAnimations&) = delete;

    // Replaces a running animation of the same property. An unknown property
    // raises.
    void start(const QString& property, Kind kind, double to, double duration, double delay);
    // Runs the event loop until the property's animation has ended (or the
    // run is aborted, or an event handler's error is pending).
    void wait(const QString& property);
    void stop(const QString& property);
    bool running(const QString& property) const;

private:
    struct Animation {
        QString property;
        Kind kind;
        double from = 0, to = 0;
        double delay = 0, duration = 0;
        qint64 startedMs = 0;
        bool moving = false;
    };
    void tick();
    void finishWaiter();

    TFmxObject& owner_;
    std::vector<Animation> running_;
    QTimer timer_;
    QElapsedTimer clock_;
    QString waitingFor_;
    ModalLoop* waiter_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace mb
