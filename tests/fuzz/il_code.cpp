// The intermediate form read back into a script (SetILCode), then run with a
// statement budget.
#include "FuzzSupport.h"
#include "ScriptTarget.h"

#include "engine/modules/ScriptModules.h"
#include "engine/script/TfsScript.h"

#include <QBuffer>

#include <exception>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::prepareScriptEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    mb::TfsScript script;
    script.SetParent(mb::ScriptGlobalUnit());
    fuzz::addHostProcedures(script);
    bool built = false;
    try {
        built = script.SetILCode(buffer);
    } catch (const std::exception&) {
    }
    if (built && fuzz::mayRun(QString::fromLatin1(bytes)))
        fuzz::executeWithBudget(script);
    return 0;
}
