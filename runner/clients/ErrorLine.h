#pragma once

#include <exception>

namespace mb {

// The clients' "Error %d" line (level 4), with a TransferErrorCode. A
// transfer that fails names its error this way, whatever it was; any other
// operation names only a time-out and a refused path, each before its own
// failure line.
void logErrorCode(int code);
// The lines an operation other than a transfer logs for e before its failure
// line, if any: the error code of a time-out or a refused path, and what a
// refused answer of the server says.
void reportBeforeFailure(const std::exception& e);
// What a refused answer of the server says (level 4), when e is one.
void reportRefusal(const std::exception& e);

} // namespace mb
