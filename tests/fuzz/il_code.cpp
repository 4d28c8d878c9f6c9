// The intermediate form read back into a script (SetILCode) that has the
// program's script API, then run with a statement budget (confined, see
// ScriptTarget.h).
#include "FuzzSupport.h"
#include "ScriptTarget.h"

#include "engine/modules/ScriptModules.h"
#include "engine/script/TfsScript.h"

#include <QBuffer>

#include <exception>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::prepareScriptEngine(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    mb::TfsScript script;
    script.SetParent(mb::ScriptGlobalUnit());
    fuzz::addProgramApi(script);
    bool built = false;
    try {
        built = script.SetILCode(buffer);
    } catch (const std::exception&) {
    }
    if (built && fuzz::mayRun())
        fuzz::executeWithBudget(script);
    return 0;
}
