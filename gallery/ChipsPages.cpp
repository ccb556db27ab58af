// Pages of the chips: a group wrapping over several lines with some chosen, the single
// choice, and long names, which widen every chip.
//
// Chips are chosen the way a person chooses them: by tapping them through the application
// once the page is laid out.
#include "Catalogue.h"
#include "PelmoraDesignSystem/controls/PelmoraChips.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"

namespace gallery {
namespace {

std::shared_ptr<PelmoraChips> chipsOf(std::vector<std::string> names) {
    auto chips = UIView::makeWithFrame<PelmoraChips>();
    std::vector<ChipsItem> items;
    for (auto& name : names)
        items.emplace_back(std::move(name), false);
    chips->setItems(std::move(items));
    return chips;
}

void tapChips(UIStackView& content, PelmoraChips& chips, std::vector<NSInteger> indexes) {
    settle(content);
    for (NSInteger index : indexes)
        if (auto cell = chips.collectionView()->cellForItemAtIndexPath({index, 0}))
            tapCentre(*cell);
    settle(content);
}

std::string chosen(const PelmoraChips& chips) {
    std::string names;
    for (const auto& item : chips.items())
        if (item.isSelected) names += (names.empty() ? "" : ", ") + item.name;
    return names.empty() ? "none" : names;
}

void buildChips(UIStackView& content) {
    content.addArrangedSubview(wrappingLabel("Untuk apa pinjaman Anda?", PelmoraFonts::bold(16),
                                             PelmoraColors::text100()));
    auto chips = chipsOf({"Pendidikan", "Renovasi", "Modal usaha", "Kesehatan", "Liburan",
                          "Kendaraan", "Elektronik", "Pernikahan", "Lainnya"});
    content.addArrangedSubview(chips);
    tapChips(content, *chips, {0, 2, 7});
    content.addArrangedSubview(
        caption("Tapped: " + chosen(*chips) + ". Several at once; a second tap deselects."));
}

void buildChipsSingle(UIStackView& content) {
    content.addArrangedSubview(
        wrappingLabel("Tenor", PelmoraFonts::bold(16), PelmoraColors::text100()));
    auto chips = chipsOf({"3 bulan", "6 bulan", "12 bulan", "24 bulan"});
    chips->setAllowsMultipleSelection(false);
    content.addArrangedSubview(chips);
    tapChips(content, *chips, {1, 2});
    content.addArrangedSubview(
        caption("Tapped 6 bulan, then 12 bulan: the first lets go, and the delegate hears "
                "both. Chosen: " +
                chosen(*chips) +
                ". 24 bulan is cut: of names equally long, the first (12 bulan) is "
                "measured."));
}

void buildChipsLongTitles(UIStackView& content) {
    content.addArrangedSubview(heading("A long name"));
    auto wide = chipsOf({"Listrik", "Air", "Cicilan kendaraan bermotor", "Pulsa"});
    content.addArrangedSubview(wide);
    content.addArrangedSubview(caption("Every chip is as wide as the name with the most "
                                       "characters, here one to a line."));
    content.addArrangedSubview(heading("Most characters, not widest"));
    auto narrow = chipsOf({"MMMMMMM", "iiiiiiiii", "Wajib"});
    content.addArrangedSubview(narrow);
    tapChips(content, *narrow, {0});
    content.addArrangedSubview(
        caption("The nine narrow letters are measured, so wider names do not fit and are "
                "cut."));
}

} // namespace

void addChipsPages(std::vector<Page>& pages) {
    pages.push_back({"chips", "Buttons and selection", "PelmoraChips",
                     "Left-aligned chips wrapping over three lines, 8 apart, three chosen.",
                     buildChips});
    pages.push_back({"chips-single", "Buttons and selection", "PelmoraChips, single choice",
                     "allowsMultipleSelection off: at most one chip is chosen.", buildChipsSingle});
    pages.push_back({"chips-long-titles", "Buttons and selection", "PelmoraChips, long names",
                     "The widest chip sets the width of all of them.", buildChipsLongTitles});
}

} // namespace gallery
