/*
 * Implements the mandatory-argument check. It tests every text for blankness and every object for
 * null, then logs one error line naming the method when any of them fails.
 */
#include "runner/clients/ClientArguments.h"

#include "runner/core/TMF.h"

namespace mb {

bool blankArgument(const QString& s) {
    for (QChar c : s)
        if (c.unicode() > 32)
            return false;
    return true;
}

bool mandatoryArguments(const char* method, std::initializer_list<QString> args,
                        std::initializer_list<const void*> objects) {
    bool given = true;
    for (const QString& a : args)
        given = given && !blankArgument(a);
    for (const void* o : objects)
        given = given && o != nullptr;
    if (!given)
        MF().Log(TMF::lvError, QStringLiteral("Method \"%1\": cannot leave mandatory parameters empty")
                                   .arg(QLatin1String(method)));
    return given;
}

} // namespace mb
