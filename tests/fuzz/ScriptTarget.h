#pragma once

// The script-text targets of the four syntaxes share one body: the text is
// compiled in the named syntax under the global script and, when it compiles,
// run with a statement budget and a time limit, so a script that loops for
// ever still ends.

#include <QStringView>

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Skips the target when no grammar is registered under the syntax name.
void initScriptTarget(const char* syntax);
void runScriptText(const char* syntax, const std::uint8_t* data, std::size_t size);

} // namespace fuzz

namespace mb {
class TfsScript;
}

namespace fuzz {

// The engine with its modules and the global script, quiet message boxes.
void prepareScriptEngine();
// The host procedure every job script has: Log(Line).
void addHostProcedures(mb::TfsScript& script);
// A mutated script must not write files wherever its paths point on this
// machine: a text that names the file classes or methods is only compiled.
bool mayRun(QStringView text);
// Runs a compiled script until it ends, raises, spends its statement budget
// or outlives its time limit.
void executeWithBudget(mb::TfsScript& script);

} // namespace fuzz
