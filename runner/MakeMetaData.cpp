// MakeMetaData: writes the editor's completion lists (MetaData/) from what
// MallowbrineEx registers for a script, so that the lists always match the
// program. The build runs it whenever the runner's tables change.
//   MakeMetaData <folder>

#include "engine/modules/ScriptModules.h"
#include "runner/core/RunnerEngine.h"
#include "runner/metadata/CompletionLists.h"
#include "shared/platform/DataPaths.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeMetaData <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);

    // The class modules may need an application, never a screen.
    mb::provideRuntimeDir();
    char platformOption[] = "-platform";
    char offscreen[] = "offscreen";
    char* qtArgv[] = {argv[0], platformOption, offscreen, nullptr};
    int qtArgc = 3;
    QApplication app(qtArgc, qtArgv);

    mb::initRunnerScriptEngine();
    QString error;
    const bool written = mb::metadata::writeCompletionLists(folder, &error);
    mb::finalizeScriptEngine();
    if (!written) {
        std::fprintf(stderr, "MakeMetaData: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
