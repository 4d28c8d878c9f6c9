#pragma once

namespace mb {

// A script that runs without pause keeps the host's window from painting: a
// line the host was given just before a long loop or a long file copy would
// stay unseen until it ends. The engine lends the host its thread for a
// moment at two points, and the host's hook decides what to do there (paint,
// never run script code or throw):
//  - BetweenStatements: before the next statement, once the host has asked
//    from any thread (lock-free, through the interpreter's attention flag,
//    so a statement costs nothing more while nobody asks);
//  - BeforeLongCall: a host function that may block for long (a file copy,
//    an archive, a mail) says so before it starts.
enum class HostMoment { BetweenStatements, BeforeLongCall };
using HostMomentHook = void (*)(HostMoment);

// The hook, or nullptr for none; set on the interpreter's thread.
void setHostMomentHook(HostMomentHook hook);
// From any thread: the next statement calls the hook.
void requestHostMoment() noexcept;
// On the interpreter's thread, at the start of a host function that may block.
void beforeLongHostCall();

namespace detail {
// Called by the attention check (Interrupt.cpp) before a statement: runs the
// hook when a moment was asked for.
void takeHostMoment();
// Whether a moment was asked for and not taken yet.
bool hostMomentRequested() noexcept;
} // namespace detail

} // namespace mb
