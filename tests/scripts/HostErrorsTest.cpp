// Errors that host code raises, of whatever C++ type, reach the script as
// errors it can catch, with a readable message, whichever way the call
// entered the host.

#include "ScriptHost.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/values/ScriptError.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

using namespace scripttest;
using namespace mb;

// Raises what its kind names: the host's error of one type or another.
[[noreturn]] void raiseKind(const QString& kind) {
    // Each kind picks a C++ exception type; any kind not matched here, such as "number", falls
    // through to an int, which the test expects to arrive as EExternalException.
    if (kind == QLatin1String("runtime"))
        throw std::runtime_error("'abc' is not a valid integer value");
    if (kind == QLatin1String("memory"))
        throw std::bad_alloc();
    // A length_error is expected to reach the script as EOutOfMemory, the same as bad_alloc.
    if (kind == QLatin1String("length"))
        throw std::length_error("vector::_M_default_append");
    // The message is empty on purpose: the test expects the script to see "Exception: Unknown
    // error" in its place.
    if (kind == QLatin1String("range"))
        throw std::out_of_range("");
    // A ScriptError keeps its own class and message, so the script sees "EHostError: as the host
    // put it" unchanged.
    if (kind == QLatin1String("script"))
        throw ScriptError(QStringLiteral("EHostError"), QStringLiteral("as the host put it"));
    throw 42;
}

// Registers five host hooks on top of ScriptHost: a global procedure, a TCounter method, a
// TCounter constructor, and the read and write sides of a TCounter property. Every hook hands its
// kind text to raiseKind.
class ThrowingHost : public ScriptHost {
public:
    ThrowingHost() {
        // A global function, a method, a property read and write, and a
        // constructor, each raising the kind the script chose.
        script.AddMethod(QStringLiteral("procedure Raise(Kind: String)"),
                         TfsCallMethodEvent([](ScriptObject*, const HostClass*, const QString&, Variant& p) -> Variant {
                             // The lambda never returns a Variant, because raiseKind is
                             // [[noreturn]].
                             raiseKind(p.arrayElement(0).toString());
                         }));
        // Relies on ScriptHost having already registered TCounter; cls is used without a null
        // check.
        TfsClassVariable* cls = script.FindClass(QStringLiteral("TCounter"));
        cls->AddMethod(QStringLiteral("procedure Raise(Kind: String)"),
                       TfsCallMethodEvent([](ScriptObject*, const HostClass*, const QString&, Variant& p) -> Variant {
                           raiseKind(p.arrayElement(0).toString());
                       }));
        cls->AddConstructor(QStringLiteral("constructor CreateRaising(Kind: String)"),
                            TfsCallMethodEvent([](ScriptObject*, const HostClass*, const QString&, Variant& p) -> Variant {
                                raiseKind(p.arrayElement(0).toString());
                            }));
        cls->AddProperty(QStringLiteral("Raising"), QStringLiteral("String"),
                         TfsGetValueEvent([](ScriptObject* o, const HostClass*, const QString&) -> Variant {
                             // A property read takes no argument, so the kind comes from the
                             // object's Name; that is why that way sets C.Name first.
                             raiseKind(static_cast<TCounter*>(o)->Name);
                         }),
                         TfsSetValueEvent([](ScriptObject*, const HostClass*, const QString&, const Variant& v) {
                             raiseKind(v.toString());
                         }));
    }
};

// Crosses all six kinds with all six ways into the host, giving 36 runs.
TEST(HostErrors, EveryTypeOfErrorIsCaughtWithAReadableMessage) {
    const struct {
        const char* kind;
        const char* caught; // "class: message"
    } kinds[] = {
        {"runtime", "Exception: 'abc' is not a valid integer value"},
        {"memory", "EOutOfMemory: Out of memory"},
        {"length", "EOutOfMemory: Out of memory"},
        {"range", "Exception: Unknown error"},
        {"script", "EHostError: as the host put it"},
        {"number", "EExternalException: External exception"},
    };
    // The statement that makes the host raise, for each way into it.
    const char* ways[] = {
        "Raise(K)",
        "C.Raise(K)",
        "C.Name := K; S := C.Raising",
        "C.Raising := K",
        "D := TCounter.CreateRaising(K)",
        "S := Inner(K)",
    };
    for (const auto& k : kinds) {
        for (const char* way : ways) {
            SCOPED_TRACE(std::string(k.kind) + " by " + way);
            // Each pair gets a new host, so Trail, C and the log start empty.
            ThrowingHost host;
            // The script catches the error, logs Trail plus class and message, then frees C and
            // logs 'went on' to show that the run carries on.
            const QString source =
                QStringLiteral("var C, D: TCounter; K, S, Trail: String;\n"
                               "function Inner(Kind: String): String;\nbegin\n"
                               "  try\n    Raise(Kind);\n  finally\n    Trail := Trail + 'finally ';\n  end;\nend;\n"
                               "begin\n  C := TCounter.Create;\n  K := '") +
                QLatin1String(k.kind) +
                QStringLiteral("';\n  try\n    ") + QLatin1String(way) +
                QStringLiteral(";\n    Log('not raised');\n  except\n"
                               "    Log(Trail + ExceptionClassName + ': ' + ExceptionMessage);\n  end;\n"
                               "  C.Free;\n  Log('went on');\nend.");
            ASSERT_TRUE(host.compile(source)) << compileError(host.script).toStdString();
            // An empty result means no error got past the script's own try.
            EXPECT_EQ(host.run(), QString());
            // Only the Inner way passes through a finally block, which adds 'finally ' to Trail
            // before the except part logs it; "runtime" by Inner logs "finally Exception: 'abc' is
            // not a valid integer value".
            const QString trail = QLatin1String(way) == QLatin1String("S := Inner(K)") ? "finally " : "";
            EXPECT_EQ(host.log, (QStringList{trail + QLatin1String(k.caught), "went on"}));
        }
    }
}

} // namespace
