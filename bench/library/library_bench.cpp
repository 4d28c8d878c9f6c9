// Speed of the function library's heavier operations and of the directory list.
#include "runner/common/Wildcard.h"
#include "runner/dirlist/TDirList.h"
#include "runner/library/FileOperations.h"
#include "runner/library/TextFiles.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Each entry gets a distinct name, a size of 1000 × i and a time that rises by 0.001 per entry, so
// the serialised output is not all the same text.
void fill(mb::TDirList& list, int n) {
    for (int i = 0; i < n; ++i) {
        mb::TDirListItem& it = list.Add();
        it.Name = QStringLiteral("file-%1.dat").arg(i);
        it.Path = QStringLiteral("/data/incoming");
        it.Size = 1000LL * i;
        it.Time = 45000.0 + i / 1000.0;
        it.Owner = QStringLiteral("transfer");
        it.Group = QStringLiteral("users");
        it.UserRead = it.UserWrite = it.GroupRead = it.OtherRead = true;
    }
}

void DirListAsText(benchmark::State& state) {
    mb::TDirList list;
    fill(list, static_cast<int>(state.range(0)));
    // DoNotOptimize keeps the unused result so the conversion is not dropped.
    for (auto _ : state)
        benchmark::DoNotOptimize(list.AsText());
    // Items are list entries, so the reported rate is entries per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DirListAsText)->Arg(10000);

void DirListAsXML(benchmark::State& state) {
    mb::TDirList list;
    fill(list, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(list.AsXML());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DirListAsXML)->Arg(10000);

void DirListSetFromXML(benchmark::State& state) {
    mb::TDirList list;
    fill(list, static_cast<int>(state.range(0)));
    const QString xml = list.AsXML();
    // A fresh list is parsed into on each iteration, so entries never pile up; its construction
    // and destruction are part of the time.
    for (auto _ : state) {
        mb::TDirList back;
        back.SetFromXML(xml);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DirListSetFromXML)->Arg(10000);

void FileCopy(benchmark::State& state) {
    QTemporaryDir dir;
    const QString src = dir.filePath("src"), dst = dir.filePath("dst");
    QFile f(src);
    f.open(QIODevice::WriteOnly);
    // The source holds range(0) blocks of 1 MiB each, 256 MiB at the given argument, written once
    // outside the timed loop.
    const QByteArray block(1 << 20, 'x');
    for (int i = 0; i < state.range(0); ++i)
        f.write(block);
    f.close();
    for (auto _ : state)
        mb::library::FileCopy(src, dst);
    state.SetBytesProcessed(state.iterations() * state.range(0) * (1 << 20));
}
BENCHMARK(FileCopy)->Arg(256)->Unit(benchmark::kMillisecond);

void FileToString(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath("text");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // Each line mixes ASCII with multi-byte UTF-8, so decoding cost is part of the figure.
    const QByteArray line = QStringLiteral("Zeile mit Umlauten äöü und mehr Text bis zum Ende\n").toUtf8();
    // Writing stops at the first line that reaches range(0) MiB, so the file can be up to one line
    // longer than the bytes reported.
    for (qint64 written = 0; written < state.range(0) << 20; written += line.size())
        f.write(line);
    f.close();
    for (auto _ : state)
        benchmark::DoNotOptimize(mb::library::FileToString(path));
    state.SetBytesProcessed(state.iterations() * (state.range(0) << 20));
}
BENCHMARK(FileToString)->Arg(64)->Unit(benchmark::kMillisecond);

void Wildcard(benchmark::State& state) {
    const QString name = QStringLiteral("report-2024-03-15-final-version.csv");
    for (auto _ : state) {
        // The first pattern matches the name through two stars and the second fails on its suffix,
        // so both outcomes are timed.
        benchmark::DoNotOptimize(mb::MatchesWildcard(name, QStringLiteral("report-*-final*.csv")));
        benchmark::DoNotOptimize(mb::MatchesWildcard(name, QStringLiteral("*.txt")));
    }
}
BENCHMARK(Wildcard);

} // namespace

int main(int argc, char** argv) {
    // The benchmarks create Qt files and strings, so the application object exists before any of
    // them runs.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
