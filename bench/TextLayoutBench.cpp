// Laying out very long text: one paragraph of "x " words (or of prose, plain or with accents and
// emoji) in the system font at 12 points, from 64 KB to 1 MB. Wrapped at 300 points (every line is
// laid out), on one unwrapped line, cut to one truncated line, and as a label of several lines
// asked for its size. Then text fields holding thousands of characters: the paste that fills a
// password field and a keystroke with a caret move once it is full, and a keystroke in a field
// whose attributed text has line breaks.
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/text/UITextField.h"
#include "platform/uikit/text/UITextLayout.h"

#include <benchmark/benchmark.h>
#include <string>
#include <string_view>

namespace {

NSAttributedStringRef repeated(std::string_view piece, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() < bytes)
        text += piece;
    return NSAttributedString::create(std::move(text),
                                      {{NSFontAttributeName, UIFont::systemFontOfSize(12)}});
}

NSAttributedStringRef words(std::size_t bytes) {
    return repeated("x ", bytes);
}

void setCounters(benchmark::State& state, std::size_t bytes, NSInteger lines) {
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    if (lines > 0) state.counters["lines"] = static_cast<double>(lines);
}

void BM_Wrapped(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    auto text = words(bytes);
    NSInteger lines = 0;
    for (auto _ : state) {
        UITextLayout layout(*text, {300, 0});
        lines = layout.lineCount();
        benchmark::DoNotOptimize(layout.size());
    }
    setCounters(state, bytes, lines);
}

// Ordinary prose breaks fewer candidate places per line than "x x x".
void BM_WrappedProse(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    auto text = repeated("Dana cair dalam hitungan menit setelah pengajuan pinjaman Anda "
                         "disetujui, tanpa jaminan dan tanpa biaya tersembunyi. ",
                         bytes);
    NSInteger lines = 0;
    for (auto _ : state) {
        UITextLayout layout(*text, {300, 0});
        lines = layout.lineCount();
        benchmark::DoNotOptimize(layout.size());
    }
    setCounters(state, bytes, lines);
}

// Text beyond ASCII, where wrapping also looks for breaks that would fall inside a cluster.
void BM_WrappedAccentedProse(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    auto text = repeated("Dana cair dalam hitungan menit \u2014 caf\u00e9, na\u00efve, se\u00f1or, "
                         "cr\u00e8me br\u00fbl\u00e9e, tanpa jaminan \U0001F44D\U0001F3FD. ",
                         bytes);
    NSInteger lines = 0;
    for (auto _ : state) {
        UITextLayout layout(*text, {300, 0});
        lines = layout.lineCount();
        benchmark::DoNotOptimize(layout.size());
    }
    setCounters(state, bytes, lines);
}

void BM_OneLine(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    auto text = words(bytes);
    for (auto _ : state) {
        UITextLayout layout(*text, {0, 0});
        benchmark::DoNotOptimize(layout.size());
    }
    setCounters(state, bytes, 1);
}

void BM_TruncatedToOneLine(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    auto text = words(bytes);
    for (auto _ : state) {
        UITextLayout layout(*text, {300, 0}, 1, {}, NSLineBreakMode::byTruncatingTail);
        benchmark::DoNotOptimize(layout.size());
    }
    setCounters(state, bytes, 1);
}

// A label of any number of lines at 300 points, as layout asks it for its size.
void BM_LabelIntrinsicSize(benchmark::State& state) {
    const auto bytes = static_cast<std::size_t>(state.range(0));
    auto text = words(bytes);
    auto label = UIView::makeWithFrame<UILabel>();
    label->setNumberOfLines(0);
    label->setPreferredMaxLayoutWidth(300);
    for (auto _ : state) {
        label->setAttributedText(text); // forgets the measured size
        benchmark::DoNotOptimize(label->intrinsicContentSize());
    }
    setCounters(state, bytes, 0);
}

// Characters of 1, 4 and 2 UTF-16 units, so that bullets and text offsets differ.
std::string passwordOf(std::size_t characters) {
    static const char* const pieces[] = {"a", "\U0001F44D\U0001F3FD", "e\u0301", "7"};
    std::string text;
    for (std::size_t i = 0; i < characters; ++i)
        text += pieces[i % std::size(pieces)];
    return text;
}

// Pasting the whole password into an empty secure field, and the caret drawn after it.
void BM_SecureFieldPaste(benchmark::State& state) {
    const auto characters = static_cast<std::size_t>(state.range(0));
    const std::string password = passwordOf(characters);
    auto field = UIView::makeWithFrame<UITextField>({{0, 0}, {300, 44}});
    field->setSecureTextEntry(true);
    for (auto _ : state) {
        field->setText(std::nullopt);
        field->paste(password);
        benchmark::DoNotOptimize(field->caretRectForPosition(field->selectedRange().location));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * characters));
}

// One character typed at the end of a full secure field, the caret moved back over it and its
// rectangle asked, then the character deleted again: each edit lays the bullets out anew.
void BM_SecureFieldKeystroke(benchmark::State& state) {
    const auto characters = static_cast<std::size_t>(state.range(0));
    auto field = UIView::makeWithFrame<UITextField>({{0, 0}, {300, 44}});
    field->setSecureTextEntry(true);
    field->setText(passwordOf(characters));
    for (auto _ : state) {
        field->insertText("x");
        field->moveInsertionPoint(UITextLayoutDirection::left, false);
        benchmark::DoNotOptimize(field->caretRectForPosition(field->selectedRange().location));
        field->moveInsertionPoint(UITextLayoutDirection::right, false);
        field->deleteBackward();
    }
}

// A keystroke in a field whose attributed text holds a line break every 40 characters: each
// layout shows the breaks as spaces.
void BM_AttributedFieldWithLineBreaksKeystroke(benchmark::State& state) {
    const auto characters = static_cast<std::size_t>(state.range(0));
    std::string text;
    for (std::size_t i = 0; i < characters; ++i)
        text += i % 40 == 39 ? '\n' : 'x';
    auto field = UIView::makeWithFrame<UITextField>({{0, 0}, {300, 44}});
    field->setAttributedText(NSAttributedString::create(std::move(text)));
    for (auto _ : state) {
        field->insertText("x");
        benchmark::DoNotOptimize(field->caretRectForPosition(field->selectedRange().location));
        field->deleteBackward();
    }
}

constexpr int64_t kKB = 1024;

BENCHMARK(BM_Wrapped)
    ->Arg(64 * kKB)
    ->Arg(512 * kKB)
    ->Arg(1024 * kKB)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrappedProse)->Arg(1024 * kKB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WrappedAccentedProse)->Arg(1024 * kKB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneLine)->Arg(64 * kKB)->Arg(1024 * kKB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TruncatedToOneLine)->Arg(1024 * kKB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LabelIntrinsicSize)->Arg(1024 * kKB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecureFieldPaste)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecureFieldKeystroke)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttributedFieldWithLineBreaksKeystroke)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
