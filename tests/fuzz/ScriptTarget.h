#pragma once

// The script-text targets of the four syntaxes share one body: the text is
// compiled in the named syntax under the global script, with the program's
// script API registered as a run registers it (the function library, the
// directory list, the client classes), and, when it compiles, run with a
// statement budget and a time limit, so a script that loops for ever still
// ends. Scripts run only in a confined process (Confinement.h): there they
// may do whatever they like to files and networks.

#include <cstddef>
#include <cstdint>

namespace mb {
class TfsScript;
}

namespace fuzz {

// Confines the process and readies the engine; skips the target when no
// grammar is registered under the syntax name.
void initScriptTarget(const char* syntax, int* argc, char*** argv);
void runScriptText(const char* syntax, const std::uint8_t* data, std::size_t size);

// Confines the process (see mayRun), then sets the engine up with its
// modules and the global script, quiet message boxes, and the run state a
// script of the program finds.
void prepareScriptEngine(int* argc, char*** argv);
// Registers the program's script API in the script.
void addProgramApi(mb::TfsScript& script);
// Whether compiled scripts are run: only in a confined process. Without
// confinement (a system that allows no namespaces) they are only compiled,
// and a fuzzing run skips the target.
bool mayRun();
// Runs a compiled script until it ends, raises, spends its statement budget
// or outlives its time limit; then gives the next input a fresh /tmp and
// run state.
void executeWithBudget(mb::TfsScript& script);

} // namespace fuzz
