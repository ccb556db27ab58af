// Pages of the dropdown: the trigger in each of its looks, the open panel over the dimmed
// screen, and one frame of the slide up.
//
// The panel is opened the way a person opens it: the trigger is tapped through the
// application, in the key window, and the clock runs through the slide.
#include "Catalogue.h"
#include "PelmoraDesignSystem/input/PelmoraDropdown.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/events/UIApplication.h"

namespace gallery {
namespace {

const std::vector<std::string> kOccupations = {
    "Karyawan swasta",  "Wiraswasta", "Pegawai negeri", "Pelajar / mahasiswa",
    "Ibu rumah tangga", "Pensiunan",  "Lainnya",
};

std::shared_ptr<PelmoraDropdown> dropdown(const std::string& title, const std::string& helper,
                                          const std::string& placeholder) {
    auto field = UIView::makeWithFrame<PelmoraDropdown>();
    // The trigger copies the placeholder when it is made, so the settings come first.
    field->setTitle(title);
    field->setHelperText(helper);
    field->setPlaceholder(placeholder);
    field->awakeFromNib();
    field->setItems(kOccupations);
    return field;
}

// Lays the page out in the key window, so that the tap lands on the trigger as drawn and the
// panel has a window to open in.
void settleInKeyWindow(UIStackView& content) {
    if (UIWindow* window = content.window()) window->makeKeyWindow();
    settle(content);
}

void buildDropdown(UIStackView& content) {
    content.setSpacing(16);
    content.addArrangedSubview(caption("Nothing chosen: the placeholder in grey"));
    content.addArrangedSubview(
        dropdown("Pekerjaan", "Pilih pekerjaan utama Anda", "Pilih pekerjaan"));

    content.addArrangedSubview(caption("An item chosen"));
    auto chosen = dropdown("Pekerjaan", "Pilih pekerjaan utama Anda", "Pilih pekerjaan");
    chosen->setText("Wiraswasta");
    content.addArrangedSubview(chosen);

    content.addArrangedSubview(caption("Error: red border and red helper line"));
    auto error = dropdown("Tujuan pinjaman", " ", "Pilih tujuan pinjaman");
    error->showError("Tujuan pinjaman wajib dipilih");
    content.addArrangedSubview(error);

    content.addArrangedSubview(caption("Disabled: grey background"));
    auto disabled = dropdown("Pekerjaan", "Tidak dapat diubah", "Pilih pekerjaan");
    disabled->setText("Karyawan swasta");
    disabled->setIsEnabled(false);
    content.addArrangedSubview(disabled);
}

// A dropdown with a choice, tapped open; the clock then runs `seconds` into the 0.3 s slide.
void buildOpenDropdown(UIStackView& content, double seconds) {
    content.setSpacing(16);
    content.addArrangedSubview(caption("Tap the trigger: the panel slides up from the bottom "
                                       "edge, with the wheel on the chosen item"));
    auto field = dropdown("Pekerjaan", "Pilih pekerjaan utama Anda", "Pilih pekerjaan");
    field->setText("Wiraswasta");
    content.addArrangedSubview(field);
    content.addArrangedSubview(
        dropdown("Tujuan pinjaman", "Untuk apa dana ini digunakan?", "Pilih tujuan pinjaman"));
    settleInKeyWindow(content);
    // The new panel's wheel turns to the chosen row on its own; let it arrive first.
    NSRunLoop::mainRunLoop()->advanceBy(0.3);
    tapCentre(*field->dropdownView());
    NSRunLoop::mainRunLoop()->advanceBy(seconds);
}

void buildDropdownOpen(UIStackView& content) {
    buildOpenDropdown(content, 0.3);
}

void buildDropdownSliding(UIStackView& content) {
    buildOpenDropdown(content, 0.15);
}

} // namespace

void addDropdownPages(std::vector<Page>& pages) {
    pages.push_back({"dropdown", "Text input", "PelmoraDropdown",
                     "The placeholder in grey, a chosen item, the error look and the disabled "
                     "look.",
                     buildDropdown});
    pages.push_back({"dropdown-open", "Text input", "PelmoraDropdown, open",
                     "The panel over the dimmed screen: Cancel and Choose above a wheel of the "
                     "items, resting on the chosen one.",
                     buildDropdownOpen});
    pages.push_back({"dropdown-sliding", "Text input", "PelmoraDropdown, opening",
                     "One frame half-way (0.15 s) through the 0.3-second slide up, the backdrop "
                     "half dimmed.",
                     buildDropdownSliding});
}

} // namespace gallery
