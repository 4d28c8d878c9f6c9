// Runs a fuzz target once over every file of the folders and files named on
// the command line, without libFuzzer: the corpus replay of the test suite.
// Exit 0 when every input ran, 77 when the target skips itself.

#include "FuzzSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

QStringList inputsOf(const QString& path) {
    if (QFileInfo(path).isFile())
        return {path};
    QStringList files;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int main(int argc, char** argv) {
    // Targets may change the current folder when they start.
    QStringList paths;
    for (int i = 1; i < argc; ++i)
        paths << QFileInfo(QString::fromLocal8Bit(argv[i])).absoluteFilePath();
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);
    if (!fuzz::skipReason().isEmpty()) {
        std::printf("skipped: %s\n", fuzz::skipReason().toUtf8().constData());
        return 77;
    }
    int count = 0;
    for (const QString& path : paths) {
        if (!QFileInfo::exists(path)) {
            std::fprintf(stderr, "no such corpus: %s\n", path.toUtf8().constData());
            return 2;
        }
        for (const QString& file : inputsOf(path)) {
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", file.toUtf8().constData());
                return 2;
            }
            const QByteArray bytes = f.readAll();
            std::fprintf(stderr, "%s\n", file.toUtf8().constData());
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                   static_cast<std::size_t>(bytes.size()));
            ++count;
        }
    }
    if (count == 0) {
        std::fprintf(stderr, "no inputs\n");
        return 2;
    }
    std::printf("%d inputs replayed\n", count);
    return 0;
}
