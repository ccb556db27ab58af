// Pages of every state a designer reviews, beside the pages of each component's main uses:
// pressed, selected, disabled, focused and in error; what an unknown style value falls back
// to; long and one-word texts; and the components on bgColor and on a dark panel.
//
// Pressed samples are made by putting a finger down on them through the application and
// leaving it there. Each held finger has its own number, the same every time the page is
// built, so that building the page again lifts the old fingers (a finger that comes down again
// cancels its old touch) and the mouse's finger never lifts them.
#include "Catalogue.h"
#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/controls/PelmoraChips.h"
#include "PelmoraDesignSystem/controls/PelmoraSwitch.h"
#include "PelmoraDesignSystem/controls/SelectionControl.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/PelmoraLabel.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "PelmoraDesignSystem/input/PelmoraDropdown.h"
#include "PelmoraDesignSystem/input/PelmoraMultilineTextField.h"
#include "PelmoraDesignSystem/input/PelmoraPasswordTextField.h"
#include "PelmoraDesignSystem/input/PelmoraTextField.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/events/UIApplication.h"
#include "platform/uikit/view/UIResponder.h"

namespace gallery {
namespace {

// One rhythm on every page: the gap between samples (and under the heading).
constexpr CGFloat kSampleGap = 20;
// The first finger a page holds down; the mouse and the other pages use lower numbers.
constexpr UIApplication::TouchID kFirstHeldFinger = 101;

const std::string kLongSentence =
    "Pengajuan pinjaman Anda sedang kami proses dan dana akan dikirim ke rekening Anda dalam "
    "1 x 24 jam.";

// A row that keeps its views at their own widths, from the left.
std::shared_ptr<UIStackView> leftRow(std::vector<UIViewRef> views, CGFloat spacing = 8) {
    auto spacer = UIView::makeWithFrame();
    spacer->setContentHuggingPriority(1, UILayoutConstraintAxis::horizontal);
    views.push_back(spacer);
    return row(std::move(views), spacing);
}

std::shared_ptr<UIStackView> column(std::vector<UIViewRef> views, CGFloat spacing) {
    auto stack = UIStackView::makeWithArrangedSubviews(std::move(views));
    stack->setAxis(UILayoutConstraintAxis::vertical);
    stack->setSpacing(spacing);
    stack->setAlignment(UIStackViewAlignment::fill);
    return stack;
}

// A caption in the given colour: light ones label the samples on a dark panel.
std::shared_ptr<UILabel> captionIn(const std::string& text, UIColorRef color) {
    auto label = caption(text);
    label->setTextColor(std::move(color));
    label->setContentCompressionResistancePriority(UILayoutPriorityRequired,
                                                   UILayoutConstraintAxis::vertical);
    return label;
}

// Samples stacked, with their caption 6 points under them, closer to them than to the next.
std::shared_ptr<UIStackView> captioned(std::vector<UIViewRef> samples, const std::string& text,
                                       CGFloat spacing = 8,
                                       UIColorRef ink = PelmoraColors::text80()) {
    return column({column(std::move(samples), spacing), captionIn(text, std::move(ink))}, 6);
}

// A rounded panel of the given colour around its rows, 16 points in.
UIViewRef panel(UIColorRef color, std::vector<UIViewRef> rows, CGFloat spacing = kSampleGap) {
    auto ground = UIView::makeWithFrame();
    ground->setBackgroundColor(std::move(color));
    ground->layer().setCornerRadius(8);
    auto stack = column(std::move(rows), spacing);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    ground->addSubview(stack);
    NSLayoutConstraint::activateConstraints({
        stack->topAnchor().constraintEqualToAnchor(ground->topAnchor(), 16),
        stack->bottomAnchor().constraintEqualToAnchor(ground->bottomAnchor(), -16),
        stack->leadingAnchor().constraintEqualToAnchor(ground->leadingAnchor(), 16),
        stack->trailingAnchor().constraintEqualToAnchor(ground->trailingAnchor(), -16),
    });
    return ground;
}

// Puts a finger down on the centre of each view, once the page is laid out, and leaves it
// there: the view shows what it shows while pressed.
void holdDown(UIStackView& content, const std::vector<UIView*>& views) {
    settle(content);
    UIWindow* window = content.window();
    if (!window) return;
    auto app = UIApplication::sharedApplication();
    UIApplication::TouchID finger = kFirstHeldFinger;
    for (UIView* view : views) {
        CGRect b = view->bounds();
        CGPoint centre = view->convertPointToView({CGRectGetMidX(b), CGRectGetMidY(b)}, window);
        app->handleTouch(*window, UITouchPhase::began, centre, finger++);
    }
    NSRunLoop::mainRunLoop()->advanceBy(0);
}

// ---- PelmoraLabel ----------------------------------------------------------------------

std::shared_ptr<PelmoraLabel> label(const std::string& typography, const std::string& text,
                                    UIColorRef color = PelmoraColors::text100()) {
    auto l = PelmoraLabel::make(PelmoraTypography::regular14);
    l->setTypography(typography);
    l->setTextColor(std::move(color));
    l->setText(text);
    return l;
}

void buildLabelStates(UIStackView& content) {
    content.setSpacing(kSampleGap);
    content.addArrangedSubview(captioned(
        {label("bold16", "Cicilan ringan"), label("Bold16", "Cicilan ringan"),
         label("", "Cicilan ringan")},
        "\"bold16\"; then \"Bold16\" (letter case differs) and \"\" (empty): both fall back to "
        "regular14"));
    content.addArrangedSubview(captioned({label("heading24", "Pinjaman")},
                                         "One word, heading24: the label is as wide as its text"));
    content.addArrangedSubview(
        captioned({label("heading20", "Dana cair lebih cepat untuk kebutuhan mendesak Anda"),
                   label("regular14", kLongSentence, PelmoraColors::text80())},
                  "Long texts wrap onto as many lines as they need (number of lines 0)"));
    content.addArrangedSubview(captioned(
        {panel(PelmoraColors::bgColor(),
               {label("bold16", "Limit pinjaman"), label("regular14", kLongSentence)}, 4)},
        "On bgColor: text100"));
    content.addArrangedSubview(captioned(
        {panel(PelmoraColors::neutrals100(),
               {label("bold16", "Limit pinjaman", PelmoraColors::text00()),
                label("regular14", kLongSentence, PelmoraColors::neutrals40())},
               4)},
        "On neutrals100: text00 and neutrals40; the label keeps whatever colour it is given"));
}

// ---- PelmoraButton -----------------------------------------------------------------------

const char* const kStyleNames[] = {"filled", "unfilled", "naked"};

// As the library's components make their buttons: system type, size first, then style.
std::shared_ptr<PelmoraButton> button(const std::string& title, long style, long size = 1,
                                      bool enabled = true) {
    auto b = PelmoraButton::create();
    b->setSize(size);
    b->setStyle(style);
    b->setTitle(title, UIControlStateNormal);
    b->setEnabled(enabled);
    return b;
}

// Icon placement is read by the set-up step only, so these are built as an interface file
// builds them: decode, attributes by name, then awakeFromNib.
std::shared_ptr<PelmoraButton> iconButton(const std::string& title, long style,
                                          const std::string& side, bool enabled = true) {
    auto coder = NSCoder::coderWithValues({{"buttonType", 1L}});
    auto b = UIView::makeWithCoder<PelmoraButton>(*coder);
    b->setValueForKey("iconSide", side);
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

// One row per style: enabled, pressed, disabled; the pressed ones are returned.
std::vector<UIView*> addStyleRows(std::vector<UIViewRef>& rows, UIColorRef ink) {
    std::vector<UIView*> pressed;
    for (long style = 0; style < 3; ++style) {
        auto held = button("Tekan", style);
        pressed.push_back(held.get());
        rows.push_back(captioned(
            {leftRow({button("Ajukan", style), held, button("Nonaktif", style, 1, false)})},
            std::string(kStyleNames[style]) + " · enabled, pressed, disabled", 8, ink));
    }
    return pressed;
}

void buildButtonStates(UIStackView& content) {
    content.setSpacing(kSampleGap);
    std::vector<UIViewRef> rows;
    std::vector<UIView*> pressed = addStyleRows(rows, PelmoraColors::text80());
    for (auto& r : rows)
        content.addArrangedSubview(r);

    auto heldLeft = iconButton("Tutup", 0, "left");
    auto heldRight = iconButton("Lanjut", 1, "right");
    pressed.push_back(heldLeft.get());
    pressed.push_back(heldRight.get());
    content.addArrangedSubview(
        captioned({leftRow({heldLeft, heldRight, iconButton("Lanjut", 2, "right", false)})},
                  "With icons: pressed filled and unfilled (the icon is not dimmed), disabled "
                  "naked"));

    content.addArrangedSubview(captioned(
        {leftRow({button("Gaya 7", 7), button("Gaya -1", -1), button("Ukuran 9", 0, 9)})},
        "Unknown values: style 7 and style -1 paint filled; size 9 gives medium's 48 pt and "
        "16 pt title"));

    auto longTitle = button("Ajukan pinjaman sekarang dan dapatkan dana dalam 1 x 24 jam", 0, 2);
    content.addArrangedSubview(
        captioned({longTitle, leftRow({button("OK", 0, 0), button("OK", 1, 0)})},
                  "A long title stays on one line, cut in the middle; a one-word "
                  "title, small"));
    holdDown(content, pressed);
}

void buildButtonsOnColour(UIStackView& content) {
    content.setSpacing(kSampleGap);
    std::vector<UIView*> pressed;
    for (bool dark : {false, true}) {
        std::vector<UIViewRef> rows;
        UIColorRef ink = dark ? PelmoraColors::neutrals40() : PelmoraColors::text80();
        for (UIView* view : addStyleRows(rows, ink))
            pressed.push_back(view);
        content.addArrangedSubview(
            captioned({panel(dark ? PelmoraColors::neutrals100() : PelmoraColors::bgColor(),
                             std::move(rows), 14)},
                      dark ? "On neutrals100" : "On bgColor"));
    }
    holdDown(content, pressed);
}

// ---- Checkbox and radio button ----------------------------------------------------------

std::shared_ptr<SelectionControl> selection(bool radio, const std::string& title, bool selected,
                                            bool enabled = true) {
    std::shared_ptr<SelectionControl> control;
    if (radio)
        control = PelmoraRadioButton::create();
    else
        control = PelmoraCheckbox::create();
    control->setTitle(title, UIControlStateNormal);
    control->setSelected(selected);
    control->setEnabled(enabled);
    return control;
}

void buildSelectionStates(UIStackView& content, bool radio) {
    content.setSpacing(kSampleGap);
    auto pair = [radio](bool enabled) -> std::vector<UIViewRef> {
        return {selection(radio, "Tidak", false, enabled), selection(radio, "Ya", true, enabled)};
    };
    content.addArrangedSubview(captioned({leftRow(pair(true), 24)}, "Not selected, selected"));
    auto pressed = pair(true);
    std::vector<UIView*> held{pressed[0].get(), pressed[1].get()};
    content.addArrangedSubview(captioned(
        {leftRow(pressed, 24)},
        "Pressed (finger held): the icon darkens; the state flips only when the finger lifts"));
    content.addArrangedSubview(captioned({leftRow(pair(false), 24)},
                                         "Disabled: the icon is drawn lighter, taps do nothing"));
    content.addArrangedSubview(captioned(
        {selection(radio, kLongSentence + " Saya menyetujui syarat dan ketentuan.", false),
         selection(radio, kLongSentence, true)},
        "Long titles wrap, from the icon's top", 14));
    auto onGround = [radio](UIColorRef ground) {
        return panel(
            std::move(ground),
            {leftRow({selection(radio, "Tidak", false), selection(radio, "Ya", true)}, 24)});
    };
    content.addArrangedSubview(
        captioned({onGround(PelmoraColors::bgColor()), onGround(PelmoraColors::neutrals100())},
                  "On bgColor and on neutrals100: the title keeps text80", 12));
    holdDown(content, held);
}

void buildCheckboxStates(UIStackView& content) {
    buildSelectionStates(content, false);
}

void buildRadioStates(UIStackView& content) {
    buildSelectionStates(content, true);
}

// ---- PelmoraSwitch ------------------------------------------------------------------------

std::shared_ptr<PelmoraSwitch> toggle(bool on, bool enabled = true) {
    auto t = UIView::makeWithFrame<PelmoraSwitch>();
    t->setIsOn(on);
    t->awakeFromNib();
    t->setEnabled(enabled);
    return t;
}

void buildSwitchStates(UIStackView& content) {
    content.setSpacing(kSampleGap);
    content.addArrangedSubview(captioned({leftRow({toggle(false), toggle(true)}, 24)}, "Off, on"));
    auto heldOff = toggle(false), heldOn = toggle(true);
    content.addArrangedSubview(
        captioned({leftRow({heldOff, heldOn}, 24)},
                  "Pressed (finger held): no pressed look; the switch flips when the tap ends"));
    content.addArrangedSubview(
        captioned({leftRow({toggle(false, false), toggle(true, false)}, 24)},
                  "Disabled, off and on: no look of its own, taps do nothing"));
    content.addArrangedSubview(captioned(
        {panel(PelmoraColors::bgColor(), {leftRow({toggle(false), toggle(true)}, 24)}),
         panel(PelmoraColors::neutrals100(), {leftRow({toggle(false), toggle(true)}, 24)})},
        "On bgColor and on neutrals100, off and on", 12));
    holdDown(content, {heldOff.get(), heldOn.get()});
}

// ---- PelmoraChips -------------------------------------------------------------------------

std::shared_ptr<PelmoraChips> chipsOf(std::vector<std::string> names) {
    auto chips = UIView::makeWithFrame<PelmoraChips>();
    std::vector<ChipsItem> items;
    for (auto& name : names)
        items.emplace_back(std::move(name), false);
    chips->setItems(std::move(items));
    return chips;
}

UIView* chip(PelmoraChips& chips, NSInteger index) {
    auto cell = chips.collectionView()->cellForItemAtIndexPath({index, 0});
    return cell.get();
}

void tapChips(PelmoraChips& chips, std::vector<NSInteger> indexes) {
    for (NSInteger index : indexes)
        if (UIView* cell = chip(chips, index)) tapCentre(*cell);
}

void buildChipsStates(UIStackView& content) {
    content.setSpacing(kSampleGap);
    auto states = chipsOf({"Tersedia", "Dipilih", "Ditekan", "Dipilih"});
    content.addArrangedSubview(
        captioned({states}, "Unselected, selected, pressed, pressed while selected (finger "
                            "held: no pressed look, the choice changes when it lifts)"));
    auto longNames = chipsOf({"Modal", "Renovasi rumah dan perabot"});
    content.addArrangedSubview(captioned({longNames}, "A long name: every chip takes its width"));
    auto shortNames = chipsOf({"3", "6", "12", "24"});
    content.addArrangedSubview(
        captioned({shortNames}, "One- and two-character names: chips 34 pt plus the name wide"));
    auto light = chipsOf({"Pendidikan", "Kesehatan", "Liburan"});
    auto dark = chipsOf({"Pendidikan", "Kesehatan", "Liburan"});
    content.addArrangedSubview(captioned(
        {panel(PelmoraColors::bgColor(), {light}), panel(PelmoraColors::neutrals100(), {dark})},
        "On bgColor and on neutrals100, the first chosen", 12));
    settle(content);
    tapChips(*states, {1, 3});
    tapChips(*longNames, {1});
    tapChips(*light, {0});
    tapChips(*dark, {0});
    settle(content);
    std::vector<UIView*> held;
    for (NSInteger index : {2, 3})
        if (UIView* cell = chip(*states, index)) held.push_back(cell);
    holdDown(content, held);
}

// ---- PelmoraTextField and PelmoraPasswordTextField -----------------------------------------

template <class Field = PelmoraTextField>
std::shared_ptr<Field> field(const std::string& title, const std::string& helper,
                             const std::string& placeholder,
                             std::optional<std::string> text = std::nullopt) {
    auto f = UIView::makeWithFrame<Field>();
    f->setTitle(title);
    f->setHelperText(helper);
    f->setPlaceholder(placeholder);
    f->awakeFromNib();
    // The inner field paints its white ground only once the flag is assigned.
    f->setIsEnabled(true);
    if (text) f->setText(*text);
    return f;
}

void buildTextFieldStates(UIStackView& content) {
    content.setSpacing(kSampleGap);
    auto errorFocused = field("Nomor HP", "Untuk kode verifikasi", "08xx xxxx xxxx", "0812");
    errorFocused->setInputType("phone");
    errorFocused->showError("Nomor HP belum lengkap");
    content.addArrangedSubview(
        captioned({errorFocused}, "In error and focused: the border stays red, with the caret"));

    auto clickable = field("Tanggal lahir", "Ketuk untuk memilih", "DD/MM/YYYY");
    clickable->setIsClickable(true);
    clickable->setIcon(UIImage::imageNamed("ic_dropdown", UIPelmoraBaseView::bundle()));
    content.addArrangedSubview(captioned(
        {clickable}, "isClickable, just tapped: it gives up focus at once, no blue border"));

    auto disabledEmpty = field("Kode referral", "Tidak tersedia untuk akun ini", "Opsional");
    disabledEmpty->setIsEnabled(false);
    content.addArrangedSubview(
        captioned({disabledEmpty}, "Disabled and empty: the placeholder on neutrals20"));

    auto unassigned = UIView::makeWithFrame<PelmoraTextField>();
    unassigned->setTitle("Email");
    unassigned->setHelperText("Kami kirim kode ke email ini");
    unassigned->setPlaceholder("nama@email.com");
    unassigned->awakeFromNib();
    auto assigned =
        field("Email", "Kami kirim kode ke email ini", "nama@email.com", "rina.pratama@email.com");
    content.addArrangedSubview(
        captioned({panel(PelmoraColors::bgColor(), {unassigned, assigned}, 12)},
                  "On bgColor: clear until isEnabled is first assigned (top), then neutrals00"));
    settle(content);
    tapCentre(*clickable);
    tapCentre(*errorFocused);
}

void buildTextFieldTexts(UIStackView& content) {
    content.setSpacing(kSampleGap);
    const std::string longAddress =
        "Jalan Merdeka Raya Nomor 123, RT 04 RW 09, Kelurahan Sukamaju, Kecamatan Cibeunying";
    content.addArrangedSubview(
        captioned({field("Alamat", "Sesuai KTP", "Alamat lengkap", longAddress)},
                  "A long text, not focused: cut at the right slot"));
    auto focused = field("Alamat", "Sesuai KTP", "Alamat lengkap", longAddress);
    content.addArrangedSubview(
        captioned({focused}, "The same, focused: the text scrolls to keep the caret in view"));
    content.addArrangedSubview(captioned(
        {field("Nama ibu kandung sesuai dengan yang tertera pada kartu keluarga",
               "Nama ini dipakai untuk verifikasi keamanan akun saat Anda lupa kata sandi",
               "Masukkan nama lengkap ibu kandung Anda sesuai kartu keluarga")},
        "Long title, helper and placeholder: one line each, cut at the end"));
    auto longError = field("Email", "Kami kirim kode ke email ini", "nama@email.com", "rina@");
    longError->showError("Format email tidak valid. Gunakan alamat seperti nama@email.com tanpa "
                         "spasi.");
    content.addArrangedSubview(captioned({longError}, "A long error message: one line, cut"));
    content.addArrangedSubview(
        captioned({field("PIN", "6 angka", "••••••", "1")}, "A one-character text"));
    settle(content);
    tapCentre(*focused);
    // The caret where a person puts it to add to the address: at the end.
    UIApplication::sharedApplication()->handleMoveInsertionPoint(
        UITextLayoutDirection::right, false, UITextGranularity::document);
    NSRunLoop::mainRunLoop()->advanceBy(0);
}

std::shared_ptr<PelmoraPasswordTextField> password(std::optional<std::string> text,
                                                   bool secure = true) {
    auto f = field<PelmoraPasswordTextField>("Kata sandi", "Minimal 8 karakter",
                                             "Masukkan kata sandi", std::move(text));
    f->setIsSecureTextEntry(secure);
    return f;
}

void buildPasswordStates(UIStackView& content) {
    content.setSpacing(kSampleGap);
    auto focused = password("rahasia123");
    content.addArrangedSubview(
        captioned({focused}, "Masked and focused: bullets, the caret after them"));
    auto error = password("rahasia", false);
    error->showError("Kata sandi terlalu pendek");
    content.addArrangedSubview(captioned({error}, "Shown (eye tapped), in error"));
    auto disabled = password("rahasia123");
    disabled->setIsEnabled(false);
    content.addArrangedSubview(captioned({disabled}, "Disabled, masked"));
    content.addArrangedSubview(
        captioned({password("KataSandiYangSangatPanjangSekali2024!DenganAngkaDanSimbol", false)},
                  "A long password, shown: cut before the eye"));
    content.addArrangedSubview(
        captioned({password("KataSandiYangSangatPanjangSekali2024!DenganAngkaDanSimbol")},
                  "The same, masked"));
    settle(content);
    tapCentre(*focused);
    UIApplication::sharedApplication()->handleMoveInsertionPoint(
        UITextLayoutDirection::right, false, UITextGranularity::document);
    NSRunLoop::mainRunLoop()->advanceBy(0);
}

// ---- PelmoraMultilineTextField ----------------------------------------------------------

std::shared_ptr<PelmoraMultilineTextField> multiline(const std::string& helper,
                                                     std::int64_t maxLength, bool counter = true) {
    auto f = UIView::makeWithFrame<PelmoraMultilineTextField>();
    f->setTitle("Tujuan pinjaman");
    f->setHelperText(helper);
    f->setPlaceholder("Ceritakan tujuan pinjaman Anda");
    f->setMaxLength(maxLength);
    f->setIsCounterEnabled(counter);
    f->awakeFromNib();
    f->setIsEnabled(true);
    return f;
}

void typeKeys(const std::string& keys) {
    auto app = UIApplication::sharedApplication();
    for (char key : keys) {
        app->handleTextInput(std::string(1, key));
        NSRunLoop::mainRunLoop()->advanceBy(0);
    }
}

void buildMultilineStates(UIStackView& content) {
    content.setSpacing(kSampleGap);
    auto focused = multiline("Opsional", 200);
    content.addArrangedSubview(
        captioned({focused}, "Focused and empty: the caret held at the placeholder's start"));
    auto error = multiline("Opsional", 200);
    error->setText("Modal");
    error->showError("Ceritakan lebih rinci, minimal 20 karakter");
    content.addArrangedSubview(
        captioned({error}, "In error: the message takes the counter's place"));
    auto disabled = multiline("Tidak dapat diubah", 200);
    disabled->setText("Renovasi rumah");
    disabled->setIsEnabled(false);
    content.addArrangedSubview(captioned({disabled}, "Disabled: neutrals20, not editable"));
    settle(content);
    tapCentre(*focused);
}

void buildMultilineTexts(UIStackView& content) {
    content.setSpacing(kSampleGap);
    auto longText = multiline("Opsional", 500);
    longText->setText(
        "Saya ingin merenovasi dapur dan kamar mandi rumah kami yang sudah rusak. Sisa dana "
        "akan dipakai untuk membeli perabot baru dan membayar tukang selama dua bulan. Kami "
        "juga berencana mengecat ulang seluruh rumah sebelum hari raya.");
    content.addArrangedSubview(
        captioned({longText}, "A long text wraps; past four lines it scrolls inside the area"));
    auto full = multiline("Maksimal 20 karakter", 20);
    content.addArrangedSubview(
        captioned({full}, "maxLength 20, typed past it: the last keys are refused, 20/20"));
    auto unlimited = multiline("Tanpa batas", 0);
    content.addArrangedSubview(
        captioned({unlimited}, "maxLength 0 (no limit): the counter reads 5/0"));
    settle(content);
    tapCentre(*full);
    typeKeys("Biaya sekolah anak saya");
    tapCentre(*unlimited);
    typeKeys("Modal");
    UIResponder::forceResignFirstResponder();
}

// ---- PelmoraDropdown ----------------------------------------------------------------------

const std::vector<std::string> kOccupations = {
    "Karyawan swasta", "Wiraswasta",
    "Pegawai negeri",  "Profesional (dokter, pengacara, notaris, akuntan, arsitek)",
    "Lainnya",
};

std::shared_ptr<PelmoraDropdown> dropdown(std::optional<std::string> placeholder,
                                          std::optional<std::string> text = std::nullopt) {
    auto d = UIView::makeWithFrame<PelmoraDropdown>();
    // The trigger copies the placeholder when it is made, so the settings come first.
    d->setTitle("Pekerjaan");
    d->setHelperText("Pilih pekerjaan utama Anda");
    d->setPlaceholder(std::move(placeholder));
    d->awakeFromNib();
    d->setItems(kOccupations);
    d->setIsEnabled(true);
    if (text) d->setText(*text);
    return d;
}

void buildDropdownStates(UIStackView& content) {
    content.setSpacing(kSampleGap);
    content.addArrangedSubview(captioned({dropdown("Pilih pekerjaan", kOccupations[3])},
                                         "A long choice: cut before the chevron"));
    auto error = dropdown("Pilih pekerjaan", "Lainnya");
    error->showError("Pekerjaan ini belum dapat kami layani");
    content.addArrangedSubview(captioned({error}, "A choice, in error"));
    auto disabled = dropdown("Pilih pekerjaan");
    disabled->setIsEnabled(false);
    content.addArrangedSubview(captioned({disabled}, "Disabled, nothing chosen"));
    content.addArrangedSubview(
        captioned({dropdown(std::nullopt)}, "No placeholder and nothing chosen: an empty trigger"));
}

// Opens the panel of a dropdown that was never given items, the way a person opens it: a tap
// on the trigger in the key window, then the clock through the 0.3 s slide.
void buildDropdownOpenEmpty(UIStackView& content) {
    content.setSpacing(kSampleGap);
    auto empty = UIView::makeWithFrame<PelmoraDropdown>();
    empty->setTitle("Kota");
    empty->setHelperText("Daftar kota belum dimuat");
    empty->setPlaceholder("Pilih kota");
    empty->awakeFromNib();
    empty->setIsEnabled(true);
    content.addArrangedSubview(captioned(
        {empty}, "No items: the wheel is empty; Choose does nothing, Cancel closes the panel"));
    if (UIWindow* window = content.window()) window->makeKeyWindow();
    settle(content);
    tapCentre(*empty->dropdownView());
    NSRunLoop::mainRunLoop()->advanceBy(0.3);
}

void buildFieldsOnColour(UIStackView& content) {
    content.setSpacing(kSampleGap);
    auto area = multiline("Opsional", 200);
    area->setText("Modal usaha warung");
    auto unassigned = UIView::makeWithFrame<PelmoraDropdown>();
    unassigned->setTitle("Pekerjaan");
    unassigned->setHelperText("Pilih pekerjaan utama Anda");
    unassigned->setPlaceholder("Pilih pekerjaan");
    unassigned->awakeFromNib();
    content.addArrangedSubview(captioned(
        {panel(PelmoraColors::bgColor(), {area, unassigned}, 12)},
        "On bgColor: a multi-line field; a dropdown whose isEnabled was never assigned keeps a "
        "clear trigger"));
    content.addArrangedSubview(captioned(
        {panel(PelmoraColors::neutrals100(),
               {field("Email", "Kami kirim kode ke email ini", "nama@email.com",
                      "rina.pratama@email.com"),
                dropdown("Pilih pekerjaan", "Wiraswasta")},
               12)},
        "On neutrals100: titles and helper lines are text100, so the fields belong on light "
        "grounds"));
}

} // namespace

void addControlStatePages(std::vector<Page>& pages) {
    pages.push_back({"label-states", "Foundations", "PelmoraLabel states",
                     "Typography names that are no token, one word and long texts, on bgColor "
                     "and on a dark panel.",
                     buildLabelStates});
    pages.push_back({"button-states", "Controls", "PelmoraButton states",
                     "Each style enabled, pressed and disabled; pressed with icons; unknown style "
                     "and size values; a long and a one-word title.",
                     buildButtonStates});
    pages.push_back({"button-on-dark", "Controls", "PelmoraButton on colour",
                     "Each style enabled, pressed and disabled on bgColor and on neutrals100.",
                     buildButtonsOnColour});
    pages.push_back({"checkbox-states", "Controls", "PelmoraCheckbox states",
                     "Not selected and selected, pressed, disabled; long titles; on bgColor and "
                     "on neutrals100.",
                     buildCheckboxStates});
    pages.push_back({"radio-states", "Controls", "PelmoraRadioButton states",
                     "Not selected and selected, pressed, disabled; long titles; on bgColor and "
                     "on neutrals100.",
                     buildRadioStates});
    pages.push_back({"switch-states", "Controls", "PelmoraSwitch states",
                     "Off and on, pressed, disabled, on bgColor and on neutrals100.",
                     buildSwitchStates});
    pages.push_back({"chips-states", "Buttons and selection", "PelmoraChips states",
                     "Unselected, selected and pressed chips; long and short names; on bgColor "
                     "and on neutrals100.",
                     buildChipsStates});
    pages.push_back({"dropdown-states", "Text input", "PelmoraDropdown states",
                     "A long choice, a choice in error, disabled, and no placeholder.",
                     buildDropdownStates});
    pages.push_back({"dropdown-open-empty", "Text input", "PelmoraDropdown, no items",
                     "The panel of a dropdown never given items, open over the dimmed screen.",
                     buildDropdownOpenEmpty});
    pages.push_back({"fields-on-colour", "Text input", "Fields on colour",
                     "Multi-line field, dropdown, text field on bgColor and on neutrals100.",
                     buildFieldsOnColour});
    // The pages that leave a field focused come last, after a page that types into a field
    // itself: the window self-test of a page reads the next page's first responder.
    pages.push_back({"text-field-states", "Text input", "PelmoraTextField states",
                     "Focused in error, clickable, disabled and empty, and on bgColor before and "
                     "after the enabled flag is assigned.",
                     buildTextFieldStates});
    pages.push_back({"text-field-texts", "Text input", "PelmoraTextField texts",
                     "Long texts focused and not, long title, helper, placeholder and error, and "
                     "a one-character text.",
                     buildTextFieldTexts});
    pages.push_back({"password-states", "Text input", "Password field states",
                     "Masked and focused, shown in error, disabled, and a long password shown and "
                     "masked.",
                     buildPasswordStates});
    pages.push_back({"multiline-states", "Text input", "Multi-line states",
                     "Focused and empty, in error, and disabled.", buildMultilineStates});
    pages.push_back({"multiline-texts", "Text input", "Multi-line texts",
                     "A long text, a full counter, and the counter without a limit.",
                     buildMultilineTexts});
}

} // namespace gallery
