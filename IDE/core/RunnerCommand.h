#pragma once

#include <QString>
#include <QStringList>

namespace mb {

// How the editor starts MallowbrineEx for a page: the program beside the
// editor's own, or the one $MALLOWBRINE_EX names, with the script's full
// path as the only argument to run it, or "-c" and the path to build it.
struct RunnerCommand {
    QString program;
    QStringList arguments;

    static RunnerCommand forScript(const QString& scriptPath, bool build, const QString& editorFolder);
};

} // namespace mb
