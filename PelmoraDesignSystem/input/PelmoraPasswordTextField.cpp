#include "PelmoraDesignSystem/input/PelmoraPasswordTextField.h"

#include "PelmoraDesignSystem/foundations/UIPelmoraBaseView.h"

NS_DEFINE_CLASS(PelmoraPasswordTextField, [](NSClass& c) {
    c.property("isSecureTextEntry", &PelmoraPasswordTextField::setIsSecureTextEntry,
               &PelmoraPasswordTextField::isSecureTextEntry)
        .method("passwordIconTapped:", &PelmoraPasswordTextField::passwordIconTapped);
})

// Creation.

void PelmoraPasswordTextField::initWithFrame(CGRect frame) {
    isSecureTextEntry_ = true;
    super::initWithFrame(frame);
}

void PelmoraPasswordTextField::initWithCoder(NSCoder& coder) {
    isSecureTextEntry_ = true;
    super::initWithCoder(coder);
}

void PelmoraPasswordTextField::setupView() {
    const bool first = !isViewBuilt();
    super::setupView();
    if (!first) return;
    setupPasswordAction();
    changeSecureIcon();
}

void PelmoraPasswordTextField::setupPasswordAction() {
    UIImageView& eye = *textField()->rightViewImageView();
    eye.setUserInteractionEnabled(true);
    passwordTapGesture_ =
        UIGestureRecognizer::makeWithTarget<UITapGestureRecognizer>(self(), "passwordIconTapped:");
    eye.addGestureRecognizer(passwordTapGesture_);
}

// Masking.

void PelmoraPasswordTextField::setIsSecureTextEntry(bool secure) {
    isSecureTextEntry_ = secure;
    changeSecureIcon();
}

void PelmoraPasswordTextField::changeSecureIcon() {
    TextField& input = *textField();
    input.setSecureTextEntry(isSecureTextEntry_);
    input.setIcon(UIImage::imageNamed(isSecureTextEntry_ ? "ic_form_show" : "ic_form_hide",
                                      UIPelmoraBaseView::bundle()));
}

void PelmoraPasswordTextField::passwordIconTapped(std::shared_ptr<NSObject> /*sender*/) {
    isSecureTextEntry_ = !isSecureTextEntry_;
    changeSecureIcon();
}
