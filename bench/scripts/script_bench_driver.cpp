// Compiles and runs one PascalScript file with the engine, timing the two
// phases in process CPU time (the machine may be shared): "compile <seconds>"
// and "run <seconds>" on standard error, with "rss <kilobytes>", the peak
// resident memory up to the end of the compilation; the script's Log lines on
// standard output. With --compile-only the script is compiled and not run.

#include "engine/modules/ScriptModules.h"
#include "engine/script/TfsScript.h"
#include "engine/values/ScriptError.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <ctime>

#include <sys/resource.h>

using namespace mb;

namespace {

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    bool compileOnly = false;
    QString path;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--compile-only"))
            compileOnly = true;
        else
            path = arg;
    }
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "usage: script_bench_driver [--compile-only] FILE\n");
        return 2;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));

    TfsScript script;
    script.SetParent(ScriptGlobalUnit());
    script.AddMethod(QStringLiteral("procedure Log(Line: string)"),
                     TfsCallMethodEvent([](ScriptObject*, const HostClass*, const QString&, Variant& params) {
                         std::printf("%s\n", params.arrayElement(0).toString().toUtf8().constData());
                         return Variant();
                     }));
    QStringList text;
    for (const QString& line : lines)
        text << (line.endsWith(QLatin1Char('\r')) ? line.chopped(1) : line);
    script.SetLines(text);

    double start = cpuSeconds();
    const bool compiled = script.Compile();
    std::fprintf(stderr, "compile %.4f\n", cpuSeconds() - start);
    std::fprintf(stderr, "rss %ld\n", peakKilobytes());
    if (!compiled) {
        std::fprintf(stderr, "%s at %s\n", script.ErrorMsg().toUtf8().constData(),
                     script.ErrorPos().toUtf8().constData());
        return 1;
    }
    if (compileOnly)
        return 0;
    start = cpuSeconds();
    try {
        script.Execute();
    } catch (const ScriptError& e) {
        std::fprintf(stderr, "%s: %s\n", e.className().toUtf8().constData(),
                     e.message().toUtf8().constData());
        return 1;
    }
    std::fflush(stdout);
    std::fprintf(stderr, "run %.4f\n", cpuSeconds() - start);
    return 0;
}
