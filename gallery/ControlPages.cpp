// Pages of the controls: buttons in every style and size, with icons, selection controls and
// the switch.
#include "Catalogue.h"
#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/controls/PelmoraSwitch.h"
#include "PelmoraDesignSystem/controls/SelectionControl.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "platform/foundation/NSRunLoop.h"

namespace gallery {
namespace {

const char* const kStyleNames[] = {"filled", "unfilled", "naked"};
const char* const kSizeNames[] = {"small", "medium", "large"};

// A row that keeps its views at their own widths, from the left.
std::shared_ptr<UIStackView> leftRow(std::vector<UIViewRef> views, CGFloat spacing = 8) {
    auto spacer = UIView::makeWithFrame();
    spacer->setContentHuggingPriority(1, UILayoutConstraintAxis::horizontal);
    views.push_back(spacer);
    return row(std::move(views), spacing);
}

// As the library's components make their buttons: system type, size first, then style.
std::shared_ptr<PelmoraButton> button(const std::string& title, long style, long size,
                                      bool enabled = true) {
    auto b = PelmoraButton::create();
    b->setSize(size);
    b->setStyle(style);
    b->setTitle(title, UIControlStateNormal);
    b->setEnabled(enabled);
    return b;
}

// Icon placement is read only by the set-up step, so these are built as an interface file
// builds them: decode, attributes by name, then awakeFromNib.
std::shared_ptr<PelmoraButton> iconButton(const std::string& title, long style,
                                          const std::string& side, bool separated,
                                          bool enabled = true) {
    auto coder = NSCoder::coderWithValues({{"buttonType", 1L}});
    auto b = UIView::makeWithCoder<PelmoraButton>(*coder);
    b->setValueForKey("iconSide", side);
    b->setValueForKey("isIconSeparated", separated);
    b->setImage(
        UIImage::imageNamed(side == "left" ? "ic_close" : "ic_next", UIPelmoraBaseView::bundle()),
        UIControlStateNormal);
    b->setValueForKey("size", 1L);
    b->setValueForKey("style", style);
    b->setValueForKey("isEnabled", enabled);
    b->setTitle(title, UIControlStateNormal);
    b->awakeFromNib();
    return b;
}

void buildButtons(UIStackView& content) {
    content.setSpacing(10);
    for (long style = 0; style < 3; ++style) {
        content.addArrangedSubview(
            caption(std::string(kStyleNames[style]) + " · small, medium, large; then disabled"));
        for (bool enabled : {true, false}) {
            std::vector<UIViewRef> sizes;
            for (long size = 0; size < 3; ++size)
                sizes.push_back(button(kSizeNames[size], style, size, enabled));
            content.addArrangedSubview(leftRow(sizes));
        }
    }
    content.addArrangedSubview(caption("Disabled with icons: beside the title, then pinned"));
    content.addArrangedSubview(leftRow({iconButton("Tutup", 0, "left", false, false),
                                        iconButton("Lanjut", 1, "right", false, false)}));
    content.addArrangedSubview(iconButton("Lanjut", 2, "right", true, false));
}

void buildIconButtons(UIStackView& content) {
    content.setSpacing(10);
    for (long style = 0; style < 3; ++style) {
        content.addArrangedSubview(caption(std::string(kStyleNames[style]) +
                                           " · beside the title, left and right; then pinned "
                                           "to the left and right edges"));
        content.addArrangedSubview(leftRow({iconButton("Tutup", style, "left", false),
                                            iconButton("Lanjut", style, "right", false)}));
        content.addArrangedSubview(iconButton("Tutup", style, "left", true));
        content.addArrangedSubview(iconButton("Lanjut", style, "right", true));
    }
}

void buildSelection(UIStackView& content) {
    content.setSpacing(14);
    const std::string shortTitle = "Saya setuju";
    const std::string longTitle =
        "Saya menyetujui syarat dan ketentuan pinjaman serta kebijakan privasi yang berlaku "
        "untuk akun saya";
    auto add = [&](std::shared_ptr<SelectionControl> control, const std::string& title,
                   bool selected) {
        control->setTitle(title, UIControlStateNormal);
        control->setSelected(selected);
        content.addArrangedSubview(control);
    };
    content.addArrangedSubview(caption("PelmoraCheckbox: not selected, selected; one line and "
                                       "three lines"));
    add(PelmoraCheckbox::create(), shortTitle, false);
    add(PelmoraCheckbox::create(), shortTitle, true);
    add(PelmoraCheckbox::create(), longTitle, false);
    add(PelmoraCheckbox::create(), longTitle, true);
    content.addArrangedSubview(caption("PelmoraRadioButton: the same four"));
    add(PelmoraRadioButton::create(), shortTitle, false);
    add(PelmoraRadioButton::create(), shortTitle, true);
    add(PelmoraRadioButton::create(), longTitle, false);
    add(PelmoraRadioButton::create(), longTitle, true);
}

void buildSwitches(UIStackView& content) {
    content.setSpacing(16);
    auto labelled = [&](const std::string& text, bool on) {
        auto toggle = UIView::makeWithFrame<PelmoraSwitch>();
        toggle->setIsOn(on);
        toggle->awakeFromNib();
        auto label = caption(text, 14);
        label->setNumberOfLines(1);
        content.addArrangedSubview(leftRow({toggle, label}, 12));
        return toggle;
    };
    labelled("Off", false);
    labelled("On", true);
    auto sliding = labelled("Half-way from off to on (0.1 s of the 0.2 s slide)", false);
    // Settle the page, then start the slide and stop the clock in its middle: the renderer
    // draws what is shown at that moment.
    if (UIWindow* window = content.window()) window->layoutIfNeeded();
    NSRunLoop::mainRunLoop()->runDueWork();
    sliding->setIsOn(true);
    NSRunLoop::mainRunLoop()->advanceBy(0.1);
}

} // namespace

void addControlPages(std::vector<Page>& pages) {
    pages.push_back({"buttons", "Controls", "PelmoraButton",
                     "Every style in every size (small 32, medium 48, large 56 high), enabled "
                     "and disabled; disabled buttons with icons.",
                     buildButtons});
    pages.push_back({"button-icons", "Controls", "PelmoraButton with icons",
                     "Icons beside the title on either side, and pinned 16 points from either "
                     "edge of a full-width button, in each style.",
                     buildIconButtons});
    pages.push_back({"selection", "Controls", "Checkbox and radio button",
                     "Not selected and selected, with a one-line title (centred on the icon) "
                     "and a three-line title (from the icon's top).",
                     buildSelection});
    pages.push_back({"switch", "Controls", "PelmoraSwitch",
                     "Off, on, and one frame in the middle of the 0.2-second slide.",
                     buildSwitches});
}

} // namespace gallery
