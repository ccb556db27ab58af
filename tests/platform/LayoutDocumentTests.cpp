// The layout-file reader: the interface-builder shape read into the document model, with every
// line kept, and hostile or foreign input reported with its file and line.
#include "platform/uikit/nib/LayoutDocument.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <variant>

namespace {

using namespace pelmora::detail;

constexpr const char* kXib = R"(<?xml version="1.0" encoding="UTF-8"?>
<document type="com.apple.InterfaceBuilder3.CocoaTouch.XIB" version="3.0" toolsVersion="21701" targetRuntime="iOS.CocoaTouch" propertyAccessControl="none" useAutolayout="YES">
    <device id="retina6_1" orientation="portrait" appearance="light"/>
    <dependencies>
        <plugIn identifier="com.apple.InterfaceBuilder.IBCocoaTouchPlugin" version="21679"/>
    </dependencies>
    <objects>
        <placeholder placeholderIdentifier="IBFilesOwner" id="-1" customClass="CardOwner"/>
        <view contentMode="scaleToFill" id="iN0-l3-epB" customClass="PelmoraCard" customModule="PelmoraDesignSystem">
            <rect key="frame" x="0.0" y="0.0" width="320" height="120"/>
            <subviews>
                <label text="Amount" numberOfLines="0" translatesAutoresizingMaskIntoConstraints="NO" id="lbl-1">
                    <rect key="frame" x="16" y="16" width="100" height="20"/>
                    <fontDescription key="fontDescription" type="system" pointSize="17"/>
                    <color key="textColor" red="0.5" green="0.25" blue="1" alpha="1" colorSpace="custom" customColorSpace="sRGB"/>
                </label>
                <button buttonType="system" id="btn-1">
                    <rect key="frame" x="16" y="60" width="100" height="44"/>
                    <state key="normal" title="Apply" image="ic_arrow"/>
                </button>
                <imageView image="ic_back" id="img-1">
                    <rect key="frame" x="200" y="16" width="24" height="24"/>
                </imageView>
                <stackView axis="vertical" spacing="8" id="stk-1">
                    <rect key="frame" x="0" y="0" width="10" height="10"/>
                </stackView>
            </subviews>
            <constraints>
                <constraint firstItem="lbl-1" firstAttribute="top" secondItem="iN0-l3-epB" secondAttribute="top" constant="16" id="c-1"/>
                <constraint firstAttribute="height" relation="greaterThanOrEqual" constant="44" priority="750" id="c-2"/>
                <constraint firstItem="img-1" firstAttribute="width" secondItem="img-1" secondAttribute="height" multiplier="1:2" id="c-3"/>
            </constraints>
            <userDefinedRuntimeAttributes>
                <userDefinedRuntimeAttribute type="string" keyPath="title" value="Loan"/>
                <userDefinedRuntimeAttribute type="number" keyPath="corner.radius">
                    <real key="value" value="12.5"/>
                </userDefinedRuntimeAttribute>
                <userDefinedRuntimeAttribute type="boolean" keyPath="isOn" value="YES"/>
                <userDefinedRuntimeAttribute type="color" keyPath="tint">
                    <color key="value" white="0.5" alpha="1" colorSpace="calibratedWhite"/>
                </userDefinedRuntimeAttribute>
                <userDefinedRuntimeAttribute type="image" keyPath="icon" value="ic_star"/>
                <userDefinedRuntimeAttribute type="size" keyPath="minSize">
                    <size key="value" width="10" height="20"/>
                </userDefinedRuntimeAttribute>
                <userDefinedRuntimeAttribute type="point" keyPath="offset">
                    <point key="value" x="1" y="2"/>
                </userDefinedRuntimeAttribute>
                <userDefinedRuntimeAttribute type="rect" keyPath="insetRect">
                    <rect key="value" x="1" y="2" width="3" height="4"/>
                </userDefinedRuntimeAttribute>
                <userDefinedRuntimeAttribute type="localizedString" keyPath="caption" value="card.caption"/>
            </userDefinedRuntimeAttributes>
            <connections>
                <outlet property="amountLabel" destination="lbl-1" id="o-1"/>
                <action selector="apply:" destination="-1" eventType="touchUpInside" id="a-1"/>
            </connections>
            <point key="canvasLocation" x="10" y="20"/>
        </view>
    </objects>
</document>
)";

bool mentions(const LayoutDocument& doc, int line, const std::string& words) {
    for (const auto& p : doc.problems)
        if (p.line == line && p.message.find(words) != std::string::npos) return true;
    return false;
}

std::string problems(const LayoutDocument& doc) {
    std::string all;
    for (const auto& p : doc.problems)
        all += p.describe() + "\n";
    return all;
}

TEST(LayoutDocument, ReadsAXibIntoTheModelWithLines) {
    auto doc = parseLayoutDocument(kXib, "Card.xib");
    ASSERT_TRUE(doc.problems.empty()) << problems(doc);
    EXPECT_FALSE(doc.refused);
    EXPECT_EQ(doc.attributes["toolsVersion"], "21701");
    ASSERT_EQ(doc.objects.size(), 2u);
    EXPECT_EQ(doc.objects[0].element, "placeholder");
    EXPECT_EQ(doc.objects[0].placeholderIdentifier, "IBFilesOwner");
    EXPECT_EQ(doc.objects[0].customClass, "CardOwner");

    const LayoutObject& card = doc.objects[1];
    EXPECT_EQ(card.line, 9);
    EXPECT_EQ(card.customClass, "PelmoraCard");
    EXPECT_EQ(card.customModule, "PelmoraDesignSystem");
    EXPECT_EQ(card.frame, CGRectMake(0, 0, 320, 120));
    ASSERT_EQ(card.subviews.size(), 4u);
    const LayoutObject& label = card.subviews[0];
    EXPECT_EQ(label.element, "label");
    EXPECT_EQ(label.line, 12);
    EXPECT_EQ(label.attributes.at("text"), "Amount");
    EXPECT_EQ(label.attributes.at("fontDescription.pointSize"), "17");
    EXPECT_EQ(label.colors.at("textColor"), (LayoutColor{0.5, 0.25, 1, 1, ""}));
    EXPECT_EQ(card.subviews[1].attributes.at("state.normal.title"), "Apply");
    EXPECT_EQ(card.subviews[1].attributes.at("state.normal.image"), "ic_arrow");
    EXPECT_EQ(card.subviews[2].attributes.at("image"), "ic_back");
    EXPECT_EQ(card.subviews[3].attributes.at("axis"), "vertical");
    EXPECT_EQ(card.subviews[3].attributes.at("spacing"), "8");

    ASSERT_EQ(card.constraints.size(), 3u);
    const LayoutConstraint& top = card.constraints[0];
    EXPECT_EQ(top.firstItem, "lbl-1");
    EXPECT_EQ(top.firstAttribute, "top");
    EXPECT_EQ(top.secondItem, "iN0-l3-epB");
    EXPECT_EQ(top.constant, 16);
    EXPECT_EQ(top.priority, 1000);
    EXPECT_EQ(top.line, 29);
    const LayoutConstraint& height = card.constraints[1];
    EXPECT_EQ(height.firstItem, "iN0-l3-epB") << "a left-out first item is the owning view";
    EXPECT_FALSE(height.secondItem);
    EXPECT_EQ(height.relation, "greaterThanOrEqual");
    EXPECT_EQ(height.priority, 750);
    EXPECT_DOUBLE_EQ(card.constraints[2].multiplier, 0.5);

    ASSERT_EQ(card.userDefined.size(), 9u);
    const auto& ud = card.userDefined;
    EXPECT_EQ(std::get<std::string>(ud[0].value), "Loan");
    EXPECT_EQ(ud[1].keyPath, "corner.radius");
    EXPECT_EQ(std::get<double>(ud[1].value), 12.5);
    EXPECT_EQ(ud[1].line, 35);
    EXPECT_TRUE(std::get<bool>(ud[2].value));
    EXPECT_EQ(std::get<LayoutColor>(ud[3].value), (LayoutColor{0.5, 0.5, 0.5, 1, ""}));
    EXPECT_EQ(std::get<LayoutImageName>(ud[4].value).name, "ic_star");
    EXPECT_EQ(std::get<CGSize>(ud[5].value), CGSizeMake(10, 20));
    EXPECT_EQ(std::get<CGPoint>(ud[6].value), CGPointMake(1, 2));
    EXPECT_EQ(std::get<CGRect>(ud[7].value), CGRectMake(1, 2, 3, 4));
    EXPECT_EQ(std::get<LayoutLocalizedString>(ud[8].value).key, "card.caption");

    ASSERT_EQ(card.outlets.size(), 1u);
    EXPECT_EQ(card.outlets[0].property, "amountLabel");
    EXPECT_EQ(card.outlets[0].destination, "lbl-1");
    ASSERT_EQ(card.actions.size(), 1u);
    EXPECT_EQ(card.actions[0].selector, "apply:");
    EXPECT_EQ(card.actions[0].destination, "-1");
    EXPECT_EQ(card.actions[0].eventType, "touchUpInside");
}

TEST(LayoutDocument, ReadsAStoryboardScene) {
    auto doc = parseLayoutDocument(R"(<?xml version="1.0" encoding="UTF-8"?>
<document type="com.apple.InterfaceBuilder3.CocoaTouch.Storyboard.XIB" version="3.0" initialViewController="vc-1">
    <scenes>
        <scene sceneID="s-1">
            <objects>
                <viewController id="vc-1" customClass="LoanViewController" customModule="App" sceneMemberID="viewController">
                    <view key="view" contentMode="scaleToFill" id="v-1">
                        <rect key="frame" x="0.0" y="0.0" width="390" height="844"/>
                    </view>
                    <connections>
                        <outlet property="header" destination="v-1" id="o-1"/>
                    </connections>
                </viewController>
                <placeholder placeholderIdentifier="IBFirstResponder" id="fr-1" userLabel="First Responder" sceneMemberID="firstResponder"/>
            </objects>
            <point key="canvasLocation" x="0" y="0"/>
        </scene>
    </scenes>
</document>)",
                                   "Main.storyboard");
    ASSERT_TRUE(doc.problems.empty()) << problems(doc);
    EXPECT_EQ(doc.attributes["initialViewController"], "vc-1");
    ASSERT_EQ(doc.scenes.size(), 1u);
    EXPECT_EQ(doc.scenes[0].sceneID, "s-1");
    ASSERT_EQ(doc.scenes[0].objects.size(), 2u);
    const LayoutObject& vc = doc.scenes[0].objects[0];
    EXPECT_EQ(vc.customClass, "LoanViewController");
    ASSERT_EQ(vc.subviews.size(), 1u);
    EXPECT_EQ(vc.subviews[0].key, "view");
    EXPECT_EQ(vc.subviews[0].line, 7);
    EXPECT_EQ(vc.subviews[0].frame, CGRectMake(0, 0, 390, 844));
    EXPECT_EQ(vc.outlets.size(), 1u);
}

// A document with one `body` line inside a view; the rest of the document must survive.
std::string xibWith(const std::string& body) {
    return "<document type=\"com.apple.InterfaceBuilder3.CocoaTouch.XIB\">\n<objects>\n"
           "<view id=\"root\">\n" +
           body +
           "\n<rect key=\"frame\" x=\"0\" y=\"0\" width=\"10\" "
           "height=\"10\"/>\n</view>\n</objects>\n</document>\n";
}

TEST(LayoutDocument, ReportsWhatItDoesNotUnderstandAndKeepsTheRest) {
    struct Case {
        std::string body;
        std::string words;
    } cases[] = {
        {"<hologram id=\"h\"/>", "<hologram> not understood"},
        {"<subviews><hologram id=\"h\"/></subviews>", "<hologram> not understood"},
        {"<userDefinedRuntimeAttributes><userDefinedRuntimeAttribute type=\"range\" "
         "keyPath=\"r\" value=\"1\"/></userDefinedRuntimeAttributes>",
         "not understood"},
        {"<constraints><constraint firstAttribute=\"diagonal\" constant=\"1\" "
         "id=\"c\"/></constraints>",
         "\"diagonal\" not understood"},
        {"<constraints><constraint firstAttribute=\"top\" secondItem=\"ghost\" "
         "secondAttribute=\"top\" id=\"c\"/></constraints>",
         "unknown item \"ghost\""},
        {"<connections><outlet property=\"x\" destination=\"ghost\" id=\"o\"/></connections>",
         "unknown object \"ghost\""},
        {"<userDefinedRuntimeAttributes><userDefinedRuntimeAttribute type=\"image\" "
         "keyPath=\"icon\" value=\"../../etc/passwd\"/></userDefinedRuntimeAttributes>",
         "refused"},
        {"<subviews><imageView image=\"/etc/passwd\" id=\"i\"/></subviews>", "refused"},
        {"<subviews><label id=\"l\" sparkle=\"yes\"/></subviews>",
         "attribute sparkle not understood"},
        {"<subviews><view id=\"v\">stray words</view></subviews>", "text inside <view>"},
        {"<userDefinedRuntimeAttributes><userDefinedRuntimeAttribute type=\"string\" "
         "keyPath=\"a;rm -rf\" value=\"x\"/></userDefinedRuntimeAttributes>",
         "key path"},
    };
    for (const auto& c : cases) {
        auto doc = parseLayoutDocument(xibWith(c.body), "Odd.xib");
        EXPECT_FALSE(doc.refused) << c.body;
        EXPECT_TRUE(mentions(doc, 4, c.words)) << c.body << "\n" << problems(doc);
        ASSERT_FALSE(doc.problems.empty()) << c.body;
        EXPECT_EQ(doc.problems.front().file, "Odd.xib");
        ASSERT_EQ(doc.objects.size(), 1u) << c.body;
        EXPECT_EQ(doc.objects[0].frame, CGRectMake(0, 0, 10, 10)) << c.body;
        EXPECT_TRUE(doc.objects[0].constraints.empty() && doc.objects[0].userDefined.empty() &&
                    doc.objects[0].outlets.empty())
            << c.body;
    }
    auto doc = parseLayoutDocument(xibWith("<hologram id=\"h\"/>"), "Odd.xib");
    ASSERT_FALSE(doc.problems.empty());
    EXPECT_EQ(doc.problems.front().describe(), "Odd.xib:4: <hologram> not understood");
}

TEST(LayoutDocument, DropsBadValuesWithTheirLine) {
    struct Case {
        std::string body;
        std::string words;
    } cases[] = {
        {"<subviews><view id=\"v\"><rect key=\"frame\" x=\"1e300\" y=\"0\" width=\"1\" "
         "height=\"1\"/></view></subviews>",
         "out of range"},
        {"<subviews><view id=\"v\"><rect key=\"frame\" x=\"nan\" y=\"0\" width=\"1\" "
         "height=\"1\"/></view></subviews>",
         "not a number"},
        {"<constraints><constraint firstAttribute=\"top\" constant=\"99999999999\" "
         "id=\"c\"/></constraints>",
         "out of range"},
        {"<constraints><constraint firstAttribute=\"top\" multiplier=\"1:0\" "
         "id=\"c\"/></constraints>",
         "multiplier"},
        {"<subviews><view id=\"root\"/></subviews>", "already used on line 3"},
    };
    for (const auto& c : cases) {
        auto doc = parseLayoutDocument(xibWith(c.body), "Bad.xib");
        EXPECT_TRUE(mentions(doc, 4, c.words)) << c.body << "\n" << problems(doc);
        ASSERT_EQ(doc.objects.size(), 1u);
        EXPECT_TRUE(doc.objects[0].constraints.empty()) << c.body;
        for (const auto& sub : doc.objects[0].subviews)
            EXPECT_FALSE(sub.frame) << c.body;
        if (c.words.find("already") != std::string::npos) {
            EXPECT_TRUE(doc.objects[0].subviews.empty());
        }
    }
}

TEST(LayoutDocument, RefusesHostileDocumentsWithFileAndLine) {
    std::string deep = "<document type=\"com.apple.InterfaceBuilder3.CocoaTouch.XIB\"><objects>\n";
    for (int i = 0; i < 10000; ++i)
        deep += "<view id=\"v" + std::to_string(i) + "\"><subviews>";
    for (int i = 0; i < 10000; ++i)
        deep += "</subviews></view>";
    deep += "</objects></document>";

    std::string views64 =
        "<document type=\"com.apple.InterfaceBuilder3.CocoaTouch.XIB\"><objects>\n";
    for (int i = 0; i < 80; ++i)
        views64 += "<view id=\"v" + std::to_string(i) + "\"><subviews>\n";
    for (int i = 0; i < 80; ++i)
        views64 += "</subviews></view>";
    views64 += "</objects></document>";

    std::string huge = xibWith(std::string(20u << 20, ' '));

    struct Case {
        std::string name, xml;
        int line;
        std::string words;
        bool refused;
    } cases[] = {
        {"malformed",
         "<document type=\"com.apple.InterfaceBuilder3.CocoaTouch.XIB\">\n<objects>\n<view "
         "id=\"a\">\n</objects>\n",
         4, "malformed XML", true},
        {"entities",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n<!ENTITY lol \"lol\">\n<!ENTITY lol2 "
         "\"&lol;&lol;&lol;\">\n]>\n<document type=\"com.apple.InterfaceBuilder3.CocoaTouch.XIB\">"
         "<objects><label id=\"l\" text=\"&lol2;\"/></objects></document>",
         2, "DOCTYPE", true},
        {"not a layout", "<html><body/></html>", 1, "not an interface-builder document", true},
        {"depth 10000", deep, 2, "nested more than", true},
        {"views 80 deep", views64, 66, "views nested more than 64", false},
        {"20 MiB", huge, 1, "larger than", true},
    };
    for (const auto& c : cases) {
        auto doc = parseLayoutDocument(c.xml, "Evil.xib");
        EXPECT_EQ(doc.refused, c.refused) << c.name;
        EXPECT_TRUE(mentions(doc, c.line, c.words)) << c.name << "\n" << problems(doc);
        if (c.refused) {
            EXPECT_TRUE(doc.objects.empty()) << c.name;
            EXPECT_TRUE(doc.scenes.empty()) << c.name;
        }
    }
}

TEST(LayoutDocument, BoundsFloodsOfElementsAndOfProblems) {
    std::string many;
    for (int i = 0; i < 5000; ++i)
        many += "<hologram/>";
    auto doc = parseLayoutDocument(xibWith(many), "Noisy.xib");
    EXPECT_FALSE(doc.refused);
    ASSERT_LE(doc.problems.size(), 1001u);
    EXPECT_EQ(doc.problems.back().message, "4000 further problems not listed");
    EXPECT_EQ(doc.objects.size(), 1u);

    std::string flood;
    for (int i = 0; i < 250000; ++i)
        flood += "<a/>";
    doc = parseLayoutDocument(xibWith(flood), "Flood.xib");
    EXPECT_TRUE(doc.refused);
    EXPECT_TRUE(mentions(doc, 4, "more than 200000 elements")) << problems(doc);
}

TEST(LayoutDocument, ReadsAFileAndRefusesOneTooLargeUnread) {
    auto dir = std::filesystem::temp_directory_path() / "pelmora-layout-document-tests";
    std::filesystem::create_directories(dir);
    auto small = (dir / "Card.xib").string();
    std::ofstream(small) << kXib;
    auto doc = readLayoutDocument(small);
    EXPECT_TRUE(doc.problems.empty()) << problems(doc);
    EXPECT_EQ(doc.objects.size(), 2u);

    auto big = (dir / "Big.xib").string();
    {
        std::ofstream out(big, std::ios::binary);
        out.seekp(std::streamoff(20u << 20));
        out.put(' ');
    }
    doc = readLayoutDocument(big);
    EXPECT_TRUE(doc.refused);
    EXPECT_TRUE(mentions(doc, 1, "larger than"));
    ASSERT_FALSE(doc.problems.empty());
    EXPECT_EQ(doc.problems.front().file, big);

    doc = readLayoutDocument((dir / "Missing.xib").string());
    EXPECT_TRUE(doc.refused);
    EXPECT_FALSE(doc.problems.empty());
    std::filesystem::remove_all(dir);
}

} // namespace
