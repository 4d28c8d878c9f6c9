// Built scripts: a file read as the runner reads one (byte-order mark, Base64,
// three passes of the stored-password cipher, lines). Inputs whose first byte
// is 1 modulo 8 are script texts instead: built, then read back line for line
// (rarer, as building a script syncs its file to the disk).
#include "FuzzSupport.h"

#include "engine/values/ScriptError.h"
#include "runner/core/ScriptText.h"
#include "shared/crypto/BuiltScript.h"

#include <QStringDecoder>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const bool roundTrip = (in.byte() & 7) == 1;
    const QByteArray bytes = in.rest();
    const QString path = fuzz::scratchFolder() + QStringLiteral("/job.qlavpasx");
    if (!roundTrip) {
        fuzz::writeScratchFile(QStringLiteral("job.qlavpasx"), bytes);
        try {
            (void)mb::loadBuiltScriptFile(path);
        } catch (const mb::ScriptError&) {
            // "Invalid data": the file is neither run nor rebuilt.
        }
        return 0;
    }
    // UTF-16 as it comes, lone surrogates included: the cipher works on code units.
    const QString text(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    mb::saveBuiltScript(path, text);
    const QStringList lines = mb::loadBuiltScriptFile(path);
    fuzz::check(lines == mb::splitScriptLines(text), "a built script reads back as it was written", text);
    return 0;
}
