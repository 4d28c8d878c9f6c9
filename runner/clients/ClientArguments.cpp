#include "runner/clients/ClientArguments.h"

#include "runner/core/TMF.h"

namespace mb {

bool blankArgument(const QString& s) {
    for (QChar c : s)
        if (c.unicode() > 32)
            return false;
    return true;
}

bool mandatoryArguments(const char* method, std::initializer_list<QString> args) {
    for (const QString& a : args)
        if (blankArgument(a)) {
            MF().Log(TMF::lvError, QStringLiteral("Method \"%1\": cannot leave mandatory parameters empty")
                                       .arg(QLatin1String(method)));
            return false;
        }
    return true;
}

} // namespace mb
