// Design-system components decoded from a layout file, checked as a host would see the built
// tree: attributes arrive through the setters, the component builds in awakeFromNib.
#include "PelmoraDesignSystem/controls/PelmoraSwitch.h"
#include "PelmoraDesignSystem/foundations/PelmoraLabel.h"
#include "PelmoraDesignSystem/input/PelmoraTextField.h"
#include "PelmoraDesignSystem/overlays/PelmoraAlertBox.h"
#include "PelmoraDesignSystem/overlays/PelmoraBottomSheet.h"
#include "platform/uikit/nib/UINib.h"
#include "platform/uikit/text/UIFont.h"
#include "platform/uikit/text/UILabel.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string xib(const std::string& objects) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<document type="com.apple.InterfaceBuilder3.CocoaTouch.XIB" version="3.0" toolsVersion="21701" targetRuntime="iOS.CocoaTouch" useAutolayout="YES">
    <objects>
)" + objects +
           R"(
    </objects>
</document>
)";
}

// Every label text of the tree, depth first.
void collectTexts(const UIView& view, std::vector<std::string>& texts) {
    if (auto* label = dynamic_cast<const UILabel*>(&view); label && label->text())
        texts.push_back(*label->text());
    for (const auto& subview : view.subviews())
        collectTexts(*subview, texts);
}

bool showsText(const UIView& view, const std::string& text) {
    std::vector<std::string> texts;
    collectTexts(view, texts);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::string describeAll(const UINib& nib) {
    std::string out;
    for (const auto& p : nib.problems())
        out += p.describe() + "\n";
    return out;
}

} // namespace

TEST(NibComponents, DecodedComponentsBuildFromTheirAttributes) {
    auto nib = UINib::nibWithData(xib(R"(
        <view id="root">
            <rect key="frame" x="0" y="0" width="360" height="640"/>
            <subviews>
                <label text="Monthly" id="label" customClass="PelmoraLabel" customModule="PelmoraDesignSystem">
                    <userDefinedRuntimeAttributes>
                        <userDefinedRuntimeAttribute type="string" keyPath="typography" value="bold16"/>
                    </userDefinedRuntimeAttributes>
                </label>
                <view id="switch" customClass="PelmoraSwitch">
                    <userDefinedRuntimeAttributes>
                        <userDefinedRuntimeAttribute type="boolean" keyPath="isOn" value="YES"/>
                    </userDefinedRuntimeAttributes>
                </view>
                <view id="field" customClass="PelmoraTextField">
                    <userDefinedRuntimeAttributes>
                        <userDefinedRuntimeAttribute type="string" keyPath="title" value="Loan amount"/>
                        <userDefinedRuntimeAttribute type="boolean" keyPath="isEnabled" value="NO"/>
                    </userDefinedRuntimeAttributes>
                </view>
                <view id="alert" customClass="PelmoraAlertBox">
                    <userDefinedRuntimeAttributes>
                        <userDefinedRuntimeAttribute type="string" keyPath="type" value="danger"/>
                        <userDefinedRuntimeAttribute type="string" keyPath="message" value="Payment overdue"/>
                    </userDefinedRuntimeAttributes>
                </view>
            </subviews>
        </view>)"),
                                  "Components.xib", nullptr);
    auto objects = nib->instantiateWithOwner(nullptr);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_TRUE(nib->problems().empty()) << describeAll(*nib);
    auto root = std::dynamic_pointer_cast<UIView>(objects[0]);
    ASSERT_EQ(root->subviews().size(), 4u);

    auto label = std::dynamic_pointer_cast<PelmoraLabel>(root->subviews()[0]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->typography(), "bold16");
    EXPECT_DOUBLE_EQ(label->font()->pointSize(), 16);
    EXPECT_EQ(label->text(), "Monthly");

    auto toggle = std::dynamic_pointer_cast<PelmoraSwitch>(root->subviews()[1]);
    ASSERT_TRUE(toggle);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_FALSE(toggle->subviews().empty()); // built by awakeFromNib

    auto field = std::dynamic_pointer_cast<PelmoraTextField>(root->subviews()[2]);
    ASSERT_TRUE(field);
    EXPECT_FALSE(field->isEnabled());
    EXPECT_TRUE(showsText(*field, "Loan amount")); // the title read by the set-up step

    auto alert = std::dynamic_pointer_cast<PelmoraAlertBox>(root->subviews()[3]);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->type(), "danger");
    EXPECT_TRUE(showsText(*alert, "Payment overdue"));
}

TEST(NibComponentsDeathTest, ABottomSheetInAFileStopsInItsCoderInitialiser) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto nib =
        UINib::nibWithData(xib(R"(<viewController id="sheet" customClass="PelmoraBottomSheet"/>)"),
                           "Sheet.xib", nullptr);
    EXPECT_DEATH(nib->instantiateWithOwner(nullptr),
                 "Fatal error: init\\(coder:\\) has not been implemented");
}
