#include "PelmoraDesignSystem/foundations/PelmoraLabel.h"

NS_DEFINE_CLASS(PelmoraLabel, [](NSClass& c) {
    c.property("typography", &PelmoraLabel::setTypography, &PelmoraLabel::typography);
})

std::shared_ptr<PelmoraLabel> PelmoraLabel::make(PelmoraTypography typography) {
    auto label = NSObject::alloc<PelmoraLabel>();
    label->typography_.clear();
    label->initWithFrame(CGRectZero);
    label->typography_ = rawValue(typography);
    label->applyTypography();
    return label;
}

void PelmoraLabel::initWithCoder(NSCoder& coder) {
    // The file's attribute arrives through the setter, and awakeFromNib applies it again.
    typography_.clear();
    super::initWithCoder(coder);
}

void PelmoraLabel::awakeFromNib() {
    super::awakeFromNib();
    applyTypography();
}

void PelmoraLabel::prepareForInterfaceBuilder() {
    super::prepareForInterfaceBuilder();
    applyTypography();
}

void PelmoraLabel::setTypography(std::string typography) {
    typography_ = std::move(typography);
    applyTypography();
}

void PelmoraLabel::applyTypography() {
    auto token = PelmoraTypographyFromRawValue(typography_).value_or(PelmoraTypography::regular14);
    setFont(::font(token));
    setNumberOfLines(0);
}
