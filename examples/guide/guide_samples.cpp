// The code samples of docs/guide.md, one function per sample, so that every sample is compiled
// against the installed library and run (except the desktop window) in CI.
//   guide_samples OUT_DIR [--window]
#include "PelmoraDesignSystem/cards/PelmoraCard.h"
#include "PelmoraDesignSystem/cards/PelmoraDecorativeCard.h"
#include "PelmoraDesignSystem/cards/PelmoraHeaderCard.h"
#include "PelmoraDesignSystem/cards/PelmoraLoanInfo.h"
#include "PelmoraDesignSystem/cards/PelmoraTips.h"
#include "PelmoraDesignSystem/controls/AlignFlowLayout.h"
#include "PelmoraDesignSystem/controls/PelmoraButton.h"
#include "PelmoraDesignSystem/controls/PelmoraChips.h"
#include "PelmoraDesignSystem/controls/PelmoraSwitch.h"
#include "PelmoraDesignSystem/controls/SelectionControl.h"
#include "PelmoraDesignSystem/foundations/CardView.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/PelmoraLabel.h"
#include "PelmoraDesignSystem/foundations/PelmoraSpacing.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "PelmoraDesignSystem/input/BaseFieldView.h"
#include "PelmoraDesignSystem/input/InputRules.h"
#include "PelmoraDesignSystem/input/PelmoraDropdown.h"
#include "PelmoraDesignSystem/input/PelmoraInputType.h"
#include "PelmoraDesignSystem/input/PelmoraMultilineTextField.h"
#include "PelmoraDesignSystem/input/PelmoraPasswordTextField.h"
#include "PelmoraDesignSystem/input/PelmoraTextField.h"
#include "PelmoraDesignSystem/navigation/PelmoraBottomBarController.h"
#include "PelmoraDesignSystem/navigation/PelmoraBottomBarItem.h"
#include "PelmoraDesignSystem/navigation/PelmoraTab.h"
#include "PelmoraDesignSystem/navigation/PelmoraTopBar.h"
#include "PelmoraDesignSystem/navigation/TabItem.h"
#include "PelmoraDesignSystem/overlays/BottomSheetContent.h"
#include "PelmoraDesignSystem/overlays/PelmoraAlertBox.h"
#include "PelmoraDesignSystem/overlays/PelmoraBottomDialog.h"
#include "PelmoraDesignSystem/overlays/PelmoraBottomSheet.h"
#include "PelmoraDesignSystem/overlays/PelmoraDialog.h"
#include "PelmoraDesignSystem/overlays/PelmoraFullDialog.h"
#include "PelmoraDesignSystem/overlays/PelmoraSnackbar.h"
#include "PelmoraDesignSystem/overlays/PelmoraToast.h"
#include "PelmoraDesignSystem/progress/PelmoraCircularProgressView.h"
#include "PelmoraDesignSystem/progress/PelmoraLinearDatePicker.h"
#include "PelmoraDesignSystem/progress/PelmoraStepperCircular.h"
#include "PelmoraDesignSystem/progress/PelmoraStepperList.h"
#include "PelmoraDesignSystem/progress/StepperItem.h"
#include "platform/desktop/UIDesktopWindow.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSCoder.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/render/CARenderer.h"
#include "platform/uikit/collection/UICollectionView.h"
#include "platform/uikit/collection/UICollectionViewFlowLayout.h"
#include "platform/uikit/controllers/UITabBarController.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/controls/UIButton.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/drawing/UIImage.h"
#include "platform/uikit/events/UIApplication.h"
#include "platform/uikit/layout/NSLayoutConstraint.h"
#include "platform/uikit/layout/UILayoutGuide.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/nib/UINib.h"
#include "platform/uikit/nib/UIStoryboard.h"
#include "platform/uikit/scroll/UIScrollView.h"
#include "platform/uikit/view/UIScreen.h"
#include "platform/uikit/view/UIView.h"
#include "platform/uikit/view/UIWindow.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// ---- Start-up -------------------------------------------------------------------------------

void startUp() {
    // Once, before the first component is shown: registers the four faces from the library's
    // resource bundle. Until then every font is the system font of the same size and weight.
    PelmoraFonts::registerPelmoraFont();
}

// ---- Tokens ---------------------------------------------------------------------------------

void tokens(UILabel& label) {
    label.setTextColor(PelmoraColors::text100());    // #25282B, a new UIColor on every read
    label.setFont(font(PelmoraTypography::bold16));  // SFProText-Bold at 16 points
    label.setFont(PelmoraFonts::regularItalic(12));  // the italic has no token of its own
    CGFloat gutter = rawValue(PelmoraSpacing::base); // 16 points
    label.setFrame(CGRectMake(gutter, gutter, 200, 24));

    // From strings and numbers, as layout files carry them: nothing when no token matches.
    std::optional<PelmoraTypography> style = PelmoraTypographyFromRawValue("heading20");
    std::optional<PelmoraSpacing> step = PelmoraSpacingFromRawValue(24); // PelmoraSpacing::medium
    if (style && step) label.setFont(font(*style));
}

// ---- Layout files -------------------------------------------------------------------------

// What a layout-file reader does with each view it meets: make the class the file names,
// decode the view's own archived values, set the file's attributes through the key paths the
// class registers, and wake it.
UIViewRef loadView(std::string_view className, std::map<std::string, KeyValue> archived,
                   const std::vector<std::pair<std::string, KeyValue>>& attributes) {
    const NSClass* cls = NSClassFromString(className);
    auto view = cls ? std::dynamic_pointer_cast<UIView>(cls->alloc()) : nullptr;
    if (!view) return nullptr; // unknown class, or not a view
    view->initWithCoder(*NSCoder::coderWithValues(std::move(archived)));
    for (const auto& [key, value] : attributes)
        view->setValueForKey(key, value); // false (and no change) for an unknown key or type
    view->awakeFromNib(); // a real reader wakes every object once the whole file is connected
    return view;
}

std::vector<UIViewRef> layoutFile() {
    return {
        loadView("PelmoraLabel", {{"text", std::string("Tagihan")}}, {{"typography", "bold16"}}),
        loadView("PelmoraButton", {{"buttonType", 1L}, {"title", std::string("Bayar")}},
                 {{"size", 0L}, {"style", 2L}}),
        loadView("PelmoraSwitch", {{"frame", CGRectMake(0, 0, 36, 20)}}, {{"isOn", true}}),
        loadView("CardView", {}, {{"cornerRadius", 8}, {"shadowOpacity", 0.2}}),
    };
}

// ---- Label ----------------------------------------------------------------------------------

std::shared_ptr<PelmoraLabel> labelInCode() {
    auto label = PelmoraLabel::make(PelmoraTypography::heading20);
    label->setText("Jumlah Pinjaman");
    label->setTextColor(PelmoraColors::text100());
    return label; // wraps: number of lines 0
}

std::shared_ptr<PelmoraLabel> labelFromLayoutFile() {
    auto archive = NSCoder::coderWithValues({{"text", std::string("Rp 5.000.000")}});
    auto label = UIView::makeWithCoder<PelmoraLabel>(*archive);
    label->setValueForKey("typography", std::string("bold16"));
    label->awakeFromNib();
    return label;
}

// ---- Button ---------------------------------------------------------------------------------

std::shared_ptr<PelmoraButton> buttonInCode() {
    auto button = PelmoraButton::create(); // system type, set up; no style applied yet
    button->setSize(rawValue(PelmoraButton::ButtonSize::large));    // 56 high, medium 16
    button->setStyle(rawValue(PelmoraButton::ButtonStyle::filled)); // green, white title
    button->setTitle("Ajukan Pinjaman", UIControlStateNormal);
    return button;
}

void buttonStates(PelmoraButton& button) {
    button.setEnabled(false); // the grey disabled look, whatever the style
    button.setEnabled(true);  // the stored style again
    button.setStyle(7);       // out of range: painted as filled, style() still reads 7
    // One-off colours, painted now and not remembered: the next style or enabled change
    // paints over them. Absent ones (null) stay as they are.
    button.setCustomColor(PelmoraColors::red50()->CGColor(), nullptr, PelmoraColors::red50(),
                          nullptr);
}

std::shared_ptr<PelmoraButton> iconButtonFromLayoutFile() {
    // The icon's side and pinning are read once, by the set-up step, which for a decoded
    // button runs in awakeFromNib: so set them between decoding and waking.
    auto archive = NSCoder::coderWithValues({{"buttonType", 1L}, {"title", std::string("Lanjut")}});
    auto button = UIView::makeWithCoder<PelmoraButton>(*archive);
    button->setValueForKey("iconSide", std::string("right"));
    button->setValueForKey("isIconSeparated", true);
    button->setImage(UIImage::imageNamed("ic_next", UIPelmoraBaseView::bundle()),
                     UIControlStateNormal);
    button->setValueForKey("size", 1L);
    button->setValueForKey("style", 1L); // unfilled
    button->awakeFromNib();
    return button;
}

// ---- Checkbox and radio button --------------------------------------------------------------

std::shared_ptr<PelmoraCheckbox> checkboxInCode() {
    auto checkbox = PelmoraCheckbox::create(); // the no-argument initialiser sets it up
    checkbox->setTitle("Saya menyetujui syarat dan ketentuan", UIControlStateNormal);
    checkbox->setSelected(true); // shows ic_checkbox_selected; sends no event
    return checkbox;
}

std::vector<std::shared_ptr<PelmoraRadioButton>> radioGroup() {
    std::vector<std::shared_ptr<PelmoraRadioButton>> group;
    for (const char* title : {"3 bulan", "6 bulan", "12 bulan"}) {
        auto radio = PelmoraRadioButton::create();
        radio->setTitle(title, UIControlStateNormal);
        group.push_back(radio);
    }
    // Radio buttons toggle like checkboxes; keeping one of a group selected is the host's
    // business (see the target in the actions section).
    group[0]->setSelected(true);
    return group;
}

std::shared_ptr<PelmoraCheckbox> checkboxFromLayoutFile() {
    // The frame and coder initialisers build nothing: awakeFromNib sets the control up.
    auto archive = NSCoder::coderWithValues({{"title", std::string("Ingat saya")}});
    auto checkbox = UIView::makeWithCoder<PelmoraCheckbox>(*archive);
    checkbox->awakeFromNib();
    return checkbox;
}

// ---- Switch ---------------------------------------------------------------------------------

std::shared_ptr<PelmoraSwitch> switchInCode() {
    // The frame is the switch's own size (a stack view or constraints may place it instead).
    auto toggle = UIView::makeWithFrame<PelmoraSwitch>(CGRectMake(0, 0, 36, 20));
    toggle->setIsOn(true);  // before waking: stored (and value-changed sent), nothing moves
    toggle->awakeFromNib(); // builds track, fill and knob, the tap, the knob at the right end
    return toggle;
}

std::shared_ptr<PelmoraSwitch> switchFromLayoutFile() {
    auto archive = NSCoder::coderWithValues({});
    auto toggle = UIView::makeWithCoder<PelmoraSwitch>(*archive);
    toggle->setValueForKey("isOn", false);
    toggle->awakeFromNib();
    return toggle;
}

// ---- CardView -------------------------------------------------------------------------------

std::shared_ptr<CardView> cardInCode() {
    auto card = UIView::makeWithFrame<CardView>(CGRectMake(0, 0, 342, 120));
    card->setBackgroundColor(PelmoraColors::neutrals00()); // the card paints no background
    card->setCornerRadius(8);                              // each setter reaches the layer at once
    card->setShadowColor(UIColor::blackColor()); // the default is #007DBC, not a palette token
    card->setShadowOpacity(0.2f);
    card->setShadowOffset({0, 2});
    return card;
}

std::shared_ptr<CardView> cardFromLayoutFile() {
    // The coder initialiser sets the defaults and copies them to the layer; the file's
    // attributes then arrive through the setters. CardView needs no awakeFromNib.
    auto archive = NSCoder::coderWithValues({{"frame", CGRectMake(0, 0, 342, 120)}});
    auto card = UIView::makeWithCoder<CardView>(*archive);
    card->setValueForKey("cornerRadius", 12);
    card->setValueForKey("shadowRadius", 8.0);
    return card;
}

// ---- Base view ------------------------------------------------------------------------------

class BalanceView : public UIPelmoraBaseView {
    NS_OBJECT(BalanceView, UIPelmoraBaseView)
public:
    void initWithFrame(CGRect frame) override {
        super::initWithFrame(frame); // captures the screen size; builds nothing
        setFrameWindow(PelmoraColors::green10());
        // windowView gets no frame or constraints from setFrameWindow: placing it is ours.
        windowView->setFrame(CGRectMake(0, 0, screenSize().size.width, 64));
    }
};
NS_DEFINE_CLASS(BalanceView, nullptr)

UIImageRef logo() {
    // Every image and font of the library comes from this bundle, looked up by name.
    NSBundleRef bundle = UIPelmoraBaseView::bundle();
    return UIImage::imageNamed("ic_pelmora", bundle); // @3x, @2x or plain by the screen's scale
}

// ---- Input kinds ----------------------------------------------------------------------------

void inputKinds() {
    PelmoraInputType kind = PelmoraInputTypeFromAttribute("currency"); // unknown: ::text
    UIKeyboardType keyboard = keyboardType(kind);                      // the number pad
    NSLocaleRef indonesia = NSLocale::localeWithLocaleIdentifier("id_ID");
    std::string amount = InputRules::regroupCurrency("1234567", indonesia); // "1.234.567"
    std::printf("%s keyboard %d, %s\n", std::string(rawValue(kind)).c_str(),
                static_cast<int>(keyboard), amount.c_str());
}

// ---- Field frame ----------------------------------------------------------------------------

// A field of the host's own on the library's frame: the title and the helper line around a
// value that the user cannot edit.
class ReadOnlyField : public BaseFieldView {
    NS_OBJECT(ReadOnlyField, BaseFieldView)
public:
    void setupView() override {
        const bool first = !isViewBuilt();
        super::setupView(); // adds the column and pins it to the edges, the first time only
        if (!first) return; // a second wake adds nothing
        valueLabel = PelmoraLabel::make(PelmoraTypography::regular16);
        valueLabel->setText(text()); // the frame only stores the text: showing it is ours
        valueLabel->heightAnchor().constraintEqualToConstant(48)->setActive(true);
        container()->addArrangedSubview(titleLabel());
        container()->addArrangedSubview(valueLabel);
        container()->addArrangedSubview(helperLabel());
    }
    std::shared_ptr<PelmoraLabel> valueLabel;
};
NS_DEFINE_CLASS(ReadOnlyField, nullptr)

// ---- Text field -----------------------------------------------------------------------------

std::shared_ptr<PelmoraTextField> textFieldInCode() {
    auto field = UIView::makeWithFrame<PelmoraTextField>();
    field->setTitle("Nama Lengkap"); // the title and the helper text are read when it is built
    field->setHelperText("Sesuai KTP");
    field->awakeFromNib(); // the column: title, the 48-high input, the helper line
    // The input's own settings are forwarded to it, before or after building alike.
    field->setPlaceholder("Masukkan nama lengkap");
    field->setMaxLength(50); // user-perceived characters: a flag emoji counts as one
    return field;
}

std::shared_ptr<PelmoraTextField> amountFieldFromLayoutFile() {
    auto archive = NSCoder::coderWithValues({{"frame", CGRectMake(16, 120, 358, 84)}});
    auto field = UIView::makeWithCoder<PelmoraTextField>(*archive);
    field->setValueForKey("title", std::string("Jumlah Pinjaman"));
    field->setValueForKey("prefix", std::string("Rp"));          // the left slot, before the text
    field->setValueForKey("inputType", std::string("currency")); // number pad, regrouped
    field->setValueForKey("maxLength", 13L); // "1.000.000.000": the separators count
    field->awakeFromNib();
    return field;
}

class AmountForm : public PelmoraTextFieldDelegate {
public:
    // After every edit by the user, once the amount is regrouped; never for setText.
    void textFieldDidChange(PelmoraTextField& field) override {
        amount = field.text().value_or("");
    }
    std::string amount;
};

std::string typeAmount(UIWindow& keyWindow, const std::shared_ptr<AmountForm>& form) {
    NSLocale::setCurrentLocaleIdentifier("id_ID"); // as on a phone set to Indonesian
    auto field = amountFieldFromLayoutFile();
    field->setDelegate(form);      // held weakly
    keyWindow.addSubview(field);   // only a field in a window takes focus
    field->becomeFirstResponder(); // as a tap does: the border turns blue50
    // Typed text reaches the first responder through the application, as from the desktop.
    UIApplication::sharedApplication()->handleTextInput("5000000");
    field->resignFirstResponder();
    return form->amount; // "5.000.000"
}

// A delegate may also be an NSObject that registers the optional methods it has by selector.
class BirthDateForm : public NSObject {
    NS_OBJECT(BirthDateForm, NSObject)
public:
    void birthDateTapped(std::shared_ptr<PelmoraTextField> field) {
        field->setText("17/08/1990"); // what the host's own date picker chose
    }
};
NS_DEFINE_CLASS(BirthDateForm, [](NSClass& c) {
    c.method("textFieldTappedWithTextField:", &BirthDateForm::birthDateTapped);
})

std::shared_ptr<PelmoraTextField> clickableField(const std::shared_ptr<BirthDateForm>& form) {
    auto field = UIView::makeWithFrame<PelmoraTextField>();
    field->setTitle("Tanggal Lahir");
    field->awakeFromNib();
    field->setPlaceholder("DD/MM/YYYY");
    field->setIcon(UIImage::imageNamed("ic_dropdown", UIPelmoraBaseView::bundle()));
    field->setIsClickable(true); // a tap is reported; the input never keeps focus
    field->setDelegate(form);
    return field;
}

bool validateName(PelmoraTextField& field) {
    const bool empty = field.text().value_or("").empty();
    if (empty)
        field.showError("Nama wajib diisi"); // the helper line and the border in red50
    else
        field.hideError(); // the helper text again, in neutrals60, and the idle border
    return !empty;
}

// ---- Password field -------------------------------------------------------------------------

std::shared_ptr<PelmoraPasswordTextField> passwordField() {
    auto field = UIView::makeWithFrame<PelmoraPasswordTextField>();
    field->setTitle("Kata Sandi");
    field->setHelperText("Minimal 8 karakter");
    field->awakeFromNib(); // the eye in the right slot, masked: "ic_form_show"
    field->setPlaceholder("Masukkan kata sandi");
    // setIsSecureTextEntry(false) shows the text and "ic_form_hide", as a tap on the eye does.
    return field;
}

// ---- Multi-line field -----------------------------------------------------------------------

std::shared_ptr<PelmoraMultilineTextField> purposeField() {
    auto purpose = UIView::makeWithFrame<PelmoraMultilineTextField>(CGRectMake(16, 220, 358, 136));
    purpose->setTitle("Tujuan Pinjaman");
    // Both are read when the text area is made (building makes it): set them first.
    purpose->setPlaceholder("Ceritakan kebutuhan Anda");
    purpose->setMaxLength(200); // the area's limit, and the counter's "0/200"
    purpose->awakeFromNib();
    return purpose;
}

class PurposeForm : public PelmoraMultilineTextFieldDelegate {
public:
    // On every edit by the user; "" once an edit emptied the area and the placeholder is back.
    void multilineTextFieldDidChange(PelmoraMultilineTextField& purpose) override {
        text = purpose.text().value_or("");
    }
    std::string text;
};

std::string typePurpose(UIWindow& keyWindow, const std::shared_ptr<PurposeForm>& form) {
    auto purpose = purposeField();
    purpose->setDelegate(form); // held weakly
    keyWindow.addSubview(purpose);
    purpose->becomeFirstResponder(); // the caret stands before the placeholder
    // The first text typed replaces the placeholder; the counter reads "14/200".
    UIApplication::sharedApplication()->handleTextInput("Renovasi rumah");
    purpose->resignFirstResponder();
    return form->text;
}

// ---- Dropdown -------------------------------------------------------------------------------

std::shared_ptr<PelmoraDropdown> dropdownInCode() {
    auto job = UIView::makeWithFrame<PelmoraDropdown>(CGRectMake(16, 380, 358, 84));
    job->setTitle("Pekerjaan");
    job->setPlaceholder("Pilih pekerjaan"); // copied once, when the trigger is made
    job->awakeFromNib();
    job->setItems({"Karyawan swasta", "Wiraswasta", "Pelajar"}); // in code only
    return job;
}

class JobForm : public PelmoraDropdownDelegate {
public:
    // After "Choose": text and selectedIndex already read the new choice.
    void dropdownItemChanged(PelmoraDropdown& dropdown) override {
        job = dropdown.text().value_or("");
        row = dropdown.selectedIndex();
    }
    std::string job;
    NSInteger row = -1;
};

bool restoreChoice(PelmoraDropdown& job, const std::optional<std::string>& saved) {
    // Nothing chosen reads none with a placeholder and "" without one: test for both.
    std::optional<std::string> current = job.text();
    if (current && !current->empty()) return false; // the user's choice stands
    job.setText(saved); // shown in text100, selectedIndex its row; no delegate call
    return true;
}

// ---- Overlays and notices -------------------------------------------------------------------

std::shared_ptr<PelmoraDialog> confirmDialog(const std::shared_ptr<std::string>& outcome) {
    auto dialog = PelmoraDialog::create("Ajukan pinjaman?"); // DialogType::normal: a text body
    dialog->setContent("Dana akan dikirim ke rekening Anda dalam 1 x 24 jam.");
    dialog->addLeftButton("Batal", nullptr); // only dismisses
    // A button's closure runs once the dialog has slid out and left.
    dialog->addRightButton("Ajukan", [outcome] { *outcome = "submitted"; });
    // A tap outside the box: runs first, while the dialog is still presented.
    dialog->onDismiss([outcome] { *outcome = "dismissed"; });
    return dialog;
}

std::shared_ptr<PelmoraDialog> agreementDialog(const std::weak_ptr<UIViewController>& host,
                                               const std::shared_ptr<std::string>& outcome) {
    auto dialog = PelmoraDialog::create(std::nullopt, PelmoraDialog::DialogType::custom);
    dialog->setContent(checkboxInCode());  // pinned to the edges of customContentView
    dialog->setDismissOnTapOutside(false); // only the buttons (or the host) close it
    dialog->addRightButton("Lanjut", [host, outcome] {
        // The dialog has left, so its presenter is free to present the next one.
        if (auto root = host.lock()) root->presentViewController(confirmDialog(outcome), true);
    });
    return dialog;
}

std::shared_ptr<PelmoraFullDialog> termsPage(const std::shared_ptr<std::string>& outcome) {
    auto page = PelmoraFullDialog::create("Syarat dan Ketentuan"); // full screen, slides up
    page->setContent("Dengan melanjutkan, Anda menyetujui syarat dan ketentuan pinjaman.");
    // Every button dismisses the page first (0.3 s down), then runs its closure.
    page->addLeftButton("Tolak", [outcome] { *outcome = "declined"; });
    page->addRightButton("Setuju", [outcome] { *outcome = "agreed"; });
    page->setCloseAction([outcome] { *outcome = "closed"; }); // the close button's
    return page;
}

std::shared_ptr<PelmoraBottomDialog> sentDialog(const std::shared_ptr<std::string>& outcome) {
    auto dialog = PelmoraBottomDialog::create();
    // Before anything loads the view: the style becomes withImage, with a 220 × 148 space.
    dialog->setImage(UIImage::imageNamed("ic_pelmora", UIPelmoraBaseView::bundle()));
    dialog->setTitle("Pengajuan terkirim");
    dialog->setContent("Kami akan mengabari Anda dalam 1 x 24 jam.");
    dialog->setAction("Mengerti", [outcome] { *outcome = "understood"; }); // the button's
    dialog->setCloseAction([outcome] { *outcome = "closed"; }); // a backdrop tap or a drag
    return dialog;
}

class TenorChoice : public UIViewController, public BottomSheetContent {
    NS_OBJECT(TenorChoice, UIViewController)
public:
    // The sheet rests this high under its handle and title (at most the screen's height − 30).
    std::optional<CGSize> getDynamicContentSize() override { return CGSize{0, 240}; }
    void choose(const std::shared_ptr<std::string>& tenor, std::string months) {
        // Closes the sheet that shows this controller, then reports.
        dismissBottomSheet([tenor, months] { *tenor = months; });
    }
};
NS_DEFINE_CLASS(TenorChoice, nullptr)

std::shared_ptr<PelmoraBottomSheet> tenorSheet(const std::shared_ptr<TenorChoice>& choice) {
    auto sheet = PelmoraBottomSheet::create("Pilih tenor", choice, 320); // 320: no wanted height
    sheet->setIsExpandable(false); // a drag up does nothing; let go low, it closes
    return sheet;
}

void showToast(UIView& screen) {
    // No reference to keep: the toast's animations hold it until it has removed itself.
    PelmoraToast::create(PelmoraToast::ToastType::success, "Pembayaran berhasil",
                         PelmoraToast::ToastDuration::short_, 16) // 2 s up; long_ is 4 s
        ->show(&screen); // rises in 0.1 s to 16 points above the safe area
}

void showSnackbar(UIView& screen, const std::shared_ptr<int>& opened) {
    // longAction puts the action under the message; shortAction beside it.
    auto bar = PelmoraSnackbar::create(PelmoraSnackbar::SnackbarType::longAction,
                                       "Pengajuan tersimpan sebagai draf", "Lihat draf",
                                       [opened] { ++*opened; }); // runs as the bar falls
    bar->show(screen); // stays on the safe-area edge until the action is tapped
}

class BillNotices : public PelmoraAlertBoxDelegate {
public:
    // Both methods are optional. The close button has hidden the box before this is heard.
    void alertBoxDismissTapped(PelmoraAlertBox& alert) override { hidden = alert.isHidden(); }
    void alertBoxActionTapped(PelmoraAlertBox&) override { payTapped = true; } // the box stays
    bool hidden = false;
    bool payTapped = false;
};

std::shared_ptr<PelmoraAlertBox> overdueAlert(const std::shared_ptr<BillNotices>& notices) {
    auto alert = UIView::makeWithFrame<PelmoraAlertBox>();
    alert->setTranslatesAutoresizingMaskIntoConstraints(false); // before waking
    alert->setType("danger"); // red10 box, red50 content; an unknown string looks like success
    alert->setMessage("Pembayaran Anda terlambat 3 hari");
    alert->setActionText("Bayar"); // "" shows the close button instead
    alert->setDelegate(notices);   // held weakly
    alert->awakeFromNib();         // reads the settings once: set them first
    return alert;
}

std::shared_ptr<PelmoraAlertBox> infoAlertFromLayoutFile(const UIImageRef& outlineIcon) {
    auto alert = UIView::makeWithCoder<PelmoraAlertBox>(*NSCoder::coderWithValues({}));
    alert->setValueForKey("type", std::string("info"));
    alert->setValueForKey("message", std::string("Tagihan berikutnya jatuh tempo 5 Mei"));
    alert->setIcon(outlineIcon); // drawn as a template, in the type's colour
    alert->awakeFromNib();       // no actionText: the close button
    return alert;
}

// ---- Actions --------------------------------------------------------------------------------

// Targets are NSObjects whose action methods are registered by selector. Controls hold their
// targets weakly: whoever adds the target keeps it alive.
class LoanForm : public NSObject {
    NS_OBJECT(LoanForm, NSObject)
public:
    void submit(std::shared_ptr<PelmoraButton> sender) {
        std::printf("submit (button style %ld)\n", sender->style());
    }
    void agreementChanged(std::shared_ptr<PelmoraCheckbox> sender) {
        // Sent after the tap flipped the state, so this is the new value.
        std::printf("agreed: %s\n", sender->isSelected() ? "yes" : "no");
    }
    void tenorChosen(std::shared_ptr<PelmoraRadioButton> sender) {
        for (auto& radio : tenors)
            radio->setSelected(radio == sender);
    }
    void autoDebitChanged(std::shared_ptr<PelmoraSwitch> sender) {
        std::printf("auto-debit %s\n", sender->isOn() ? "on" : "off");
    }
    std::vector<std::shared_ptr<PelmoraRadioButton>> tenors;
};
NS_DEFINE_CLASS(LoanForm, [](NSClass& c) {
    c.method("submit:", &LoanForm::submit)
        .method("agreementChanged:", &LoanForm::agreementChanged)
        .method("tenorChosen:", &LoanForm::tenorChosen)
        .method("autoDebitChanged:", &LoanForm::autoDebitChanged);
})

void targetAction(const std::shared_ptr<LoanForm>& form, PelmoraButton& submit,
                  PelmoraCheckbox& agreement, PelmoraSwitch& autoDebit) {
    submit.addTarget(form, "submit:", UIControlEventTouchUpInside);
    agreement.addTarget(form, "agreementChanged:", UIControlEventTouchUpInside);
    for (auto& radio : form->tenors)
        radio->addTarget(form, "tenorChosen:", UIControlEventTouchUpInside);
    // The switch reports value-changed: on every tap, and on every isOn assignment in code.
    autoDebit.addTarget(form, "autoDebitChanged:", UIControlEventValueChanged);
    // Later: removeTarget(form.get(), "submit:", UIControlEventTouchUpInside), or
    // removeTarget(nullptr, "", UIControlEventAllEvents) to drop every pair.
}

UIControl::ActionToken closures(PelmoraButton& submit, PelmoraSwitch& autoDebit) {
    // The control owns its closures and hands itself in, so a closure need not capture it
    // (one that held its own control strongly would keep it alive for good).
    autoDebit.addAction(
        [](UIControl& control) {
            auto& toggle = static_cast<PelmoraSwitch&>(control);
            std::printf("auto-debit %s\n", toggle.isOn() ? "on" : "off");
        },
        UIControlEventValueChanged);
    // The token takes the closure off again: submit.removeAction(token).
    UIControl::ActionToken token =
        submit.addAction([](UIControl&) { std::puts("submitted"); }, UIControlEventTouchUpInside);
    return token;
}

// ---- Layout ---------------------------------------------------------------------------------

void anchors(UIWindow& window, const UIViewRef& card) {
    card->setTranslatesAutoresizingMaskIntoConstraints(false); // views made in code
    window.addSubview(card);
    UILayoutGuide& safe = window.safeAreaLayoutGuide();
    CGFloat margin = rawValue(PelmoraSpacing::base);
    NSLayoutConstraint::activateConstraints({
        card->topAnchor().constraintEqualToAnchor(safe.topAnchor(), margin),
        card->leadingAnchor().constraintEqualToAnchor(safe.leadingAnchor(), margin),
        card->trailingAnchor().constraintEqualToAnchor(safe.trailingAnchor(), -margin),
        card->heightAnchor().constraintEqualToConstant(120),
    });
    window.layoutIfNeeded(); // frames now follow the constraints
}

std::shared_ptr<UIStackView> stackViews() {
    auto title = PelmoraLabel::make(PelmoraTypography::heading20);
    title->setText("Pinjaman Anda");
    title->setTextColor(PelmoraColors::text100());

    auto autoDebit = PelmoraLabel::make(PelmoraTypography::regular16);
    autoDebit->setText("Autodebet");
    auto toggle = switchInCode();
    // Labels and switches hug equally by default and the later view gives way, which would
    // stretch the switch's track across the row: let it hug harder.
    toggle->setContentHuggingPriority(UILayoutPriorityRequired, UILayoutConstraintAxis::horizontal);
    auto row = UIStackView::makeWithArrangedSubviews({autoDebit, toggle});
    row->setAxis(UILayoutConstraintAxis::horizontal);
    row->setAlignment(UIStackViewAlignment::center);
    row->setSpacing(rawValue(PelmoraSpacing::small));

    auto column = UIStackView::makeWithArrangedSubviews({title, checkboxInCode(), row});
    column->setAxis(UILayoutConstraintAxis::vertical);
    column->setSpacing(rawValue(PelmoraSpacing::base));
    column->setAlignment(UIStackViewAlignment::fill); // every row as wide as the column
    column->addArrangedSubview(buttonInCode());       // a full-width button
    return column;
}

// ---- Rendering and windows ------------------------------------------------------------------

std::shared_ptr<UIWindow> screen() {
    auto window = UIWindow::makeOnMainScreen(); // 390 × 844 points unless the host says else
    window->setBackgroundColor(PelmoraColors::neutrals00());
    auto column = stackViews();
    column->setTranslatesAutoresizingMaskIntoConstraints(false);
    window->addSubview(column);
    UILayoutGuide& safe = window->safeAreaLayoutGuide();
    NSLayoutConstraint::activateConstraints({
        column->topAnchor().constraintEqualToAnchor(safe.topAnchor(), 16),
        column->leadingAnchor().constraintEqualToAnchor(safe.leadingAnchor(), 16),
        column->trailingAnchor().constraintEqualToAnchor(safe.trailingAnchor(), -16),
    });
    window->makeKeyAndVisible();
    return window;
}

void settleAnimations(PelmoraSwitch& toggle) {
    toggle.setIsOn(!toggle.isOn()); // starts the knob's 0.2-second slide
    // Off screen the clock is virtual: it moves only when told, so a render now would draw the
    // slide's first frame. Move it past the animation (advanceBy(0.1) would show mid-slide).
    NSRunLoop::mainRunLoop()->advanceBy(0.2);
}

bool renderToPNG(const std::string& path) {
    UIScreen::mainScreen()->setScale(3); // before building: pixel snapping and @3x images
    auto window = screen();
    window->layoutIfNeeded();               // layout is the caller's
    auto renderer = CARenderer::renderer(); // keep one per output: it caches shadows
    renderer->setScale(3);                  // pixels per point: 1170 × 2532 pixels
    CARenderResult result = renderer->renderToPNG(*window, path);
    if (!result) std::fprintf(stderr, "render: %s\n", result.message.c_str());
    return result.ok();
}

int showInWindow() {
    UIScreen::mainScreen()->setScale(2);
    auto window = screen();
    UIDesktopWindow desktop; // SDL2; the mouse is a finger, Esc quits
    UIDesktopWindow::Options options;
    options.title = "Pelmora";
    options.scale = 2; // 780 × 1688 pixels on the desktop
    std::string error;
    if (!desktop.open(window, options, &error)) { // no display, or SDL cannot start
        std::fprintf(stderr, "window: %s\n", error.c_str());
        return 1;
    }
    desktop.run(); // until the window is closed; animations run in real time
    return 0;
}

// ---- Ownership ------------------------------------------------------------------------------

bool ownership() {
    auto window = UIWindow::makeOnMainScreen(); // the host keeps its windows
    std::weak_ptr<UIView> watch;
    {
        auto label = labelInCode();
        window->addSubview(label); // the window now owns the label (and its layer)
        watch = label;
    } // our reference is gone; the label lives on in the tree
    bool aliveInTree = !watch.expired();
    watch.lock()->removeFromSuperview(); // the tree lets go: gone once this line is through
    bool goneWhenRemoved = watch.expired();

    auto button = buttonInCode();
    {
        auto form = NSObject::make<LoanForm>();
        button->addTarget(form, "submit:", UIControlEventTouchUpInside);
    } // the form is gone: controls hold targets weakly, so the tap now reaches nobody
    button->sendActionsForControlEvents(UIControlEventTouchUpInside); // nothing printed
    return aliveInTree && goneWhenRemoved;
}

// ---- The program ----------------------------------------------------------------------------

// The first subview of that class: where a toast or a snackbar shows itself.
template <class T> std::shared_ptr<T> firstSubview(const UIView& view) {
    for (const auto& subview : view.subviews())
        if (auto found = std::dynamic_pointer_cast<T>(subview)) return found;
    return nullptr;
}

// ---- PelmoraChips ---------------------------------------------------------------------------

class PurposeChips : public PelmoraChipsDelegate {
public:
    void chipDidSelect(const ChipsItem& item) override { chosen.insert(item.name); }
    void chipDidDeselect(const ChipsItem& item) override { chosen.erase(item.name); }
    std::set<std::string> chosen;
};

std::shared_ptr<PelmoraChips> purposeChips(const std::shared_ptr<PurposeChips>& host) {
    auto chips = UIView::makeWithFrame<PelmoraChips>();
    chips->setItems({{"Pendidikan", false}, {"Renovasi", false}, {"Modal usaha", false}});
    chips->setDelegate(host); // held weakly
    return chips;
}

std::shared_ptr<UICollectionView> leftAlignedCollection() {
    auto layout = AlignFlowLayout::make({96, 34}, 8, 8, {0, 16, 0, 16});
    return UICollectionView::makeWithFrame(CGRectMake(0, 0, 390, 300), layout);
}

// Snaps a released list to whole rows of 64 points.
struct RowSnapper : UIScrollViewDelegate {
    void scrollViewWillEndDragging(UIScrollView&, CGPoint /*velocity*/, CGPoint* target) override {
        target->y = std::round(target->y / 64) * 64;
    }
};

std::shared_ptr<UIScrollView> historyList(UIWindow& window,
                                          const std::shared_ptr<RowSnapper>& snapper) {
    auto list = UIView::makeWithFrame<UIScrollView>({{0, 100}, {390, 600}});
    list->setContentSize({390, 64 * 40});
    list->setAlwaysBounceVertical(true); // bounces even when the rows fit
    list->setShowsHorizontalScrollIndicator(false);
    list->setVerticalScrollIndicatorInsets({8, 0, 8, 0}); // clear of the rounded corners
    list->setDelegate(snapper);                           // held weakly: the caller keeps it
    window.addSubview(list);
    list->flashScrollIndicators(); // hint that there is more below
    return list;
}

bool wheelOverList(UIWindow& window) {
    // Three notches toward the user: the content moves up by 120 points.
    return UIApplication::sharedApplication()->handleScroll(window, {195, 300}, {0, 120});
}

class PaymentList : public UICollectionViewDataSource, public UICollectionViewDelegate {
public:
    std::vector<std::string> payments;
    std::function<void(NSInteger)> opened;

    NSInteger collectionViewNumberOfItemsInSection(UICollectionView&, NSInteger) override {
        return static_cast<NSInteger>(payments.size());
    }
    std::shared_ptr<UICollectionViewCell>
    collectionViewCellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& ip) override {
        // A reused cell keeps what it showed before: set everything the row shows.
        auto cell = view.dequeueReusableCellWithReuseIdentifier("payment", ip);
        cell->contentView().setBackgroundColor(ip.item() % 2 ? PelmoraColors::neutrals10()
                                                             : PelmoraColors::neutrals00());
        return cell;
    }
    void collectionViewDidSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& ip) override {
        if (opened) opened(ip.item());
    }
};

std::shared_ptr<UICollectionView> paymentList(UIView& screen,
                                              const std::shared_ptr<PaymentList>& list) {
    auto layout = UICollectionViewFlowLayout::layout();
    layout->setItemSize({358, 56}); // one row a line
    layout->setMinimumLineSpacing(0);
    auto view = UICollectionView::makeWithFrame({{16, 120}, {358, 600}}, layout);
    view->registerClassForCellWithReuseIdentifier(UICollectionViewCell::staticClass(), "payment");
    view->setDataSource(list); // both held weakly: the host keeps `list`
    view->setDelegate(list);
    screen.addSubview(view);
    return view;
}

class LeftAlignedLayout : public UICollectionViewFlowLayout {
    NS_OBJECT(LeftAlignedLayout, UICollectionViewFlowLayout)
public:
    std::vector<UICollectionViewLayoutAttributesRef>
    layoutAttributesForElementsInRect(CGRect rect) const override {
        std::vector<UICollectionViewLayoutAttributesRef> placed;
        CGFloat x = sectionInset().left, lineY = -1;
        for (const auto& record : super::layoutAttributesForElementsInRect(rect)) {
            auto copy = record->copy();
            CGRect frame = copy->frame();
            if (frame.origin.y != lineY) { // a new line starts at the inset again
                x = sectionInset().left;
                lineY = frame.origin.y;
            }
            frame.origin.x = x;
            copy->setFrame(frame);
            x = CGRectGetMaxX(frame) + minimumInteritemSpacing();
            placed.push_back(copy);
        }
        return placed;
    }
};
NS_DEFINE_CLASS(LeftAlignedLayout, nullptr)

void preselect(UICollectionView& days, NSInteger index) {
    // No delegate call, as on the platform; the tile is brought to the middle.
    days.selectItemAtIndexPath(NSIndexPath{index, 0}, true,
                               UICollectionViewScrollPositionCenteredHorizontally);
}

// A run of the samples: a list on a screen, one tap's worth of selection from code.
void collectionSamples(UIView& screen) {
    auto list = std::make_shared<PaymentList>();
    list->payments = {"Cicilan ke-1", "Cicilan ke-2", "Cicilan ke-3"};
    auto view = paymentList(screen, list);
    view->setCollectionViewLayout(NSObject::make<LeftAlignedLayout>());
    view->layoutIfNeeded();
    preselect(*view, 1);
}

void pinDates() {
    // What a test or a picture needs to be the same every day and everywhere.
    NSDate::setNowForTesting(NSDate::dateWithTimeIntervalSince1970(1785895200)); // 5 Aug 2026
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Asia/Jakarta"));
    NSLocale::setCurrentLocaleIdentifier("id_ID");

    auto calendar = NSCalendar::currentCalendar();
    auto tomorrow = calendar->dateByAddingUnit(NSCalendarUnit::day, 1, NSDate::date());
    NSInteger weekday = calendar->component(NSCalendarUnit::weekday, *tomorrow); // 5: Kamis

    auto formatter = NSDateFormatter::create();
    formatter->setLocale(NSLocale::localeWithLocaleIdentifier("id"));
    formatter->setDateFormat("EEEE-dd-MMM");
    std::string text = formatter->stringFromDate(*tomorrow); // "Kamis-06-Agu"
    (void)weekday;
    (void)text;

    NSDate::setNowForTesting(std::nullopt);  // back to the wall clock
    NSTimeZone::setDefaultTimeZone(nullptr); // back to the system zone
    NSLocale::setCurrentLocaleIdentifier("");
}

class PaymentDateScreen : public PelmoraLinearDatePickerDelegate {
public:
    void datePickerDidSelect(const NSDate& date) override { chosen = date; }
    std::optional<NSDate> chosen;
};

void showDatePicker(UIStackView& column, const std::shared_ptr<PaymentDateScreen>& screen) {
    auto picker = UIView::makeWithFrame<PelmoraLinearDatePicker>();
    picker->setTranslatesAutoresizingMaskIntoConstraints(false);
    picker->heightAnchor().constraintEqualToConstant(100)->setActive(true); // tiles 54 x 100
    picker->setDelegate(screen);                                            // held weakly
    // Today and the next seven days by default; here two weeks.
    picker->setEndDate(NSDate::dateWithTimeIntervalSinceNow(14 * 86400));
    column.addArrangedSubview(picker);
    picker->setSelectedDate(NSDate::date()); // selects and centres today; no delegate call
}

// ---- Cards and content blocks ---------------------------------------------------------------

class OfferCards : public PelmoraCardDelegate {
public:
    // All three are optional; each gets the card whose part was tapped.
    void primaryActionTapped(PelmoraCard&) override { ++applied; }
    void secondaryActionTapped(PelmoraCard&) override { ++detailsOpened; }
    void imageTapped(PelmoraCard&) override { ++pictureOpened; } // "withImage" cards only
    int applied = 0;
    int detailsOpened = 0;
    int pictureOpened = 0;
};

std::shared_ptr<PelmoraCard> offerCard(const std::shared_ptr<OfferCards>& offers) {
    // The width in the frame matters only to a "withImage" card; a card placed by
    // constraints has translation off before it is woken.
    auto card = UIView::makeWithFrame<PelmoraCard>(CGRectMake(0, 0, 328, 0));
    card->setTranslatesAutoresizingMaskIntoConstraints(false);
    card->setType("doubleAction"); // read once, by the wake; "DoubleAction" is a single action
    card->setPrimaryButtonTitle("Ajukan"); // read once, when the button is made
    card->setSecondaryButtonTitle("Detail");
    // Builds the tree: the type and the button titles are set first.
    card->awakeFromNib();
    card->setTitle("Pinjaman Tunai"); // the texts and the picture show at any time
    card->setSecondaryText("Bunga mulai 1,5% per bulan");
    card->setContent("Dana hingga Rp10.000.000, cair dalam 1 hari kerja.");
    card->setDelegate(offers); // held weakly
    return card;
}

std::shared_ptr<PelmoraCard> promotionCard(const UIImageRef& picture) {
    // 328 wide now: the picture is 328 ÷ 296 × 180 ≈ 199.5 high, across the content area.
    auto card = UIView::makeWithCoder<PelmoraCard>(
        *NSCoder::coderWithValues({{"frame", CGRectMake(0, 0, 328, 0)}}));
    card->setValueForKey("type", std::string("withImage"));
    card->setValueForKey("title", std::string("Bunga 0% Pinjaman Pertama"));
    card->setValueForKey("content", std::string("Berlaku hingga 30 Juni 2025."));
    card->setImage(picture); // stretched to fill the picture's room
    card->awakeFromNib();
    return card;
}

class Promotions : public PelmoraDecorativeCardDelegate {
public:
    void decorativeCardTapped(PelmoraDecorativeCard& card) override { opened = card.title(); }
    std::string opened;
};

std::shared_ptr<PelmoraDecorativeCard> referralCard(const std::shared_ptr<Promotions>& promotions,
                                                    const UIImageRef& illustration) {
    auto card = UIView::makeWithFrame<PelmoraDecorativeCard>();
    card->setTranslatesAutoresizingMaskIntoConstraints(false);
    card->setTitle("Ajak Teman");
    card->setSubtitle("Dapatkan potongan bunga 1%");
    card->setIcon(illustration); // drawn at 64 × 64
    card->awakeFromNib();        // the tree and the tap recognizer
    card->setDelegate(promotions);
    return card;
}

class LimitHeader : public PelmoraHeaderCardDelegate {
public:
    void headerCardActionTapped() override { ++detailsOpened; } // no argument: one card a host
    int detailsOpened = 0;
};

std::shared_ptr<PelmoraHeaderCard> limitHeader(const std::shared_ptr<LimitHeader>& listener,
                                               const UIImageRef& outlineIcon) {
    auto header = UIView::makeWithFrame<PelmoraHeaderCard>();
    header->setTranslatesAutoresizingMaskIntoConstraints(false);
    header->setPrompt("Limit pinjaman Anda");
    header->setTitle("Rp5.000.000");
    header->setIcon(outlineIcon); // a template: drawn in secondaryColor
    header->setAction("Lihat detail");
    header->awakeFromNib();
    header->setDelegate(listener);
    return header;
}

std::shared_ptr<PelmoraLoanInfo> loanSummary() {
    auto summary = UIView::makeWithFrame<PelmoraLoanInfo>();
    summary->setTranslatesAutoresizingMaskIntoConstraints(false);
    summary->setLoanId("PJ-240612-0042"); // ready-formatted strings: the block formats nothing
    summary->setAmount("Rp 3.000.000");
    summary->setPeriod("6 Bulan");
    summary->awakeFromNib();
    return summary;
}

class CreditTips : public PelmoraTipsDelegate {
public:
    void tipsLinkTapped(PelmoraTips&) override { ++linkOpened; } // the note opens nothing itself
    int linkOpened = 0;
};

std::shared_ptr<PelmoraTips> creditTip(const std::shared_ptr<CreditTips>& listener) {
    auto tips = UIView::makeWithFrame<PelmoraTips>();
    tips->setTranslatesAutoresizingMaskIntoConstraints(false);
    tips->setText("Bayar sebelum jatuh tempo agar skor kredit Anda naik.");
    tips->setLink("Pelajari skor kredit"); // "" hides the link line
    tips->awakeFromNib();
    tips->setDelegate(listener);
    return tips;
}

// A check the integrator can call from main: builds every sample and taps each one.
bool cardSamplesWork(const UIImageRef& picture, const UIImageRef& icon) {
    auto offers = std::make_shared<OfferCards>();
    auto card = offerCard(offers);
    card->primaryButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    card->secondaryButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    auto promotion = promotionCard(picture);
    auto promotions = std::make_shared<Promotions>();
    auto referral = referralCard(promotions, icon);
    referral->cardTapped(nullptr);
    auto listener = std::make_shared<LimitHeader>();
    auto header = limitHeader(listener, icon);
    header->actionButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    auto summary = loanSummary();
    auto tipsListener = std::make_shared<CreditTips>();
    auto tips = creditTip(tipsListener);
    tips->linkTapped(nullptr);
    return offers->applied == 1 && offers->detailsOpened == 1 &&
           promotion->cardImageView()->superview() && promotions->opened == "Ajak Teman" &&
           listener->detailsOpened == 1 &&
           summary->amountRow()->contentLabel()->text() == "Rp 3.000.000" &&
           tipsListener->linkOpened == 1 && !tips->linkLabel()->isHidden();
}

// ---- Tabs -----------------------------------------------------------------------------------

std::shared_ptr<PelmoraTab> loanTabs(UIView& screen, UIViewRef active, UIViewRef history) {
    auto tabs = UIView::makeWithFrame<PelmoraTab>();
    tabs->awakeFromNib(); // builds the header strip and the page strip under it
    tabs->setTranslatesAutoresizingMaskIntoConstraints(false);
    screen.addSubview(tabs);
    NSLayoutConstraint::activateConstraints({
        tabs->leadingAnchor().constraintEqualToAnchor(screen.leadingAnchor()),
        tabs->trailingAnchor().constraintEqualToAnchor(screen.trailingAnchor()),
        tabs->topAnchor().constraintEqualToAnchor(screen.safeAreaLayoutGuide().topAnchor()),
        tabs->bottomAnchor().constraintEqualToAnchor(screen.safeAreaLayoutGuide().bottomAnchor()),
    });
    // Title, icon (none), the page's view, and whether the tab starts selected.
    tabs->setTabItem({TabItem("Aktif", nullptr, std::move(active), true),
                      TabItem("Riwayat", nullptr, std::move(history), false)});
    return tabs;
}

std::vector<TabItem> iconTabs(UIViewRef bills, UIViewRef help) {
    // Icons are drawn as templates: only their shape counts, in blue or grey.
    auto bundle = UIPelmoraBaseView::bundle();
    return {TabItem("Tagihan", UIImage::imageNamed("ic_checkbox_unselected", bundle),
                    std::move(bills), true),
            TabItem("Bantuan", UIImage::imageNamed("ic_form_show", bundle), std::move(help),
                    false)}; // any icon makes every tab 78 high
}

std::shared_ptr<PelmoraTopBar> makeTopBar(UIWindow& window,
                                          const std::shared_ptr<UIViewController>& home,
                                          const std::shared_ptr<NSObject>& host) {
    auto topBar = PelmoraTopBar::makeWithRootViewController<PelmoraTopBar>(home);
    topBar->changeStyle(PelmoraTopBar::Style::regular); // blue bar, white items and title
    topBar->showImage();                                // the logo in place of the title
    topBar->addAction(std::string("Bantuan"), host, "helpTapped:");
    window.setRootViewController(topBar);
    return topBar;
}

void confirmBeforeLeaving(PelmoraTopBar& topBar, const std::shared_ptr<UIViewController>& form) {
    topBar.pushViewController(form, true);
    topBar.setOnBackTapped([] {
        // Keep the form on screen while a change is unsaved; the host asks first.
        return false;
    });
}

// ---- Bottom bar -----------------------------------------------------------------------------

std::shared_ptr<PelmoraBottomBarController> bottomBar(UIWindow& window,
                                                      const std::vector<UIImageRef>& icons) {
    auto tabs = UIViewController::makeWithNibName<PelmoraBottomBarController>();
    const char* titles[] = {"Beranda", "Pinjaman", "Riwayat", "Akun"};
    std::vector<UIViewControllerRef> screens;
    for (std::size_t i = 0; i < 4; ++i) {
        auto screen = UIViewController::makeWithNibName(); // the host's own screens
        auto item = PelmoraBottomBarItem::create();        // isSelected false, no look yet
        item->setTitle(std::string(titles[i]));
        item->setImage(i < icons.size() ? icons[i] : nullptr); // drawn as a template
        screen->setTabBarItem(item);
        screens.push_back(std::move(screen));
    }
    tabs->setViewControllers(screens);  // the first tab is selected
    window.setRootViewController(tabs); // loads the view: opaque white bar, blue50 tint
    return tabs;
}

// Keeps the user on the current tab until they have signed in.
// Keeps the user on the current tab until they have signed in.
class SignInGate : public UITabBarControllerDelegate {
public:
    bool tabBarControllerShouldSelectViewController(UITabBarController& tabs,
                                                    UIViewController& screen) override {
        // Refusing sends nothing else: no switch, and the items keep their look.
        return signedIn || &screen == tabs.viewControllers().front().get();
    }
    void tabBarControllerDidSelectViewController(UITabBarController& tabs,
                                                 UIViewController& /*screen*/) override {
        lastTab = tabs.selectedIndex(); // after the switch and the items' restyling
    }
    bool signedIn = false;
    NSUInteger lastTab = 0;
};

void gateTabs(PelmoraBottomBarController& tabs, const std::shared_ptr<SignInGate>& gate) {
    tabs.setDelegate(gate);   // held weakly: the host keeps the gate
    tabs.setSelectedIndex(0); // from code: no delegate call, no restyling
}

std::shared_ptr<PelmoraCircularProgressView> progressRing() {
    // The ring is drawn from this frame: give it its final size here.
    auto ring = UIView::makeWithFrame<PelmoraCircularProgressView>(CGRectMake(0, 0, 64, 64));
    ring->setAnimationDuration(0.5); // 0, the default, runs the layers' own 0.25 s
    ring->progressAnimation(0.4);    // 40 % of the circle, clockwise from 12 o'clock
    return ring;
}

std::shared_ptr<PelmoraCircularProgressView> thinRingFromLayoutFile() {
    auto ring = UIView::makeWithCoder<PelmoraCircularProgressView>(*NSCoder::coderWithValues({}));
    ring->setValueForKey("lineWidth", 4.0); // read when the ring is built...
    ring->awakeFromNib();                   // ...which the wake does again
    return ring;
}

class ApplicationSteps : public PelmoraStepperCircularDelegate {
public:
    void stepperTapped(PelmoraStepperCircular&) override { listOpened = true; }
    bool listOpened = false;
};

std::shared_ptr<PelmoraStepperCircular>
applicationStepper(const std::shared_ptr<ApplicationSteps>& steps) {
    auto stepper = UIView::makeWithFrame<PelmoraStepperCircular>();
    stepper->setStepName("Verifikasi data");
    stepper->setStepDescription("Kami sedang memeriksa data diri Anda");
    stepper->setPercentage(40);  // percent: the ring shows 0.4 of the circle
    stepper->setCurrentStep(2);  // the counter reads "2/0" for now
    stepper->setStepCount(5);    // set last: "2 / 5", spaces round the slash
    stepper->setDelegate(steps); // held weakly
    stepper->awakeFromNib();     // builds the row and the tap over the whole stepper
    return stepper;
}

std::shared_ptr<PelmoraStepperList> applicationStages() {
    using Status = StepperItem::Status;
    auto list = UIView::makeWithFrame<PelmoraStepperList>();
    list->awakeFromNib(); // puts the column of rows into the list
    list->setItems({
        {"Pengajuan dikirim", "Data dan dokumen Anda sudah kami terima.", "1 Juli 2024",
         Status::done},
        {"Verifikasi data", "Kami memeriksa data diri Anda.", "Dimulai 2 Juli 2024",
         Status::process},
        {"Pencairan dana", "Dana dikirim ke rekening Anda.", "Perkiraan 3 Juli 2024",
         Status::waiting},
    });
    return list;
}

void advanceStages(PelmoraStepperList& list, std::vector<StepperItem> stages) {
    // Rows keep nothing: a changed status shows by giving the whole array again.
    stages[1].status = StepperItem::Status::done;
    stages[2].status = StepperItem::Status::process;
    list.setItems(std::move(stages));
}

// ---- Layout files -------------------------------------------------------------------------
// Compiled only: they need the host's layout files.

// A screen whose view comes from "LoanForm.xib" in the host's bundle.
class LoanFormController : public UIViewController {
    NS_OBJECT(LoanFormController, UIViewController)
public:
    void setAmountField(std::shared_ptr<PelmoraTextField> field) { amountField = field; }
    void submitTapped(std::shared_ptr<NSObject> /*sender*/) { ++submissions; }

    std::shared_ptr<PelmoraTextField> amountField;
    int submissions = 0;
};

// The outlet and the action the file connects, registered by name.
NS_DEFINE_CLASS(LoanFormController, [](NSClass& c) {
    c.property("amountField", &LoanFormController::setAmountField)
        .method("submitTapped:", &LoanFormController::submitTapped);
})

void screenFromLayoutFile(const NSBundleRef& bundle) {
    auto screen = UIViewController::makeWithNibName<LoanFormController>("LoanForm", bundle);
    const UIViewRef& view = screen->view(); // loads LoanForm.xib, then viewDidLoad
    view->layoutIfNeeded();
    screen->amountField->setText("1500000"); // connected by the file's outlet
}

void readingProblems(const NSBundleRef& bundle) {
    auto nib = UINib::nibWithNibName("LoanForm", bundle);
    if (!nib) return; // no LoanForm.xib in the bundle
    auto owner = UIViewController::makeWithNibName<LoanFormController>();
    auto objects = nib->instantiateWithOwner(owner);
    for (const UINibProblem& problem : nib->problems())
        std::fprintf(stderr, "%s\n", problem.describe().c_str()); // "LoanForm.xib:12: ..."
}

void previewAtDesignTime(const std::string& path, const NSBundleRef& bundle) {
    auto nib = UINib::nibWithContentsOfFile(path, bundle);
    if (!nib || nib->isRefused()) return;
    UINib::Options options;
    options.designTime = true; // frame initialiser, then prepareForInterfaceBuilder
    auto objects = nib->instantiateWithOwner(nullptr, options);
}

void storyboardScreens(const NSBundleRef& bundle) {
    auto storyboard = UIStoryboard::storyboardWithName("Main", bundle);
    if (!storyboard) return;
    auto home = storyboard->instantiateInitialViewController();
    auto details = storyboard->instantiateViewControllerWithIdentifier("LoanDetails");
    if (!details) return; // reported on standard error and in storyboard->problems()
}

std::vector<std::shared_ptr<PelmoraDropdown>> loadOccupationFields(const std::string& path) {
    std::vector<std::shared_ptr<PelmoraDropdown>> fields;
    auto nib = UINib::nibWithContentsOfFile(path, UIPelmoraBaseView::bundle());
    if (!nib) return fields; // no such file
    for (const auto& object : nib->instantiateWithOwner(nullptr))
        if (auto field = std::dynamic_pointer_cast<PelmoraDropdown>(object)) {
            field->setItems({"Karyawan swasta", "Wiraswasta", "Pegawai negeri"});
            fields.push_back(field);
        }
    for (const auto& problem : nib->problems())
        std::fprintf(stderr, "%s\n", problem.describe().c_str()); // "file:line: message"
    return fields;
}

std::shared_ptr<PelmoraTopBar> loadTopBar(const std::shared_ptr<UIStoryboard>& storyboard) {
    auto topBar =
        std::dynamic_pointer_cast<PelmoraTopBar>(storyboard->instantiateInitialViewController());
    auto home = storyboard->instantiateViewControllerWithIdentifier("Home");
    if (!topBar || !home) return nullptr;    // the problems are in storyboard->problems()
    topBar->pushViewController(home, false); // as the root initialiser does
    return topBar;
}

// ---- States ---------------------------------------------------------------------------------
// Compiled only.

void silentDefaults(UIStackView& screen) {
    auto notice = UIView::makeWithFrame<PelmoraAlertBox>();
    notice->setTranslatesAutoresizingMaskIntoConstraints(false);
    notice->setType("Danger"); // not a type name: drawn as "success", green
    notice->setMessage("Tipe tidak dikenal");
    notice->awakeFromNib();
    screen.addArrangedSubview(notice);

    auto card = UIView::makeWithFrame<PelmoraCard>({{0, 0}, {326, 0}});
    card->setTranslatesAutoresizingMaskIntoConstraints(false);
    card->setType("DoubleAction"); // not a type name: one full-width medium button
    card->setTitle(std::string("Cicilan"));
    card->setPrimaryButtonTitle(std::string("Bayar"));
    card->awakeFromNib();
    screen.addArrangedSubview(card);

    // A toast type read from elsewhere: nothing for an unknown name, so choose one.
    auto type = PelmoraToast::ToastTypeFromRawValue("ic_toast_warning")
                    .value_or(PelmoraToast::ToastType::success);
    PelmoraToast::create(type, "Tersimpan", PelmoraToast::ToastDuration::short_, 16)->show(&screen);
}

int main(int argc, char** argv) {
    const char* usage = "usage: guide_samples OUT_DIR [--window]\n";
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(usage, stdout);
        return 0;
    }
    // An option is never taken for the output folder, nor a second argument ignored.
    const bool inWindow = argc == 3 && std::string(argv[2]) == "--window";
    if ((argc != 2 && !inWindow) || argv[1][0] == '-') {
        std::fputs(usage, stderr);
        return 2;
    }
    std::string out = argv[1];
    startUp();
    if (inWindow) return showInWindow();

    int failures = 0;
    auto check = [&](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "guide sample failed: %s\n", what);
            ++failures;
        }
    };

    auto plain = UIView::makeWithFrame<UILabel>();
    tokens(*plain);
    check(plain->font()->pointSize() == 20, "tokens");
    check(labelInCode()->typography() == "heading20", "labelInCode");
    check(labelFromLayoutFile()->font()->pointSize() == 16, "labelFromLayoutFile");

    auto button = buttonInCode();
    check(button->intrinsicContentSize().height == 56, "buttonInCode");
    buttonStates(*button);
    check(button->style() == 7, "buttonStates");
    check(iconButtonFromLayoutFile()->iconSide() == "right", "iconButtonFromLayoutFile");

    check(checkboxInCode()->isSelected(), "checkboxInCode");
    check(checkboxFromLayoutFile()->imageForState(UIControlStateNormal) != nullptr,
          "checkboxFromLayoutFile");
    check(switchInCode()->sliderRightConstraint()->isActive(), "switchInCode");
    check(switchFromLayoutFile()->sliderLeftConstraint()->isActive(), "switchFromLayoutFile");
    check(cardInCode()->layer().cornerRadius() == 8, "cardInCode");
    std::vector<UIViewRef> loaded = layoutFile();
    check(loaded.size() == 4 && loaded[0] && loaded[1] && loaded[2] && loaded[3] &&
              static_cast<PelmoraLabel&>(*loaded[0]).typography() == "bold16" &&
              static_cast<PelmoraButton&>(*loaded[1]).style() == 2 &&
              static_cast<PelmoraSwitch&>(*loaded[2]).isOn() &&
              loaded[3]->layer().shadowOpacity() == 0.2f,
          "layoutFile");
    check(!loadView("NoSuchView", {}, {}), "loadView");
    check(cardFromLayoutFile()->layer().cornerRadius() == 12, "cardFromLayoutFile");
    auto balance = UIView::makeWithFrame<BalanceView>();
    check(balance->windowView && balance->subviews().size() == 1, "BalanceView");
    check(logo() != nullptr, "logo");
    inputKinds();

    // The form fields, in a key window of their own (the dropdown's panel needs one), tapped
    // as a finger would.
    auto formWindow = UIWindow::makeOnMainScreen();
    formWindow->makeKeyAndVisible();
    auto tap = [&](const UIView& view) {
        CGRect b = view.bounds();
        CGPoint at =
            view.convertPointToView({CGRectGetMidX(b), CGRectGetMidY(b)}, formWindow.get());
        auto app = UIApplication::sharedApplication();
        app->handleTouch(*formWindow, UITouchPhase::began, at);
        app->handleTouch(*formWindow, UITouchPhase::ended, at);
        NSRunLoop::mainRunLoop()->advanceBy(0);
    };

    auto identity = UIView::makeWithFrame<ReadOnlyField>();
    identity->setTitle("Nomor KTP");
    identity->setText("3174012345678901");
    identity->awakeFromNib();
    identity->awakeFromNib(); // builds nothing twice
    check(identity->container()->arrangedSubviews().size() == 3 &&
              identity->valueLabel->text() == "3174012345678901",
          "ReadOnlyField");

    auto name = textFieldInCode();
    check(name->placeholder() == "Masukkan nama lengkap" && name->maxLength() == 50 &&
              name->titleLabel()->text() == "Nama Lengkap",
          "textFieldInCode");
    check(!validateName(*name) && name->helperLabel()->text() == "Nama wajib diisi",
          "validateName (empty)");
    name->setText("Siti Rahayu");
    check(validateName(*name) && name->helperLabel()->text() == "Sesuai KTP", "validateName");

    auto amountForm = std::make_shared<AmountForm>();
    check(typeAmount(*formWindow, amountForm) == "5.000.000", "typeAmount");
    NSLocale::setCurrentLocaleIdentifier(""); // the environment's locale again

    auto birthForm = NSObject::make<BirthDateForm>();
    auto birthDate = clickableField(birthForm);
    birthDate->setFrame(CGRectMake(16, 480, 358, 84));
    formWindow->addSubview(birthDate);
    formWindow->layoutIfNeeded();
    tap(*birthDate->textField());
    check(birthDate->text() == "17/08/1990" && !birthDate->textField()->isFirstResponder(),
          "clickableField");

    auto password = passwordField();
    password->setFrame(CGRectMake(16, 580, 358, 84)); // a zero frame could not hold the column
    formWindow->addSubview(password);
    password->becomeFirstResponder();
    UIApplication::sharedApplication()->handleTextInput("rahasia123");
    password->resignFirstResponder();
    check(password->text() == "rahasia123" && password->textField()->isSecureTextEntry(),
          "passwordField");

    auto purposeForm = std::make_shared<PurposeForm>();
    check(typePurpose(*formWindow, purposeForm) == "Renovasi rumah", "typePurpose");

    auto job = dropdownInCode();
    auto noPlaceholder = UIView::makeWithFrame<PelmoraDropdown>();
    noPlaceholder->awakeFromNib();
    check(!job->text() && noPlaceholder->text() == "", "dropdown text before a choice");
    check(restoreChoice(*job, "Wiraswasta") && job->text() == "Wiraswasta" &&
              job->selectedIndex() == 1 && !restoreChoice(*job, "Pelajar"),
          "restoreChoice");
    auto jobForm = std::make_shared<JobForm>();
    job->setDelegate(jobForm);
    formWindow->addSubview(job);
    formWindow->layoutIfNeeded();
    tap(*job->dropdownView()); // the panel slides up in the key window, on "Wiraswasta"
    NSRunLoop::mainRunLoop()->advanceBy(0.3);
    formWindow->layoutIfNeeded();
    auto panel = job->dropdownView()->dropdownItemView();
    tap(*panel->chooseButton());
    NSRunLoop::mainRunLoop()->advanceBy(0.3);
    check(jobForm->job == "Wiraswasta" && jobForm->row == 1 && !panel->superview(), "JobForm");
    job->setIsEnabled(false);
    tap(*job->dropdownView());
    check(!panel->superview(), "a disabled dropdown stays closed");

    auto form = NSObject::make<LoanForm>();
    form->tenors = radioGroup();
    auto agreement = checkboxInCode();
    auto autoDebit = switchInCode();
    targetAction(form, *button, *agreement, *autoDebit);
    button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    form->tenors[2]->sendActionsForControlEvents(UIControlEventTouchUpInside);
    check(!form->tenors[0]->isSelected() && form->tenors[2]->isSelected(), "targetAction");
    autoDebit->setIsOn(false);

    auto submit = buttonInCode();
    UIControl::ActionToken token = closures(*submit, *autoDebit);
    submit->sendActionsForControlEvents(UIControlEventTouchUpInside); // "submitted"
    submit->removeAction(token);
    submit->sendActionsForControlEvents(UIControlEventTouchUpInside); // nothing
    autoDebit->setIsOn(true); // both the target and the closure report it
    check(token != 0, "closures");

    // The overlays, presented from the root controller of a key window of their own, with the
    // clock moved on past each animation.
    auto overlayWindow = UIWindow::makeOnMainScreen();
    auto root = UIViewController::makeWithNibName();
    overlayWindow->setRootViewController(root);
    overlayWindow->makeKeyAndVisible();
    auto advance = [](double seconds) { NSRunLoop::mainRunLoop()->advanceBy(seconds); };
    auto touch = [&](UITouchPhase phase, CGPoint at) {
        UIApplication::sharedApplication()->handleTouch(*overlayWindow, phase, at);
        advance(0);
    };
    auto tapOn = [&](const UIView& view) {
        overlayWindow->layoutIfNeeded();
        CGRect b = view.bounds();
        CGPoint at =
            view.convertPointToView({CGRectGetMidX(b), CGRectGetMidY(b)}, overlayWindow.get());
        touch(UITouchPhase::began, at);
        touch(UITouchPhase::ended, at);
    };
    const CGPoint backdrop{195, 80}; // above every box and panel

    auto outcome = std::make_shared<std::string>();
    auto dialog = confirmDialog(outcome);
    root->presentViewController(dialog, true);
    advance(0.6); // the cross-dissolve, then the slide-in
    touch(UITouchPhase::began, backdrop);
    touch(UITouchPhase::ended, backdrop);
    check(*outcome == "dismissed" && root->presentedViewController() == dialog.get(),
          "confirmDialog: onDismiss while still presented");
    advance(0.3);
    check(!root->presentedViewController(), "confirmDialog: gone after the slide-out");

    auto agreementStep = agreementDialog(root, outcome);
    root->presentViewController(agreementStep, true);
    advance(0.6);
    touch(UITouchPhase::began, backdrop); // dismissOnTapOutside is off
    touch(UITouchPhase::ended, backdrop);
    check(root->presentedViewController() == agreementStep.get(), "agreementDialog: tap outside");
    tapOn(*agreementStep->rightActionButton());
    advance(0.3);
    auto next = dynamic_cast<PelmoraDialog*>(root->presentedViewController());
    check(next && next != agreementStep.get(), "agreementDialog: the next dialog");
    advance(0.6);
    if (next) tapOn(*next->rightActionButton());
    advance(0.3);
    check(*outcome == "submitted" && !root->presentedViewController(), "confirmDialog: button");

    auto page = termsPage(outcome);
    root->presentViewController(page, true);
    advance(0.35);
    tapOn(*page->closeButton());
    check(*outcome == "submitted", "termsPage: nothing before the slide");
    advance(0.35);
    check(*outcome == "closed" && !root->presentedViewController(), "termsPage");

    auto sent = sentDialog(outcome);
    root->presentViewController(sent, true);
    advance(0.6);
    touch(UITouchPhase::began, backdrop);
    touch(UITouchPhase::ended, backdrop);
    advance(0.3);
    check(*outcome == "closed" && !root->presentedViewController() &&
              sent->iconImageView()->superview(),
          "sentDialog: backdrop tap");
    *outcome = "";
    root->presentViewController(sent, true);
    advance(0.6);
    overlayWindow->layoutIfNeeded();
    CGRect sheet =
        sent->dialogView()->convertRectToView(sent->dialogView()->bounds(), overlayWindow.get());
    CGPoint grip{CGRectGetMinX(sheet) + 6, CGRectGetMinY(sheet) + 40}; // the panel's margin
    touch(UITouchPhase::began, grip);
    for (CGFloat down = 10; down <= 80; down += 10)
        touch(UITouchPhase::moved, {grip.x, grip.y + down});
    touch(UITouchPhase::ended, {grip.x, grip.y + 80});
    advance(0.3);
    check(*outcome == "closed" && !root->presentedViewController(), "sentDialog: drag");

    auto choice = NSObject::make<TenorChoice>();
    auto tenor = std::make_shared<std::string>();
    root->presentViewController(tenorSheet(choice), true);
    advance(0.3);
    check(root->presentedViewController() != nullptr, "tenorSheet: shown");
    choice->choose(tenor, "6 bulan");
    check(tenor->empty(), "tenorSheet: nothing before the sheet has gone");
    advance(0.5);
    check(*tenor == "6 bulan" && !root->presentedViewController(), "tenorSheet");

    UIView& screenView = *root->view();
    showToast(screenView);
    advance(1);
    // The model frame is already where the fall ends; what is shown is the presentation's.
    std::weak_ptr<PelmoraToast> toast = firstSubview<PelmoraToast>(screenView);
    CALayerRef shownToast = toast.expired() ? nullptr : toast.lock()->layer().presentationLayer();
    check(shownToast && CGRectGetMaxY(shownToast->frame()) == 844 - 34 - 16, "showToast: at rest");
    advance(1.2);
    check(toast.expired(), "showToast: gone");

    auto opened = std::make_shared<int>(0);
    showSnackbar(screenView, opened);
    advance(0.1);
    std::weak_ptr<PelmoraSnackbar> bar = firstSubview<PelmoraSnackbar>(screenView);
    check(!bar.expired() && CGRectGetMaxY(bar.lock()->frame()) == 844 - 34, "showSnackbar: shown");
    if (auto shown = bar.lock()) {
        shown->actionButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        shown->actionButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        check(*opened == 1 && shown->superview(), "showSnackbar: one tap, still falling");
    }
    advance(0.1);
    check(bar.expired(), "showSnackbar: gone");

    auto notices = std::make_shared<BillNotices>();
    auto overdue = overdueAlert(notices);
    auto info =
        infoAlertFromLayoutFile(UIImage::imageNamed("ic_next", UIPelmoraBaseView::bundle()));
    info->setDelegate(notices);
    overdue->actionButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    info->dismissButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    check(notices->payTapped && !overdue->isHidden() && notices->hidden &&
              !info->iconImageView()->isHidden() && info->dismissButton()->superview(),
          "alert boxes");

    auto window = UIWindow::makeOnMainScreen();
    auto card = cardInCode();
    anchors(*window, card);
    check(card->frame().origin.y == 47 + 16 && card->frame().size.width == 390 - 32, "anchors");

    check(ownership(), "ownership");
    settleAnimations(*autoDebit);
    // Null once no animation changes what is shown.
    check(!autoDebit->sliderView()->layer().presentationLayer(), "settleAnimations");
    check(renderToPNG(out + "/guide-screen.png"), "renderToPNG");

    // The chips, the collection samples and the cards, on a window of their own.
    auto listWindow = UIWindow::makeOnMainScreen();
    listWindow->makeKeyAndVisible();
    auto purposes = std::make_shared<PurposeChips>();
    auto chips = purposeChips(purposes);
    check(chips->items().size() == 3 && chips->flowLayout()->itemSize().height == 34,
          "purposeChips");
    check(dynamic_cast<AlignFlowLayout*>(&leftAlignedCollection()->collectionViewLayout()),
          "leftAlignedCollection");
    collectionSamples(*listWindow);
    check(cardSamplesWork(logo(), logo()), "cardSamplesWork");
    if (failures == 0) std::printf("guide samples: ok\n");
    return failures == 0 ? 0 : 1;
}
