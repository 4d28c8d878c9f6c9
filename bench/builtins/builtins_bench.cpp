// Speed of the built-in functions that scripts call in loops and of string
// lists (sorted adds, sorting, finding, texts).
#include "engine/builtins/BuiltinFunctions.h"
#include "engine/builtins/FloatPicture.h"
#include "engine/builtins/FormatText.h"
#include "engine/modules/core/TStringList.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Backs the builtin argument interface with a vector; indices passed to get and set must lie
// within the vector given to the constructor.
class Args : public mb::BuiltinArgs {
public:
    explicit Args(std::vector<mb::Variant> v) : values(std::move(v)) {}
    mb::Variant get(int i) const override { return values[static_cast<std::size_t>(i)]; }
    void set(int i, const mb::Variant& v) override { values[static_cast<std::size_t>(i)] = v; }
    std::vector<mb::Variant> values;
};

void Dispatch(benchmark::State& state) {
    // Built once outside the loop, so each iteration times only the dispatch, not the argument
    // setup.
    Args copy({mb::Variant("some text of a line"), mb::Variant(3), mb::Variant(8)});
    Args inc({mb::Variant(0), mb::Variant(1)});
    const QString copyName = QStringLiteral("COPY"), incName = QStringLiteral("INC");
    for (auto _ : state) {
        // The COPY result goes through DoNotOptimize so the call cannot be dropped; INC is called
        // for its effect on its arguments.
        benchmark::DoNotOptimize(mb::dispatchBuiltin(mb::BuiltinCategory::Str, copyName, copy));
        mb::dispatchBuiltin(mb::BuiltinCategory::Other, incName, inc);
    }
    // Each iteration makes two dispatches, so items are counted as twice the iterations.
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(Dispatch);

void Format(benchmark::State& state) {
    const mb::TVarRecArray args = mb::VariantArrayToVarRecs(
        mb::Variant::fromList({mb::Variant(42), mb::Variant("name"), mb::Variant(3.25)}));
    const QString fmt = QStringLiteral("%5d: %-10s %8.3f %x");
    // The format has four specifiers but args holds three values, so the copy appends the first
    // value (42) once more for %x.
    mb::TVarRecArray withHex = args;
    withHex.push_back(args.front());
    for (auto _ : state)
        benchmark::DoNotOptimize(mb::formatText(fmt, withHex));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(Format);

void FormatFloat(benchmark::State& state) {
    const QString picture = QStringLiteral("#,##0.00;(#,##0.00);zero");
    double v = 1234567.891;
    for (auto _ : state) {
        benchmark::DoNotOptimize(mb::formatFloatPicture(picture, v));
        // Flipping the sign each iteration alternates positive and negative values; v never
        // becomes zero.
        v = -v;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FormatFloat);

// A fixed-seed linear congruential sequence, with unsigned arithmetic wrapping modulo 2^32, so
// every run formats the same strings. Taking x % 1000003 can repeat a number, so the list may hold
// duplicates.
std::vector<QString> words(int n) {
    std::vector<QString> out;
    unsigned x = 12345;
    for (int i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        out.push_back(QStringLiteral("Line %1 of the list").arg(x % 1000003));
    }
    return out;
}

void SortedAdd(benchmark::State& state) {
    const std::vector<QString> lines = words(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        mb::TStringList l;
        l.SetSorted(true);
        // Sets how repeated strings from words are treated when the sorted list adds them.
        l.SetDuplicates(mb::TStringList::dupAccept);
        for (const QString& s : lines)
            l.Add(s);
        // Reading the count keeps the whole build of the list from being optimised away.
        benchmark::DoNotOptimize(l.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SortedAdd)->Arg(10000);

void SortAndFind(benchmark::State& state) {
    const std::vector<QString> lines = words(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        mb::TStringList l;
        for (const QString& s : lines)
            l.Add(s);
        // Every string searched for afterwards was added, so each Find looks up a present entry;
        // index is only the output slot and is reused.
        l.Sort();
        int index = 0;
        for (const QString& s : lines)
            benchmark::DoNotOptimize(l.Find(s, index));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(SortAndFind)->Arg(100000);

void TextRoundTrip(benchmark::State& state) {
    // The source list is built once, so each iteration times only Text() and SetText on a fresh
    // list.
    mb::TStringList l;
    for (const QString& s : words(static_cast<int>(state.range(0))))
        l.Add(s);
    for (auto _ : state) {
        mb::TStringList back;
        back.SetText(l.Text());
        benchmark::DoNotOptimize(back.Count());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(TextRoundTrip)->Arg(100000);

} // namespace

// Defines main, which runs every registered benchmark; each Arg value is that benchmark's
// state.range(0), the number of strings.
BENCHMARK_MAIN();
