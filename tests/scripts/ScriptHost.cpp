/*
 * Sets up the host side that the script tests run against. It builds a TfsScript with the host
 * routines Log, MakeCounter, Fail and DoubleIt, and registers the TCounter class, whose handlers
 * all reach the C++ object through counter(). compile() loads the text line by line and, when
 * units holds any texts, answers unit requests from it. run() executes the script and turns
 * anything that escapes into "Class: message". logOfRun joins these for one program in one syntax,
 * so a single list holds the logged lines and any compile or run error.
 */
#include "ScriptHost.h"

#include "engine/classes/TfsClassVariable.h"
#include "engine/modules/ScriptModules.h"
#include "engine/objects/ObjectHandles.h"
#include "engine/values/ScriptError.h"

namespace scripttest {

using namespace mb;

int TCounter::Alive = 0;

const HostClass& counterClass() {
    // Built once, on the first call, and shared by every host. Value and Name are published, so
    // scripts can read them as members without a handler.
    static HostClass cls(std::in_place_type<TCounter>, QStringLiteral("TCounter"), &HostClass::root(),
                         [](HostClass& c) {
                             c.publish(QStringLiteral("Value"), &TCounter::Value);
                             c.publish(QStringLiteral("Name"), &TCounter::Name);
                         });
    return cls;
}

const HostClass& bigCounterClass() {
    // Calling counterClass() here makes sure the parent class exists before this class that
    // derives from it is built.
    static HostClass cls(std::in_place_type<TBigCounter>, QStringLiteral("TBigCounter"), &counterClass());
    return cls;
}

const HostClass& noteClass() {
    static HostClass cls(QStringLiteral("TNote"), &HostClass::root());
    return cls;
}

namespace {

// Every TCounter handler goes through this cast. Any other kind of object raises InvalidCast
// instead of being treated as a counter.
TCounter* counter(ScriptObject* instance) {
    auto* c = dynamic_cast<TCounter*>(instance);
    if (c == nullptr)
        raiseError(ErrorKind::InvalidCast);
    return c;
}

// Both constructors share this handler. Constructor names arrive in upper case, so only
// CreateNamed takes params[0] as the Name. release() passes ownership of the object to the
// returned Variant.
Variant construct(ScriptObject* instance, const HostClass*, const QString& name, Variant& params) {
    auto object = instance->hostClass()->newInstance();
    if (name == QLatin1String("CREATENAMED"))
        counter(object.get())->Name = params.arrayElement(0).toString();
    return Variant::fromObject(object.release());
}

} // namespace

ScriptHost::ScriptHost() {
    script.SetParent(ScriptGlobalUnit());
    script.AddMethod(
        QStringLiteral("procedure Log(Line: string)"),
        TfsCallMethodEvent([this](ScriptObject*, const HostClass*, const QString&, Variant& params) {
            // Each call appends one line, and the tests compare this list as a whole.
            log << params.arrayElement(0).toString();
            return Variant();
        }));
    // A host function with a Variant result: a new counter.
    script.AddMethod(
        QStringLiteral("function MakeCounter(Start: Integer = 0): Variant"),
        TfsCallMethodEvent([this](ScriptObject*, const HostClass*, const QString&, Variant& params) {
            // Counts the calls that hand out an object as a Variant; Me counts here too.
            ++variantCalls;
            auto* c = new TCounter;
            // Start defaults to 0. For example, MakeCounter(1) has an empty Name and Value 1, so
            // Describe('m') gives "m01".
            c->Value = params.arrayElement(0).toInt32();
            return Variant::fromObject(c);
        }));
    // Raises a script error of a class of the host's choosing.
    script.AddMethod(
        QStringLiteral("procedure Fail(AClass, AMessage: String)"),
        TfsCallMethodEvent([](ScriptObject*, const HostClass*, const QString&, Variant& params) -> Variant {
            throw ScriptError(params.arrayElement(0).toString(), params.arrayElement(1).toString());
        }));
    // Doubles its var argument and says what it got.
    script.AddMethod(QStringLiteral("function DoubleIt(var N: Integer; Tag: String = 'x'): String"),
                     TfsCallMethodEvent([](ScriptObject*, const HostClass*, const QString&, Variant& params) {
                         const int n = params.arrayElement(0).toInt32();
                         const QString said =
                             QStringLiteral("%1:%2").arg(n).arg(params.arrayElement(1).toString());
                         // Only element 0 is a var parameter, so only this write reaches the
                         // caller. For example, N = 5 with the default Tag returns "5:x" and
                         // leaves N at 10.
                         params.setArrayElement(0, Variant(n * 2));
                         // A change of a value parameter goes nowhere.
                         params.setArrayElement(1, Variant(QStringLiteral("changed")));
                         return Variant(said);
                     }));

    TfsClassVariable* cls = script.AddClass(&counterClass(), QString());
    cls->AddConstructor(QStringLiteral("constructor Create"), TfsCallMethodEvent(construct));
    cls->AddConstructor(QStringLiteral("constructor CreateNamed(AName: String)"),
                        TfsCallMethodEvent(construct));
    cls->AddMethod(QStringLiteral("procedure Free"),
                   TfsCallMethodEvent([](ScriptObject* instance, const HostClass*, const QString&, Variant&) {
                       // Deletes the C++ object behind the instance, after the cast has checked
                       // that it is a counter.
                       delete counter(instance);
                       return Variant();
                   }));
    cls->AddMethod(
        QStringLiteral("procedure Add(N: Integer = 1)"),
        TfsCallMethodEvent([](ScriptObject* instance, const HostClass*, const QString&, Variant& p) {
            counter(instance)->Value += p.arrayElement(0).toInt32();
            return Variant();
        }));
    cls->AddMethod(
        QStringLiteral("function Describe(Prefix: String; Width: Integer = 2): String"),
        TfsCallMethodEvent([](ScriptObject* instance, const HostClass*, const QString&, Variant& p) {
            TCounter* c = counter(instance);
            // Value is padded on the left with zeros to Width. For example, prefix 'v', empty Name
            // and Value 3 give "v03"; Value 0 gives "v00".
            return Variant(p.arrayElement(0).toString() + c->Name +
                           QString::number(c->Value).rightJustified(p.arrayElement(1).toInt32(), u'0'));
        }));
    cls->AddMethod(
        QStringLiteral("procedure TakeInto(var Target: Integer)"),
        TfsCallMethodEvent([](ScriptObject* instance, const HostClass*, const QString&, Variant& p) {
            p.setArrayElement(0, Variant(counter(instance)->Value));
            return Variant();
        }));
    // The object itself as a Variant: members after it bind at run time.
    cls->AddMethod(
        QStringLiteral("function Me: Variant"),
        TfsCallMethodEvent([this](ScriptObject* instance, const HostClass*, const QString&, Variant&) {
            ++variantCalls;
            // Wraps this same instance rather than a new one, so members called through the
            // Variant act on this counter.
            return Variant::fromObject(instance);
        }));
    cls->AddDefaultProperty(
        QStringLiteral("Items"), QStringLiteral("Integer"), QStringLiteral("String"),
        TfsCallMethodEvent([](ScriptObject* instance, const HostClass*, const QString& name, Variant& p) {
            TCounter* c = counter(instance);
            const int index = p.arrayElement(0).toInt32();
            // A negative index raises ListIndex. A larger index grows the list with empty strings:
            // reading index 3 of an empty list returns "" and leaves Count at 4.
            if (index < 0)
                raiseError(ErrorKind::ListIndex, QString::number(index));
            while (c->Items.size() <= index)
                c->Items << QString();
            // A write arrives as ITEMS.SET and still returns the stored value; a read only returns
            // it.
            if (name == QLatin1String("ITEMS.SET"))
                c->Items[index] = p.arrayElement(1).toString();
            return Variant(c->Items[index]);
        }));
    cls->AddProperty(QStringLiteral("Count"), QStringLiteral("Integer"),
                     TfsGetValueEvent([](ScriptObject* instance, const HostClass*, const QString&) {
                         return Variant(int(counter(instance)->Items.size()));
                     }));
    script.AddClass(&bigCounterClass(), QStringLiteral("TCounter"));
    script.AddClass(&noteClass(), QString());
}

ScriptHost::~ScriptHost() {
    script.Clear();
}

bool ScriptHost::compile(const QString& text) {
    // A trailing carriage return is dropped from each line, so text with CRLF line ends compiles
    // the same as text with plain line feeds.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    script.SetLines(lines);
    // The unit handler is installed only when units is non-empty, so units must be filled before
    // compile() is called.
    if (!units.isEmpty())
        script.OnGetUnit = [this](TfsScript*, const QString& name, QString& unitText) {
            unitText = units.value(name);
        };
    return script.Compile();
}

QString ScriptHost::run() {
    try {
        script.Execute();
    } catch (...) {
        // As a host reports it: whatever left the script, as a script error.
        const ScriptError e = currentScriptError();
        return e.className() + QStringLiteral(": ") + e.message();
    }
    return QString();
}

QString compileError(const TfsScript& script) {
    // Gives, for example, "Incompatible types @ 4:6", with " in " and the unit name added when the
    // error lies in a used unit.
    QString text = script.ErrorMsg() + QStringLiteral(" @ ") + script.ErrorPos();
    if (!script.ErrorUnit().isEmpty())
        text += QStringLiteral(" in ") + script.ErrorUnit();
    return text;
}

QStringList logOfRun(const char* syntax, const QString& text) {
    ScriptHost host;
    host.script.SetSyntaxType(QString::fromLatin1(syntax));
    // A compile failure returns only its own line. A run error is added after the lines the script
    // logged before it.
    if (!host.compile(text))
        return {QStringLiteral("compile: ") + compileError(host.script)};
    const QString error = host.run();
    if (!error.isEmpty())
        host.log << QStringLiteral("run: ") + error;
    return host.log;
}

} // namespace scripttest
