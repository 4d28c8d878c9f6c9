#pragma once

// A small host for whole PascalScript programs: a script under the global
// script with procedure Log(Line: string), which collects the lines, and a
// host class TCounter (with a descendant TBigCounter) whose objects scripts
// create, use and free; host functions with var and default parameters, one
// that raises and one with a Variant result.

#include "engine/objects/HostClass.h"
#include "engine/script/TfsScript.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace scripttest {

class TCounter : public mb::ScriptObject {
public:
    int Value = 0;
    QString Name;
    QStringList Items;
    // Objects alive at the moment (freed ones are gone).
    static int Alive;
    TCounter() { ++Alive; }
    ~TCounter() override { --Alive; }
};

class TBigCounter : public TCounter {};

const mb::HostClass& counterClass();
const mb::HostClass& bigCounterClass();
// A class without members or default property.
const mb::HostClass& noteClass();

class ScriptHost {
public:
    ScriptHost();
    ~ScriptHost();

    // Compiles the text; false with ErrorMsg, ErrorPos and ErrorUnit set.
    bool compile(const QString& text);
    // Runs the compiled script; the class and message of an error that left
    // the script, or the empty text.
    QString run();

    mb::TfsScript script;
    QStringList log;
    // Source texts of used units by name; when empty, units are files found
    // through the script's include path.
    QHash<QString, QString> units;
    // How often the host functions with a Variant result were called.
    int variantCalls = 0;
};

// "message @ line:col" (and " in unit" for a unit) of a failed compile.
QString compileError(const mb::TfsScript& script);

// Compiles a program in a syntax and runs it: the lines it logged, then the
// error that ended the run as "run: class: message"; only "compile: " and
// compileError when it does not compile.
QStringList logOfRun(const char* syntax, const QString& text);

} // namespace scripttest
