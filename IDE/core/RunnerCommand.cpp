/*
 * Builds the program path and argument list that run or build a script with MallowbrineEx.
 */
#include "IDE/core/RunnerCommand.h"

namespace mb {

RunnerCommand RunnerCommand::forScript(const QString& scriptPath, bool build, const QString& editorFolder) {
    RunnerCommand cmd;
    // An unset variable and an empty one both fall back to the program in the editor's folder.
    const QString other = qEnvironmentVariable("MALLOWBRINE_EX");
    cmd.program = other.isEmpty() ? editorFolder + QStringLiteral("/MallowbrineEx") : other;
    if (build)
        cmd.arguments << QStringLiteral("-c");
    cmd.arguments << scriptPath;
    return cmd;
}

} // namespace mb
