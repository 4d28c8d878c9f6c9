/*
 * Runs the property animations of one TFmxObject from a 15 ms QTimer. start records an Animation
 * and runs a first tick. Each tick interpolates every animation whose delay has passed and removes
 * the finished ones. wait spins a ModalLoop until tick, stop or the destructor sees the awaited
 * property no longer running. The property is looked up again on every tick by walking a dotted
 * path of published properties from the owner. The from value is read at the first tick past the
 * delay, not at start. alive_ is shared with a waiting call so that, after its loop, it can tell
 * whether this object was destroyed.
 */
#include "engine/modules/core/FmxAnimations.h"

#include "engine/modules/core/TFmxObject.h"
#include "engine/objects/HostClass.h"
#include "engine/runtime/ModalLoop.h"
#include "engine/runtime/PendingError.h"
#include "engine/values/ScriptError.h"

#include <algorithm>
#include <cmath>

namespace mb {

namespace {

// The object that holds the property, and the property; both are null when the path does not
// resolve.
struct Target {
    ScriptObject* object = nullptr;
    const PublishedProperty* property = nullptr;
};

// The object and published property a dotted path names.
Target resolve(ScriptObject& root, const QString& path) {
    const QStringList parts = path.split(QLatin1Char('.'));
    ScriptObject* object = &root;
    // Each part is looked up, trimmed, among the published properties of the current object's
    // class. Every part before the last must be a Class property, and its value becomes the next
    // object. A null object, an unknown name or a non-class middle part gives an empty Target. For
    // example, "Font.Size" reads Font from the owner, then finds Size on that object.
    for (qsizetype i = 0; object != nullptr && i < parts.size(); ++i) {
        const HostClass* cls = object->hostClass();
        const PublishedProperty* p = cls != nullptr ? cls->findPublished(parts[i].trimmed()) : nullptr;
        if (p == nullptr)
            break;
        if (i + 1 == parts.size())
            return {object, p};
        if (p->kind != PropertyKind::Class)
            break;
        object = p->get(*object).toObject();
    }
    return {};
}

Target animatable(ScriptObject& root, const QString& path, FmxAnimations::Kind kind) {
    const Target t = resolve(root, path);
    // Float animations need a settable Float property; Color animations need a settable Integer or
    // Int64 property, because a colour is held as a number.
    const bool fits = t.property != nullptr && t.property->set &&
                      (kind == FmxAnimations::Float ? t.property->kind == PropertyKind::Float
                                                    : t.property->kind == PropertyKind::Integer ||
                                                          t.property->kind == PropertyKind::Int64);
    if (!fits)
        throw ScriptError(QStringLiteral("EPropertyError"),
                          QStringLiteral("Property %1 cannot be animated").arg(path));
    return t;
}

// A colour held as a number: its 32 bits, whether read as signed or not.
quint32 colorOf(double v) {
    // Going through qint64 keeps the low 32 bits for a negative Integer and for an Int64 above
    // INT32_MAX alike: -16777216 gives 0xFF000000, and so does 4278190080.
    return static_cast<quint32>(static_cast<qint64>(v));
}

quint32 mixColor(quint32 from, quint32 to, double f) {
    quint32 out = 0;
    // Each of the four bytes is blended on its own and rounded; a byte going from 0x00 to 0xFF at
    // f = 0.5 gives lround(127.5) = 128.
    for (int shift = 0; shift < 32; shift += 8) {
        const double a = (from >> shift) & 0xFF;
        const double b = (to >> shift) & 0xFF;
        out |= static_cast<quint32>(std::lround(a + (b - a) * f)) << shift;
    }
    return out;
}

} // namespace

FmxAnimations::FmxAnimations(TFmxObject& owner) : owner_(owner) {
    timer_.setInterval(15);
    // The lambda captures this; the timer is a member, so it is destroyed with the object and
    // cannot fire afterwards.
    QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    clock_.start();
}

FmxAnimations::~FmxAnimations() {
    *alive_ = false;
    finishWaiter();
}

void FmxAnimations::start(const QString& property, Kind kind, double to, double duration, double delay) {
    // The path is checked first, so an unknown or unsuitable property raises before a running
    // animation of it is removed.
    animatable(owner_, property, kind);
    // Removing the old animation also releases a waiter for this property, because at that moment
    // it is not running.
    stop(property);
    Animation a;
    a.property = property;
    a.kind = kind;
    a.to = to;
    // Negative delays and durations count as zero; a zero duration jumps to the target on its
    // first tick.
    a.delay = std::max(0.0, delay);
    a.duration = std::max(0.0, duration);
    a.startedMs = clock_.elapsed();
    running_.push_back(a);
    if (!timer_.isActive())
        timer_.start();
    // The immediate tick applies the first step of an animation without delay, and the end value
    // of one without duration, before start returns.
    tick();
}

bool FmxAnimations::running(const QString& property) const {
    return std::any_of(running_.begin(), running_.end(), [&](const Animation& a) {
        return a.property.compare(property, Qt::CaseInsensitive) == 0;
    });
}

void FmxAnimations::stop(const QString& property) {
    std::erase_if(running_,
                  [&](const Animation& a) { return a.property.compare(property, Qt::CaseInsensitive) == 0; });
    if (waiter_ != nullptr && !running(waitingFor_))
        finishWaiter();
}

void FmxAnimations::wait(const QString& property) {
    if (!running(property))
        return;
    // The flag is copied so that it outlives this object while the loop runs.
    const std::shared_ptr<bool> alive = alive_;
    ModalLoop loop;
    waiter_ = &loop;
    waitingFor_ = property;
    loop.exec();
    // The animations may be gone by now (the object was freed meanwhile).
    if (*alive)
        waiter_ = nullptr;
}

void FmxAnimations::finishWaiter() {
    if (waiter_ != nullptr) {
        waiter_->finish();
        waiter_ = nullptr;
    }
}

void FmxAnimations::tick() {
    // The owner's Busy guard of kind Event is held while the setters run.
    TFmxObject::Busy busy(&owner_, TFmxObject::Busy::Event);
    const qint64 now = clock_.elapsed();
    for (std::size_t i = 0; i < running_.size();) {
        Animation& a = running_[i];
        // Seconds since start, minus the delay: startedMs 1000, now 1600 and delay 0.2 give t =
        // 0.4.
        const double t = static_cast<double>(now - a.startedMs) / 1000.0 - a.delay;
        if (t < 0) {
            ++i;
            continue;
        }
        bool done = true;
        try {
            const Target target = animatable(owner_, a.property, a.kind);
            // Reading from here means a delayed animation starts from whatever value the property
            // has once the delay is over.
            if (!a.moving) {
                a.from = target.property->get(*target.object).toDouble();
                a.moving = true;
            }
            // t = 0.4 with duration 2 gives f = 0.2, so a Float moves a fifth of the way; a zero
            // duration gives f = 1.
            const double f = a.duration <= 0 ? 1.0 : std::min(1.0, t / a.duration);
            done = f >= 1.0;
            if (a.kind == Float)
                target.property->set(*target.object, Variant(a.from + (a.to - a.from) * f));
            else
                target.property->set(*target.object,
                                     Variant(static_cast<int>(mixColor(colorOf(a.from), colorOf(a.to), f))));
        } catch (...) {
            // An error from resolving the path or from a setter is kept as the run's pending
            // error, so the rest of the pass still runs.
            keepPendingScriptError(std::current_exception());
        }
        if (done)
            running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    if (running_.empty())
        timer_.stop();
    // A waiter for a property that finished in this pass is released here.
    if (waiter_ != nullptr && !running(waitingFor_))
        finishWaiter();
}

} // namespace mb
