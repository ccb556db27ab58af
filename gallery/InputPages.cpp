// Pages of the form fields: the frame, the text field in each state, prefixes and icons, a
// currency amount typed key by key, the password field and the multi-line field.
//
// States that a person makes (focus, typing) are made the same way here: the field is tapped
// through the application and the keys go in as the keyboard sends them.
#include "Catalogue.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"
#include "PelmoraDesignSystem/input/BaseFieldView.h"
#include "PelmoraDesignSystem/input/PelmoraMultilineTextField.h"
#include "PelmoraDesignSystem/input/PelmoraPasswordTextField.h"
#include "PelmoraDesignSystem/input/PelmoraTextField.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/events/UIApplication.h"
#include "platform/uikit/view/UIResponder.h"

namespace gallery {
namespace {

// Each key as the keyboard sends it, one run-loop turn apart.
void typeKeys(const std::string& keys) {
    auto app = UIApplication::sharedApplication();
    for (char key : keys) {
        app->handleTextInput(std::string(1, key));
        NSRunLoop::mainRunLoop()->advanceBy(0);
    }
}

std::shared_ptr<PelmoraTextField> textField(const std::string& title, const std::string& helper,
                                            const std::string& placeholder) {
    auto field = UIView::makeWithFrame<PelmoraTextField>();
    field->setTitle(title);
    field->setHelperText(helper);
    field->setPlaceholder(placeholder);
    field->awakeFromNib();
    return field;
}

UIImageRef bundleImage(const char* name) {
    return UIImage::imageNamed(name, UIPelmoraBaseView::bundle());
}

// The frame alone holds no input: a grey bar stands in for the one a subclass adds.
class SampleFieldView : public BaseFieldView {
    NS_OBJECT(SampleFieldView, BaseFieldView)
public:
    void setupView() override {
        BaseFieldView::setupView();
        auto input = UIView::makeWithFrame();
        input->setTranslatesAutoresizingMaskIntoConstraints(false);
        input->setBackgroundColor(PelmoraColors::neutrals20());
        input->heightAnchor().constraintEqualToConstant(48)->setActive(true);
        container()->addArrangedSubview(titleLabel());
        container()->addArrangedSubview(input);
        container()->addArrangedSubview(helperLabel());
    }
};

void buildFieldFrame(UIStackView& content) {
    content.setSpacing(12);
    auto frame = [&](std::optional<std::string> title, std::string helper) {
        auto view = UIView::makeWithFrame<SampleFieldView>();
        view->setTitle(std::move(title));
        view->setHelperText(std::move(helper));
        view->awakeFromNib();
        content.addArrangedSubview(view);
        return view;
    };
    content.addArrangedSubview(caption("Title, input (grey), helper line"));
    frame("Nama lengkap", "Sesuai KTP");
    content.addArrangedSubview(caption("The helper line as the error line"));
    frame("Nama lengkap", "Sesuai KTP")->showError("Nama wajib diisi");
    content.addArrangedSubview(caption("No title and no helper text: the lines keep their height"));
    frame(std::nullopt, " ");
}

void buildTextFieldStates(UIStackView& content) {
    content.setSpacing(8);
    content.addArrangedSubview(caption("Empty with its placeholder"));
    content.addArrangedSubview(
        textField("Email", "Kami kirim kode ke email ini", "nama@email.com"));
    content.addArrangedSubview(caption("Focused, with the caret"));
    auto focused = textField("Email", "Kami kirim kode ke email ini", "nama@email.com");
    content.addArrangedSubview(focused);
    content.addArrangedSubview(caption("Filled"));
    auto filled = textField("Email", "Kami kirim kode ke email ini", "nama@email.com");
    filled->setText("rina.pratama@email.com");
    content.addArrangedSubview(filled);
    content.addArrangedSubview(caption("Error with a message"));
    auto error = textField("Email", "Kami kirim kode ke email ini", "nama@email.com");
    error->setText("rina.pratama@");
    error->showError("Format email tidak valid");
    content.addArrangedSubview(error);
    content.addArrangedSubview(caption("Disabled"));
    auto disabled = textField("Email", "Tidak bisa diubah", "nama@email.com");
    disabled->setText("rina.pratama@email.com");
    disabled->setIsEnabled(false);
    content.addArrangedSubview(disabled);
    settle(content);
    tapCentre(*focused);
}

void buildPrefixes(UIStackView& content) {
    content.setSpacing(8);
    content.addArrangedSubview(caption("Prefix \"Rp\" with an icon after it"));
    auto both = textField("Jumlah pinjaman", "Minimal Rp 500.000", "0");
    both->setPrefix("Rp");
    both->setPrefixIcon(bundleImage("ic_pelmora"));
    content.addArrangedSubview(both);
    content.addArrangedSubview(caption("Prefix \"Rp\" alone, typed amount"));
    auto prefix = textField("Jumlah pinjaman", "Minimal Rp 500.000", "0");
    prefix->setPrefix("Rp");
    prefix->setInputType("currency");
    prefix->setText("2.500.000");
    content.addArrangedSubview(prefix);
    content.addArrangedSubview(caption("An icon on the right (a 40-point slot)"));
    auto icon = textField("Kode promo", "Opsional", "Masukkan kode");
    icon->setIcon(bundleImage("ic_close"));
    icon->setText("PELMORA50");
    content.addArrangedSubview(icon);
    content.addArrangedSubview(caption("Prefix, its icon and a right icon, in error"));
    auto all = textField("Jumlah pinjaman", "Minimal Rp 500.000", "0");
    all->setPrefix("Rp");
    all->setPrefixIcon(bundleImage("ic_pelmora"));
    all->setIcon(bundleImage("ic_close"));
    all->setText("100");
    all->showError("Minimal Rp 500.000");
    content.addArrangedSubview(all);
}

void buildCurrencyTyping(UIStackView& content) {
    content.setSpacing(2);
    content.addArrangedSubview(caption("A currency field after each key of \"1234567\": the "
                                       "amount is regrouped as it is typed"));
    std::vector<std::shared_ptr<PelmoraTextField>> fields;
    for (int keys = 1; keys <= 7; ++keys) {
        auto field = UIView::makeWithFrame<PelmoraTextField>();
        field->setTitle("After " + std::to_string(keys) + (keys == 1 ? " key" : " keys"));
        field->setHelperText(" ");
        field->setPrefix("Rp");
        field->setInputType("currency");
        field->awakeFromNib();
        content.addArrangedSubview(field);
        fields.push_back(field);
    }
    settle(content);
    // Amounts group by the user's locale: typed here as on a phone set to Indonesian.
    std::string previous = NSLocale::currentLocale()->localeIdentifier();
    NSLocale::setCurrentLocaleIdentifier("id_ID");
    for (std::size_t i = 0; i < fields.size(); ++i) {
        tapCentre(*fields[i]);
        typeKeys(std::string("1234567").substr(0, i + 1));
    }
    UIResponder::forceResignFirstResponder();
    NSLocale::setCurrentLocaleIdentifier(previous);
}

void buildPassword(UIStackView& content) {
    content.setSpacing(8);
    auto password = [&](const std::string& caption_, bool secure) {
        content.addArrangedSubview(caption(caption_));
        auto field = UIView::makeWithFrame<PelmoraPasswordTextField>();
        field->setTitle("Kata sandi");
        field->setHelperText("Minimal 8 karakter");
        field->setPlaceholder("Masukkan kata sandi");
        field->awakeFromNib();
        field->setIsSecureTextEntry(secure);
        content.addArrangedSubview(field);
        return field;
    };
    password("Empty: the eye shows the text can be revealed", true);
    password("Masked: one bullet per character", true)->setText("rahasia123");
    password("Shown after a tap on the eye", false)->setText("rahasia123");
    auto wrong = password("Masked, in error", true);
    wrong->setText("rahasia");
    wrong->showError("Kata sandi terlalu pendek");
}

std::shared_ptr<PelmoraMultilineTextField> multiline(const std::string& helper,
                                                     std::int64_t maxLength, bool counter) {
    auto field = UIView::makeWithFrame<PelmoraMultilineTextField>();
    field->setTitle("Tujuan pinjaman");
    field->setHelperText(helper);
    field->setPlaceholder("Ceritakan tujuan pinjaman Anda");
    field->setMaxLength(maxLength);
    field->setIsCounterEnabled(counter);
    field->awakeFromNib();
    return field;
}

void buildMultiline(UIStackView& content) {
    content.setSpacing(6);
    content.addArrangedSubview(caption("The placeholder, shown as the area's own text"));
    content.addArrangedSubview(multiline("Opsional", 200, true));
    content.addArrangedSubview(caption("Text typed, with the counter"));
    auto typed = multiline("Opsional", 200, true);
    content.addArrangedSubview(typed);
    content.addArrangedSubview(caption("In error: the counter gives way to the message"));
    auto error = multiline("Opsional", 200, true);
    error->setText("Renovasi rumah dan biaya sekolah anak");
    error->showError("Tujuan pinjaman wajib diisi");
    content.addArrangedSubview(error);
    content.addArrangedSubview(caption("Counter off"));
    auto plain = multiline("Opsional", 200, false);
    plain->setText("Modal usaha");
    content.addArrangedSubview(plain);
    settle(content);
    tapCentre(*typed);
    typeKeys("halo");
    UIResponder::forceResignFirstResponder();
}

} // namespace

void addInputPages(std::vector<Page>& pages) {
    pages.push_back({"field-frame", "Text input", "BaseFieldView",
                     "The frame of every form field: a bold title, the field's input, and a "
                     "helper line that doubles as the error line.",
                     buildFieldFrame});
    pages.push_back({"text-field", "Text input", "PelmoraTextField",
                     "Empty with its placeholder, focused with the caret, filled, in error, and "
                     "disabled.",
                     buildTextFieldStates});
    pages.push_back({"text-field-prefix", "Text input", "PelmoraTextField with prefix and icons",
                     "The left slot grows to its prefix text and image; an icon makes the right "
                     "slot 40 points wide.",
                     buildPrefixes});
    pages.push_back({"text-field-currency", "Text input", "Currency typed key by key",
                     "One field per keystroke of \"1234567\": the amount is regrouped with full "
                     "stops after every key.",
                     buildCurrencyTyping});
    pages.push_back({"password-field", "Text input", "PelmoraPasswordTextField",
                     "Empty, masked, shown after a tap on the eye, and masked in error.",
                     buildPassword});
    pages.push_back({"multiline-field", "Text input", "PelmoraMultilineTextField",
                     "The placeholder inside the area, typed text with the counter \"4/200\", an "
                     "error without the counter, and the counter off.",
                     buildMultiline});
}

NS_DEFINE_CLASS(SampleFieldView, [](NSClass&) {})

} // namespace gallery
