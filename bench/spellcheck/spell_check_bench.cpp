// Registering the English word list (done on the GUI thread during start-up)
// and answering a correction request, which scans the whole list.
#include "app/input/engine/spelling_suggestions.h"

#include <benchmark/benchmark.h>

using namespace mervanta;

namespace {

void registerEnglish(benchmark::State& state)
{
    for (auto _ : state) {
        SpellCheckWordList list;
        if (!list.registerEnglish()) {
            state.SkipWithError("no English word list");
            return;
        }
        benchmark::DoNotOptimize(list.english()->size());
    }
}
BENCHMARK(registerEnglish)->Unit(benchmark::kMillisecond);

// A fresh cache each time: every request scans the list.
void correctionsUncached(benchmark::State& state)
{
    SpellCheckWordList list;
    if (!list.registerEnglish()) {
        state.SkipWithError("no English word list");
        return;
    }
    const SpellChecker checker(list);
    const QStringList typos{QStringLiteral("recieve"), QStringLiteral("teh"), QStringLiteral("seperate"),
                            QStringLiteral("definately"), QStringLiteral("Tomorow")};
    qsizetype next = 0;
    for (auto _ : state) {
        SpellingSuggestions suggestions(checker);
        benchmark::DoNotOptimize(suggestions.getSuggestionsForWord(typos.at(next++ % typos.size())));
    }
}
BENCHMARK(correctionsUncached)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
