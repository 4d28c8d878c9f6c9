#pragma once

namespace mb::platform {

// Ends the process with `code` once the run is over and its files are
// written: standard output and error are flushed; the toolkit and the script
// engine are not torn down (the toolkit would load the font configuration a
// console run never used) and no destructors or exit handlers run. In a build with the address sanitizer
// it returns, so that the program ends the normal way and the leak check runs.
void quickExit(int code);

} // namespace mb::platform
