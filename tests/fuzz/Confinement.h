#pragma once

// A world of its own for a fuzz target whose inputs steer what the program
// does to files and networks (scripts, client sessions): the process goes
// into a user, mount and network namespace of its own, where
//   - the file system is a new root holding /usr and /etc read-only, a /proc
//     read-only, a /dev of null, zero, full, random and urandom only, the
//     target's own executable read-only, and the paths named on the command
//     line (read-only, except the folders the fuzzer writes its corpus and
//     findings to);
//   - /tmp is an empty memory file system of 256 MiB, the only place an
//     input can write to: HOME, TMPDIR, the data folders and the current
//     folder are below it;
//   - the network is a loopback interface of its own: no server outside the
//     process answers, connections to any other address fail at once;
//   - no capability is left, and none can be gained again.
// See README.md beside this file.

#include <QString>

namespace fuzz {

// Confines the process; it must not have started a thread yet (call it first
// in LLVMFuzzerInitialize). Relative paths in argv are made absolute, as the
// current folder changes. False, with the reason, when the system gives the
// process no namespaces of its own; nothing has changed then. A failure after
// that ends the process.
bool confine(int* argc, char*** argv, QString* why);

// Whether confine succeeded in this process.
bool confined();

// The start of a target that holds a conversation with a server of its own
// and must never run unconfined: confines the process, or marks the target
// skipped; then makes the application object that clients need.
void startConfinedSession(int* argc, char*** argv);

} // namespace fuzz
