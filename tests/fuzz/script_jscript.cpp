// JScript text: compiled, then run with a statement budget.
#include "FuzzSupport.h"
#include "ScriptTarget.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::initScriptTarget("JScript", argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::runScriptText("JScript", data, size);
    return 0;
}
