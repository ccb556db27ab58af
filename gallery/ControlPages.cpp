// Pages of the controls: buttons in every style and size, with icons, selection controls and
// the switch.
#include "Catalogue.h"
#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/controls/PelmoraSwitch.h"
#include "PelmoraDesignSystem/controls/SelectionControl.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "platform/foundation/NSRunLoop.h"

#include <algorithm>
#include <cstdio>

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

// One rhythm on every page: the gap under the heading and between samples.
constexpr CGFloat kSampleGap = 20;

// Samples stacked, with their caption under them and closer to them than to the next sample.
std::shared_ptr<UIStackView> captioned(std::vector<UIViewRef> samples, const std::string& text,
                                       CGFloat spacing = 8) {
    auto body = UIStackView::makeWithArrangedSubviews(std::move(samples));
    body->setAxis(UILayoutConstraintAxis::vertical);
    body->setSpacing(spacing);
    body->setAlignment(UIStackViewAlignment::fill);
    auto label = caption(text);
    label->setContentCompressionResistancePriority(UILayoutPriorityRequired,
                                                   UILayoutConstraintAxis::vertical);
    auto group = UIStackView::makeWithArrangedSubviews({body, label});
    group->setAxis(UILayoutConstraintAxis::vertical);
    group->setSpacing(6);
    group->setAlignment(UIStackViewAlignment::fill);
    return group;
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

// A thin line across the gap between a button's icon and its title, measured after layout.
void markIconGap(UIStackView& content, PelmoraButton& button, UILabel& label) {
    if (UIWindow* window = content.window()) window->layoutIfNeeded();
    const CGRect image = button.imageView()->frame(), title = button.titleLabel()->frame();
    const CGFloat gap = CGRectGetMinX(title) - CGRectGetMaxX(image);
    const CGFloat y = CGRectGetMaxY(image) + 4;
    UIColorRef ink = PelmoraColors::red50();
    auto line = box(ink, {0, 0});
    line->setTranslatesAutoresizingMaskIntoConstraints(true);
    line->setFrame({{CGRectGetMaxX(image), y}, {std::max<CGFloat>(gap, 0), 1}});
    button.addSubview(line);
    for (CGFloat x : {CGRectGetMaxX(image), CGRectGetMinX(title) - 1}) {
        auto tick = box(ink, {0, 0});
        tick->setTranslatesAutoresizingMaskIntoConstraints(true);
        tick->setFrame({{x, y - 4}, {1, 9}});
        button.addSubview(tick);
    }
    char text[160];
    std::snprintf(text, sizeof text,
                  "Measured gap: %g pt between icon and title (imageEdgeInsets / "
                  "titleEdgeInsets split: centred content moves by half an inset)",
                  double(gap));
    label.setText(std::string(text));
}

void buildButtons(UIStackView& content) {
    content.setSpacing(kSampleGap);
    for (long style = 0; style < 3; ++style) {
        std::vector<UIViewRef> rows;
        for (bool enabled : {true, false}) {
            std::vector<UIViewRef> sizes;
            for (long size = 0; size < 3; ++size)
                sizes.push_back(button(kSizeNames[size], style, size, enabled));
            rows.push_back(leftRow(sizes));
        }
        content.addArrangedSubview(captioned(rows, std::string(kStyleNames[style]) +
                                                       " · small, medium, large; disabled below"));
    }
    content.addArrangedSubview(
        captioned({leftRow({iconButton("Tutup", 0, "left", false, false),
                            iconButton("Lanjut", 1, "right", false, false)}),
                   iconButton("Lanjut", 2, "right", true, false)},
                  "Disabled with icons, beside the title and pinned: the icon is drawn dimmed"));
    auto measured = iconButton("Tutup", 1, "left", false);
    auto group = captioned({leftRow({measured})}, "");
    content.addArrangedSubview(group);
    auto* label = dynamic_cast<UILabel*>(group->arrangedSubviews().back().get());
    if (label) markIconGap(content, *measured, *label);
}

void buildIconButtons(UIStackView& content) {
    content.setSpacing(kSampleGap);
    for (long style = 0; style < 3; ++style) {
        content.addArrangedSubview(captioned(
            {leftRow({iconButton("Tutup", style, "left", false),
                      iconButton("Lanjut", style, "right", false)}),
             iconButton("Tutup", style, "left", true), iconButton("Lanjut", style, "right", true)},
            std::string(kStyleNames[style]) +
                " · beside the title, left and right; pinned to the left and right edges"));
    }
}

void buildSelection(UIStackView& content) {
    content.setSpacing(kSampleGap);
    const std::string shortTitle = "Saya setuju";
    const std::string longTitle =
        "Saya menyetujui syarat dan ketentuan pinjaman serta kebijakan privasi yang berlaku "
        "untuk akun saya";
    auto four = [&](auto make) {
        std::vector<UIViewRef> controls;
        for (const std::string* title : {&shortTitle, &longTitle})
            for (bool selected : {false, true}) {
                std::shared_ptr<SelectionControl> control = make();
                control->setTitle(*title, UIControlStateNormal);
                control->setSelected(selected);
                controls.push_back(control);
            }
        return controls;
    };
    content.addArrangedSubview(
        captioned(four([] { return PelmoraCheckbox::create(); }),
                  "PelmoraCheckbox: not selected, selected; one line, then three lines", 14));
    content.addArrangedSubview(captioned(four([] { return PelmoraRadioButton::create(); }),
                                         "PelmoraRadioButton: the same four", 14));
}

void buildSwitches(UIStackView& content) {
    content.setSpacing(kSampleGap);
    auto labelled = [&](const std::string& text, bool on, bool enabled = true) {
        auto toggle = UIView::makeWithFrame<PelmoraSwitch>();
        toggle->setIsOn(on);
        toggle->awakeFromNib();
        toggle->setEnabled(enabled);
        auto label = caption(text, 14);
        label->setTextColor(PelmoraColors::text100());
        content.addArrangedSubview(leftRow({toggle, label}, 12));
        return toggle;
    };
    labelled("Off", false);
    labelled("On", true);
    auto sliding = labelled("Half-way from off to on: 0.1 s into the 0.2 s slide", false);
    labelled("Disabled (on): a tap leaves it as it is", true, false);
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
                     "and disabled; disabled buttons with icons; the measured icon gap.",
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
                     "Off, on, one frame in the middle of the 0.2-second slide, and disabled.",
                     buildSwitches});
}

} // namespace gallery
