#pragma once

#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/text/UILabel.h"

/// A label whose font comes from a typography token given by name, so that interface files can
/// set it. It wraps (no line limit). A name that is no token shows regular14 but is kept as
/// given.
class PELMORA_EXPORT PelmoraLabel : public UILabel {
    NS_OBJECT(PelmoraLabel, UILabel)
public:
    /// The way to build a label in code.
    static std::shared_ptr<PelmoraLabel> make(PelmoraTypography typography);

    void initWithCoder(NSCoder& coder) override;
    void awakeFromNib() override;
    void prepareForInterfaceBuilder() override;

    const std::string& typography() const { return typography_; }
    void setTypography(std::string typography);

private:
    void applyTypography();

    std::string typography_;
};
