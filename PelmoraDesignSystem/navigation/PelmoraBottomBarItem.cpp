#include "PelmoraDesignSystem/navigation/PelmoraBottomBarItem.h"

#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/foundations/PelmoraTypography.h"
#include "platform/uikit/text/NSAttributedStringUIKit.h"

NS_DEFINE_CLASS(PelmoraBottomBarItem, [](NSClass& c) {
    c.property("isSelected", &PelmoraBottomBarItem::setIsSelected,
               &PelmoraBottomBarItem::isSelected);
})

namespace {
constexpr CGFloat kNormalTitleSize = 10;
constexpr UIOffset kSelectedTitleOffset{0, -1.5};
constexpr UIOffset kNormalTitleOffset{0, -3.0};
} // namespace

std::shared_ptr<PelmoraBottomBarItem> PelmoraBottomBarItem::create() {
    auto item = NSObject::alloc<PelmoraBottomBarItem>();
    item->init();
    return item;
}

void PelmoraBottomBarItem::init() {
    setUpFonts();
    super::init();
}

void PelmoraBottomBarItem::initWithCoder(NSCoder& coder) {
    setUpFonts();
    super::initWithCoder(coder);
}

void PelmoraBottomBarItem::setUpFonts() {
    isSelected_ = false;
    selectedFont_ = font(PelmoraTypography::caption12);
    normalFont_ = PelmoraFonts::regular(kNormalTitleSize);
}

void PelmoraBottomBarItem::setIsSelected(bool isSelected) {
    isSelected_ = isSelected;
    changeStyle(isSelected);
}

void PelmoraBottomBarItem::changeStyle(bool isSelectedItem) {
    setTitleTextAttributes({{NSFontAttributeName, isSelectedItem ? selectedFont_ : normalFont_}},
                           UIControlStateNormal);
    setTitlePositionAdjustment(isSelected_ ? kSelectedTitleOffset : kNormalTitleOffset);
}
