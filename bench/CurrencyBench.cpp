// The currency field's regrouping of its whole text after an edit, for amounts from a few
// digits to a paste of 100 000, typed without separators or already grouped by the locale.
// The time should grow in step with the length of the text.
#include "PelmoraDesignSystem/input/InputRules.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

std::string digits(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += char('1' + i % 9);
    return text;
}

void regroup(benchmark::State& state, const char* identifier, bool grouped) {
    const auto locale = NSLocale::localeWithLocaleIdentifier(identifier);
    std::string text = digits(static_cast<std::size_t>(state.range(0)));
    if (grouped) text = InputRules::regroupCurrency(text, locale);
    for (auto _ : state) {
        benchmark::DoNotOptimize(InputRules::regroupCurrency(text, locale));
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void Plain(benchmark::State& state) {
    regroup(state, "en_US", false);
}
void GroupedWithNarrowSpaces(benchmark::State& state) {
    regroup(state, "fr_FR", true);
}
void ArabicDigits(benchmark::State& state) {
    regroup(state, "ar_EG", true);
}

} // namespace

BENCHMARK(Plain)->RangeMultiplier(10)->Range(10, 100000)->Complexity(benchmark::oN);
BENCHMARK(GroupedWithNarrowSpaces)
    ->RangeMultiplier(10)
    ->Range(10, 100000)
    ->Complexity(benchmark::oN);
BENCHMARK(ArabicDigits)->RangeMultiplier(10)->Range(10, 100000)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
