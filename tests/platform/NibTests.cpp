// Layout files decoded into views as a host's interface files are: classes by name, the coder,
// attributes through the setters, constraints, connections, awakeFromNib, storyboards and
// controllers' nibs, and hostile files refused with their line.
#include "platform/foundation/NSCoder.h"
#include "platform/uikit/controllers/UIViewController.h"
#include "platform/uikit/controls/UIButton.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/drawing/UIColor.h"
#include "platform/uikit/drawing/UIImage.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/nib/UINib.h"
#include "platform/uikit/nib/UIStoryboard.h"
#include "platform/uikit/text/UIFont.h"
#include "platform/uikit/text/UILabel.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::string>& journal() {
    static std::vector<std::string> log;
    return log;
}

} // namespace

// A view that writes down what the loader does to it, in order.
class NibProbeView : public UIView {
    NS_OBJECT(NibProbeView, UIView)
public:
    void initWithFrame(CGRect frame) override {
        super::initWithFrame(frame);
        journal().push_back("frame");
    }
    void initWithCoder(NSCoder& coder) override {
        super::initWithCoder(coder);
        journal().push_back("coder");
    }
    void setName(std::string name) {
        name_ = name;
        journal().push_back("name=" + name);
    }
    void didAddSubview(UIView* subview) override {
        auto* probe = dynamic_cast<NibProbeView*>(subview);
        journal().push_back(name_ + " adds " + (probe ? probe->name_ : subview->className()));
    }
    void setPartner(std::shared_ptr<NibProbeView> partner) {
        partner_ = partner;
        journal().push_back(name_ + " partner " + (partner ? partner->name_ : "nil"));
    }
    void awakeFromNib() override {
        journal().push_back(name_ + " awake, constraints " + std::to_string(constraints().size()));
    }
    void prepareForInterfaceBuilder() override { journal().push_back(name_ + " prepare"); }

    // One property of every user-defined attribute type.
    void setText(std::string v) { text = v; }
    void setNumber(double v) { number = v; }
    void setCount(long v) { count = v; }
    void setFlag(bool v) { flag = v; }
    void setColor(UIColorRef v) { color = v; }
    void setImage(UIImageRef v) { image = v; }
    void setSize(CGSize v) { size = v; }
    void setPoint(CGPoint v) { point = v; }
    void setRect(CGRect v) { rect = v; }
    void setOptionalText(std::optional<std::string> v) { optionalText = v; }

    std::string text;
    double number = 0;
    long count = 0;
    bool flag = false;
    UIColorRef color;
    UIImageRef image;
    CGSize size{};
    CGPoint point{};
    CGRect rect{};
    std::optional<std::string> optionalText = "unset";
    // Outlets between views are weak, as on the platform: a cycle keeps nothing alive.
    std::weak_ptr<NibProbeView> partner_;
    std::string name_;
};

NS_DEFINE_CLASS(NibProbeView, [](NSClass& c) {
    c.property("name", &NibProbeView::setName)
        .property("partner", &NibProbeView::setPartner)
        .property("text", &NibProbeView::setText)
        .property("number", &NibProbeView::setNumber)
        .property("count", &NibProbeView::setCount)
        .property("flag", &NibProbeView::setFlag)
        .property("color", &NibProbeView::setColor)
        .property("image", &NibProbeView::setImage)
        .property("size", &NibProbeView::setSize)
        .property("point", &NibProbeView::setPoint)
        .property("rect", &NibProbeView::setRect)
        .property("optionalText", &NibProbeView::setOptionalText);
})

// A File's Owner with outlets, an outlet collection and an action.
class NibProbeOwner : public UIViewController {
    NS_OBJECT(NibProbeOwner, UIViewController)
public:
    void setProbe(std::shared_ptr<NibProbeView> v) {
        probe = v;
        journal().push_back("owner outlet " + (v ? v->name_ : "nil"));
    }
    void setButton(std::shared_ptr<UIButton> b) { button = b; }
    void setRows(std::vector<std::shared_ptr<NSObject>> r) { rows = r; }
    void tapped(std::shared_ptr<NSObject> sender) {
        ++taps;
        lastSender = sender.get();
    }
    void viewDidLoad() override { journal().push_back("viewDidLoad"); }
    void awakeFromNib() override { journal().push_back("controller awake"); }

    std::shared_ptr<NibProbeView> probe;
    std::shared_ptr<UIButton> button;
    std::vector<std::shared_ptr<NSObject>> rows;
    int taps = 0;
    NSObject* lastSender = nullptr;
};

NS_DEFINE_CLASS(NibProbeOwner, [](NSClass& c) {
    c.property("probe", &NibProbeOwner::setProbe)
        .property("button", &NibProbeOwner::setButton)
        .property("rows", &NibProbeOwner::setRows)
        .method("tapped:", &NibProbeOwner::tapped);
})

// A class that cannot be decoded from a file.
class NibCoderlessView : public UIView {
    NS_OBJECT(NibCoderlessView, UIView)
public:
    void initWithCoder(NSCoder&) override { fatalError("init(coder:) has not been implemented"); }
};
NS_DEFINE_CLASS(NibCoderlessView, nullptr)

namespace {

namespace fs = std::filesystem;

std::string xib(const std::string& objects) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<document type="com.apple.InterfaceBuilder3.CocoaTouch.XIB" version="3.0" toolsVersion="21701" targetRuntime="iOS.CocoaTouch" useAutolayout="YES">
    <objects>
        <placeholder placeholderIdentifier="IBFilesOwner" id="-1" customClass="NibProbeOwner"/>
        <placeholder placeholderIdentifier="IBFirstResponder" id="-2" customClass="UIResponder"/>
)" + objects +
           R"(
    </objects>
</document>
)";
}

// Problems whose message contains `text`, as "line: message".
std::vector<std::string> problemsMatching(const UINib& nib, const std::string& text) {
    std::vector<std::string> found;
    for (const auto& p : nib.problems())
        if (p.message.find(text) != std::string::npos)
            found.push_back(std::to_string(p.line) + ": " + p.message);
    return found;
}

bool hasProblemOnLine(const std::vector<UINibProblem>& problems, int line,
                      const std::string& text) {
    for (const auto& p : problems)
        if (p.line == line && p.message.find(text) != std::string::npos) return true;
    return false;
}

std::string describeAll(const std::vector<UINibProblem>& problems) {
    std::string out;
    for (const auto& p : problems)
        out += p.describe() + "\n";
    return out;
}

template <class T> std::shared_ptr<T> first(const std::vector<std::shared_ptr<NSObject>>& objects) {
    return objects.empty() ? nullptr : std::dynamic_pointer_cast<T>(objects.front());
}

} // namespace

TEST(Nib, DecodesInThePlatformsOrder) {
    auto nib = UINib::nibWithData(xib(R"(
        <view id="root" customClass="NibProbeView">
            <rect key="frame" x="0" y="0" width="200" height="100"/>
            <subviews>
                <view id="child" customClass="NibProbeView">
                    <rect key="frame" x="0" y="0" width="10" height="10"/>
                    <userDefinedRuntimeAttributes>
                        <userDefinedRuntimeAttribute type="string" keyPath="name" value="child"/>
                    </userDefinedRuntimeAttributes>
                    <connections>
                        <outlet property="partner" destination="root" id="o1"/>
                    </connections>
                </view>
            </subviews>
            <constraints>
                <constraint firstItem="child" firstAttribute="leading" secondItem="root" secondAttribute="leading" id="c1"/>
            </constraints>
            <userDefinedRuntimeAttributes>
                <userDefinedRuntimeAttribute type="string" keyPath="name" value="ro"/>
                <userDefinedRuntimeAttribute type="string" keyPath="name" value="root"/>
            </userDefinedRuntimeAttributes>
            <connections>
                <outlet property="partner" destination="child" id="o2"/>
            </connections>
        </view>
        <view id="second" customClass="NibProbeView">
            <userDefinedRuntimeAttributes>
                <userDefinedRuntimeAttribute type="string" keyPath="name" value="second"/>
            </userDefinedRuntimeAttributes>
        </view>)"),
                                  "Order.xib", nullptr);
    auto owner = UIViewController::makeWithNibName<NibProbeOwner>();
    journal().clear();
    auto objects = nib->instantiateWithOwner(owner);
    ASSERT_EQ(objects.size(), 2u);
    const std::vector<std::string> expected = {
        // Each object: coder, then its attributes in file order, then its subviews, each
        // decoded whole before it is added.
        // (the platform's view coder initialiser runs the frame initialiser first)
        "frame", "coder", "name=ro", "name=root", "frame", "coder", "name=child", "root adds child",
        "frame", "coder", "name=second",
        // Connections after every object and constraint, in file order; a cycle is fine.
        "child partner root", "root partner child",
        // awakeFromNib last, children first, with the constraints in place.
        "child awake, constraints 0", "root awake, constraints 1", "second awake, constraints 0"};
    EXPECT_EQ(journal(), expected) << describeAll(nib->problems());
    EXPECT_TRUE(nib->problems().empty()) << describeAll(nib->problems());

    // A second instantiation makes new objects.
    auto again = nib->instantiateWithOwner(owner);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_NE(again[0].get(), objects[0].get());
}

TEST(Nib, AppliesElementAttributesAndMapsUnknownStringsToDefaults) {
    auto nib = UINib::nibWithData(xib(R"(
        <view id="root" alpha="0.5" hidden="YES" clipsSubviews="YES" tag="7" opaque="NO" contentMode="scaleAspectFit" userInteractionEnabled="NO" accessibilityIdentifier="screen" horizontalHuggingPriority="251" verticalCompressionResistancePriority="749">
            <rect key="frame" x="1" y="2" width="300" height="400"/>
            <color key="backgroundColor" red="1" green="0" blue="0" alpha="1" colorSpace="custom"/>
            <subviews>
                <label text="Amount" numberOfLines="2" textAlignment="center" lineBreakMode="wordWrap" enabled="NO" id="label">
                    <fontDescription key="fontDescription" type="boldSystem" pointSize="20"/>
                    <color key="textColor" white="0.5" alpha="1" colorSpace="calibratedWhite"/>
                </label>
                <button buttonType="system" contentHorizontalAlignment="left" selected="YES" id="button">
                    <state key="normal" title="Apply">
                        <color key="titleColor" systemColor="blackColor"/>
                    </state>
                    <state key="selected" title="Applied"/>
                </button>
                <imageView image="nowhere_icon" id="image"/>
                <stackView axis="vertical" spacing="8" alignment="center" distribution="fillEqually" id="stack">
                    <subviews>
                        <view id="s1"/>
                        <view id="s2"/>
                    </subviews>
                </stackView>
                <label text="x" textAlignment="sideways" lineBreakMode="fold" id="odd"/>
                <stackView axis="diagonal" distribution="random" id="oddStack"/>
            </subviews>
        </view>)"),
                                  "Attributes.xib", nullptr);
    auto root = first<UIView>(nib->instantiateWithOwner(nullptr));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->frame(), CGRectMake(1, 2, 300, 400));
    EXPECT_DOUBLE_EQ(root->alpha(), 0.5);
    EXPECT_TRUE(root->isHidden());
    EXPECT_TRUE(root->clipsToBounds());
    EXPECT_EQ(root->tag(), 7);
    EXPECT_FALSE(root->isOpaque());
    EXPECT_FALSE(root->isUserInteractionEnabled());
    EXPECT_EQ(root->contentMode(), UIViewContentMode::scaleAspectFit);
    EXPECT_EQ(root->accessibilityIdentifier(), "screen");
    EXPECT_EQ(root->contentHuggingPriorityForAxis(UILayoutConstraintAxis::horizontal), 251);
    EXPECT_EQ(root->contentCompressionResistancePriorityForAxis(UILayoutConstraintAxis::vertical),
              749);
    EXPECT_EQ(root->backgroundColor()->CGColor(), UIColor::colorWithRed(1, 0, 0, 1)->CGColor());
    EXPECT_TRUE(root->translatesAutoresizingMaskIntoConstraints()); // top level, file silent
    ASSERT_EQ(root->subviews().size(), 6u);

    auto label = std::dynamic_pointer_cast<UILabel>(root->subviews()[0]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "Amount");
    EXPECT_EQ(label->numberOfLines(), 2);
    EXPECT_EQ(label->textAlignment(), NSTextAlignment::center);
    EXPECT_EQ(label->lineBreakMode(), NSLineBreakMode::byWordWrapping);
    EXPECT_FALSE(label->isEnabled());
    EXPECT_DOUBLE_EQ(label->font()->pointSize(), 20);
    EXPECT_EQ(label->font()->fontName(), UIFont::boldSystemFontOfSize(20)->fontName());
    EXPECT_EQ(label->textColor()->CGColor(), UIColor::colorWithWhite(0.5, 1)->CGColor());

    auto button = std::dynamic_pointer_cast<UIButton>(root->subviews()[1]);
    ASSERT_TRUE(button);
    EXPECT_EQ(button->buttonType(), UIButtonType::system);
    EXPECT_EQ(button->titleForState(UIControlStateNormal), "Apply");
    EXPECT_EQ(button->titleForState(UIControlStateSelected), "Applied");
    EXPECT_EQ(button->currentTitle(), "Applied");
    EXPECT_EQ(button->titleColorForState(UIControlStateNormal)->CGColor(),
              UIColor::blackColor()->CGColor());
    EXPECT_EQ(button->contentHorizontalAlignment(), UIControlContentHorizontalAlignment::left);

    auto image = std::dynamic_pointer_cast<UIImageView>(root->subviews()[2]);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->image(), nullptr); // not in the bundle: nothing shown, and reported

    auto stack = std::dynamic_pointer_cast<UIStackView>(root->subviews()[3]);
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->axis(), UILayoutConstraintAxis::vertical);
    EXPECT_DOUBLE_EQ(stack->spacing(), 8);
    EXPECT_EQ(stack->alignment(), UIStackViewAlignment::center);
    EXPECT_EQ(stack->distribution(), UIStackViewDistribution::fillEqually);
    EXPECT_EQ(stack->arrangedSubviews().size(), 2u);

    // Unknown enumeration strings: the default, and a report naming the line.
    auto odd = std::dynamic_pointer_cast<UILabel>(root->subviews()[4]);
    EXPECT_EQ(odd->textAlignment(), NSTextAlignment::natural);
    EXPECT_EQ(odd->lineBreakMode(), NSLineBreakMode::byTruncatingTail);
    auto oddStack = std::dynamic_pointer_cast<UIStackView>(root->subviews()[5]);
    EXPECT_EQ(oddStack->axis(), UILayoutConstraintAxis::horizontal);
    EXPECT_EQ(oddStack->distribution(), UIStackViewDistribution::fill);
    for (const char* text : {"\"sideways\"", "\"fold\"", "\"diagonal\"", "\"random\""})
        EXPECT_EQ(problemsMatching(*nib, text).size(), 1u) << text;
    EXPECT_EQ(problemsMatching(*nib, "nowhere_icon").size(), 1u);
    EXPECT_TRUE(hasProblemOnLine(nib->problems(), 28, "sideways")) << describeAll(nib->problems());
}

TEST(Nib, UserDefinedAttributesOfEveryTypeGoThroughTheSetters) {
    auto nib = UINib::nibWithData(xib(R"(
        <view id="v" customClass="NibProbeView">
            <userDefinedRuntimeAttributes>
                <userDefinedRuntimeAttribute type="string" keyPath="text" value="hello"/>
                <userDefinedRuntimeAttribute type="number" keyPath="number"><real key="value" value="2.5"/></userDefinedRuntimeAttribute>
                <userDefinedRuntimeAttribute type="number" keyPath="count"><integer key="value" value="3"/></userDefinedRuntimeAttribute>
                <userDefinedRuntimeAttribute type="boolean" keyPath="flag" value="YES"/>
                <userDefinedRuntimeAttribute type="color" keyPath="color"><color key="value" red="0" green="0" blue="1" alpha="1"/></userDefinedRuntimeAttribute>
                <userDefinedRuntimeAttribute type="size" keyPath="size"><size key="value" width="10" height="20"/></userDefinedRuntimeAttribute>
                <userDefinedRuntimeAttribute type="point" keyPath="point"><point key="value" x="3" y="4"/></userDefinedRuntimeAttribute>
                <userDefinedRuntimeAttribute type="rect" keyPath="rect"><rect key="value" x="1" y="2" width="3" height="4"/></userDefinedRuntimeAttribute>
                <userDefinedRuntimeAttribute type="localizedString" keyPath="optionalText" value="Greeting"/>
                <userDefinedRuntimeAttribute type="nil" keyPath="optionalText"/>
                <userDefinedRuntimeAttribute type="number" keyPath="layer.cornerRadius"><real key="value" value="6"/></userDefinedRuntimeAttribute>
                <userDefinedRuntimeAttribute type="boolean" keyPath="number" value="YES"/>
                <userDefinedRuntimeAttribute type="string" keyPath="count" value="many"/>
                <userDefinedRuntimeAttribute type="string" keyPath="missingKey" value="x"/>
                <userDefinedRuntimeAttribute type="string" keyPath="layer.missing" value="x"/>
                <userDefinedRuntimeAttribute type="image" keyPath="image" value="no_such_image"/>
            </userDefinedRuntimeAttributes>
        </view>)"),
                                  "Attributes.xib", nullptr);
    auto v = first<NibProbeView>(nib->instantiateWithOwner(nullptr));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->text, "hello");
    EXPECT_DOUBLE_EQ(v->number, 1); // the Boolean that came later sets a number, as YES is 1
    EXPECT_EQ(v->count, 3);         // the string "many" was refused
    EXPECT_TRUE(v->flag);
    ASSERT_TRUE(v->color);
    EXPECT_EQ(v->color->CGColor(), UIColor::colorWithRed(0, 0, 1, 1)->CGColor());
    EXPECT_EQ(v->size, CGSizeMake(10, 20));
    EXPECT_EQ(v->point, CGPointMake(3, 4));
    EXPECT_EQ(v->rect, CGRectMake(1, 2, 3, 4));
    EXPECT_EQ(v->optionalText, std::nullopt); // the localised key, then nil, in file order
    EXPECT_DOUBLE_EQ(v->layer().cornerRadius(), 6);
    EXPECT_EQ(v->image, nullptr);

    const auto& p = nib->problems();
    EXPECT_TRUE(hasProblemOnLine(p, 21, "wrong type")) << describeAll(p);
    EXPECT_TRUE(hasProblemOnLine(p, 22, "missingKey")) << describeAll(p);
    EXPECT_TRUE(hasProblemOnLine(p, 23, "CALayer")) << describeAll(p);
    EXPECT_TRUE(hasProblemOnLine(p, 24, "no_such_image")) << describeAll(p);
    EXPECT_EQ(p.size(), 4u) << describeAll(p);
}

TEST(Nib, ConstraintsLayOutTheDecodedTree) {
    auto nib = UINib::nibWithData(xib(R"(
        <view id="root">
            <rect key="frame" x="0" y="0" width="200" height="100"/>
            <subviews>
                <view id="a"/>
                <view id="b" translatesAutoresizingMaskIntoConstraints="YES">
                    <rect key="frame" x="5" y="6" width="7" height="8"/>
                </view>
                <label text="Hi" id="margin"/>
            </subviews>
            <constraints>
                <constraint firstItem="a" firstAttribute="leading" secondItem="root" secondAttribute="leading" constant="10" id="c1"/>
                <constraint firstItem="a" firstAttribute="top" secondItem="root" secondAttribute="top" constant="20" id="c2"/>
                <constraint firstItem="a" firstAttribute="width" secondItem="root" secondAttribute="width" multiplier="1:4" id="c3"/>
                <constraint firstItem="a" firstAttribute="height" secondItem="a" secondAttribute="width" multiplier="0.5" identifier="aspect" id="c4"/>
                <constraint firstItem="margin" firstAttribute="trailing" secondItem="root" secondAttribute="trailingMargin" id="c5"/>
                <constraint firstItem="margin" firstAttribute="bottom" secondItem="root" secondAttribute="bottom" id="c6"/>
                <constraint firstItem="a" firstAttribute="width" relation="greaterThanOrEqual" constant="500" priority="250" id="c7"/>
                <constraint firstItem="a" firstAttribute="leading" secondItem="root" secondAttribute="top" id="bad1"/>
                <constraint firstItem="a" firstAttribute="top" constant="3" id="bad2"/>
            </constraints>
        </view>)"),
                                  "Layout.xib", nullptr);
    auto root = first<UIView>(nib->instantiateWithOwner(nullptr));
    ASSERT_TRUE(root);
    root->layoutIfNeeded();
    auto a = root->subviews()[0];
    auto b = root->subviews()[1];
    auto margin = root->subviews()[2];
    EXPECT_EQ(a->frame(), CGRectMake(10, 20, 50, 25));
    EXPECT_FALSE(a->translatesAutoresizingMaskIntoConstraints());
    EXPECT_TRUE(b->translatesAutoresizingMaskIntoConstraints()); // as the file says
    EXPECT_EQ(b->frame(), CGRectMake(5, 6, 7, 8));
    EXPECT_DOUBLE_EQ(margin->frame().origin.x + margin->frame().size.width, 192);
    EXPECT_DOUBLE_EQ(margin->frame().origin.y + margin->frame().size.height, 100);
    bool identified = false;
    for (const auto& c : a->constraints())
        identified = identified || c->identifier == "aspect";
    EXPECT_TRUE(identified);
    const auto& p = nib->problems();
    EXPECT_TRUE(hasProblemOnLine(p, 24, "different axes")) << describeAll(p);
    EXPECT_TRUE(hasProblemOnLine(p, 25, "width or height")) << describeAll(p);
    EXPECT_EQ(p.size(), 2u) << describeAll(p);
}

TEST(Nib, OutletsActionsAndExternalObjectsConnect) {
    auto nib = UINib::nibWithData(xib(R"(
        <placeholder placeholderIdentifier="IBExternalObject" userLabel="Session" id="ext"/>
        <view id="root" customClass="NibProbeView">
            <subviews>
                <button id="button">
                    <connections>
                        <action selector="tapped:" destination="-1" eventType="touchUpInside" id="a1"/>
                        <action selector="tapped:" destination="-1" eventType="touchUpSideways" id="a2"/>
                        <action selector="vanish:" destination="-1" eventType="touchDown" id="a3"/>
                        <action selector="copy:" destination="-2" eventType="valueChanged" id="a4"/>
                    </connections>
                </button>
                <view id="r1"/>
                <view id="r2"/>
            </subviews>
            <userDefinedRuntimeAttributes>
                <userDefinedRuntimeAttribute type="string" keyPath="name" value="root"/>
            </userDefinedRuntimeAttributes>
            <connections>
                <outlet property="partner" destination="ext" id="o0"/>
            </connections>
        </view>
        <placeholder placeholderIdentifier="IBFilesOwner" id="owner2" customClass="NibProbeOwner">
            <connections>
                <outlet property="probe" destination="root" id="o1"/>
                <outlet property="button" destination="button" id="o2"/>
                <outletCollection property="rows" destination="r2" id="o3"/>
                <outletCollection property="rows" destination="r1" id="o4"/>
                <outlet property="nothing" destination="root" id="o5"/>
            </connections>
        </placeholder>)"),
                                  "Connections.xib", nullptr);
    auto owner = UIViewController::makeWithNibName<NibProbeOwner>();
    auto session = NSObject::alloc<NibProbeView>();
    session->initWithFrame(CGRectZero);
    session->setName("session");
    UINib::Options options;
    options.externalObjects["Session"] = session;
    auto objects = nib->instantiateWithOwner(owner, options);
    ASSERT_EQ(objects.size(), 1u); // placeholders are not among the top-level objects
    auto root = first<NibProbeView>(objects);
    EXPECT_EQ(owner->probe, root);
    EXPECT_EQ(root->partner_.lock(), session);
    ASSERT_TRUE(owner->button);
    ASSERT_EQ(owner->rows.size(), 2u); // in file order
    EXPECT_EQ(owner->rows[0], root->subviews()[2]);
    EXPECT_EQ(owner->rows[1], root->subviews()[1]);

    // The action that connected runs on the user's event only; the others were refused.
    EXPECT_EQ(owner->taps, 0);
    owner->button->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(owner->taps, 1);
    EXPECT_EQ(owner->lastSender, owner->button.get());
    owner->button->sendActionsForControlEvents(UIControlEventTouchDown);
    EXPECT_EQ(owner->taps, 1);
    // First Responder: a nil target, found through the responder chain when sent.
    EXPECT_EQ(owner->button->actionsForTarget(nullptr, UIControlEventValueChanged),
              std::vector<std::string>{"copy:"});

    const auto& p = nib->problems();
    EXPECT_TRUE(hasProblemOnLine(p, 13, "touchUpSideways")) << describeAll(p);
    EXPECT_TRUE(hasProblemOnLine(p, 14, "does not respond to vanish:")) << describeAll(p);
    EXPECT_TRUE(hasProblemOnLine(p, 34, "\"nothing\"")) << describeAll(p);
    EXPECT_EQ(p.size(), 3u) << describeAll(p);

    // Without an owner or the external object, those connections are reported and skipped.
    auto bare = nib->instantiateWithOwner(nullptr);
    ASSERT_EQ(bare.size(), 1u);
    EXPECT_FALSE(problemsMatching(*nib, "no external object \"Session\"").empty());
    EXPECT_FALSE(problemsMatching(*nib, "File's Owner is nil").empty());
}

TEST(Nib, ClassesComeByNameAndFallBackToTheElementsClass) {
    auto nib = UINib::nibWithData(xib(R"(
        <view id="a" customClass="NibProbeView" customModule="App"/>
        <view id="b" customClass="NoSuchView"/>
        <button id="c" customClass="UILabel"/>
        <label id="d" customClass="UILabel"/>)"),
                                  "Classes.xib", nullptr);
    auto objects = nib->instantiateWithOwner(nullptr);
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(objects[0]->className(), "NibProbeView");
    EXPECT_EQ(objects[1]->className(), "UIView");
    EXPECT_EQ(objects[2]->className(), "UIButton");
    EXPECT_EQ(objects[3]->className(), "UILabel");
    const auto& p = nib->problems();
    EXPECT_TRUE(hasProblemOnLine(p, 8, "Unknown class NoSuchView")) << describeAll(p);
    EXPECT_TRUE(hasProblemOnLine(p, 9, "not a kind of UIButton")) << describeAll(p);
    EXPECT_EQ(p.size(), 2u) << describeAll(p);
}

TEST(Nib, DesignTimeBuildsByFrameAndPreparesForInterfaceBuilder) {
    auto nib = UINib::nibWithData(xib(R"(
        <view id="root" customClass="NibProbeView" alpha="0.25">
            <rect key="frame" x="0" y="0" width="80" height="40"/>
            <subviews>
                <label text="Preview" id="l"/>
            </subviews>
            <userDefinedRuntimeAttributes>
                <userDefinedRuntimeAttribute type="string" keyPath="name" value="root"/>
            </userDefinedRuntimeAttributes>
        </view>)"),
                                  "Design.xib", nullptr);
    UINib::Options options;
    options.designTime = true;
    journal().clear();
    auto root = first<NibProbeView>(nib->instantiateWithOwner(nullptr, options));
    ASSERT_TRUE(root);
    EXPECT_EQ(journal(), (std::vector<std::string>{"frame", "name=root", "root adds UILabel",
                                                   "root prepare"}));
    EXPECT_EQ(root->frame(), CGRectMake(0, 0, 80, 40));
    EXPECT_DOUBLE_EQ(root->alpha(), 0.25);
    auto label = std::dynamic_pointer_cast<UILabel>(root->subviews().at(0));
    EXPECT_EQ(label->text(), "Preview");
}

TEST(Nib, StoryboardScenesInstantiateByInitialAndIdentifier) {
    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<document type="com.apple.InterfaceBuilder3.CocoaTouch.Storyboard.XIB" version="3.0" toolsVersion="21701" targetRuntime="iOS.CocoaTouch" useAutolayout="YES" initialViewController="vc1">
    <scenes>
        <scene sceneID="s1">
            <objects>
                <viewController id="vc1" customClass="NibProbeOwner" title="Loans" sceneMemberID="viewController">
                    <view key="view" id="root" customClass="NibProbeView">
                        <rect key="frame" x="0" y="0" width="320" height="480"/>
                        <userDefinedRuntimeAttributes>
                            <userDefinedRuntimeAttribute type="string" keyPath="name" value="root"/>
                        </userDefinedRuntimeAttributes>
                    </view>
                    <connections>
                        <outlet property="probe" destination="root" id="o1"/>
                    </connections>
                </viewController>
                <placeholder placeholderIdentifier="IBFirstResponder" id="fr" sceneMemberID="firstResponder"/>
            </objects>
        </scene>
        <scene sceneID="s2">
            <objects>
                <viewController storyboardIdentifier="Details" id="vc2" sceneMemberID="viewController">
                    <view key="view" id="root2"/>
                </viewController>
            </objects>
        </scene>
    </scenes>
</document>
)";
    auto storyboard = UIStoryboard::storyboardWithData(text, "Main.storyboard", nullptr);
    journal().clear();
    auto initial =
        std::dynamic_pointer_cast<NibProbeOwner>(storyboard->instantiateInitialViewController());
    ASSERT_TRUE(initial) << describeAll(storyboard->problems());
    EXPECT_EQ(initial->title(), "Loans");
    EXPECT_FALSE(initial->isViewLoaded()); // the view waits for first use, as viewDidLoad does
    EXPECT_EQ(initial->view(), initial->probe);
    EXPECT_EQ(journal(), (std::vector<std::string>{"frame", "coder", "name=root",
                                                   "owner outlet root", "root awake, constraints 0",
                                                   "controller awake", "viewDidLoad"}));

    auto details = storyboard->instantiateViewControllerWithIdentifier("Details");
    ASSERT_TRUE(details);
    EXPECT_EQ(details->className(), "UIViewController");
    EXPECT_NE(storyboard->instantiateViewControllerWithIdentifier("Details"), details);
    EXPECT_EQ(storyboard->instantiateViewControllerWithIdentifier("Nope"), nullptr);
    EXPECT_TRUE(hasProblemOnLine(storyboard->problems(), 0, "\"Nope\""));
    EXPECT_EQ(storyboard->problems().size(), 1u) << describeAll(storyboard->problems());
}

namespace {

struct TempBundle {
    fs::path dir;
    explicit TempBundle(const std::string& name)
        : dir(fs::temp_directory_path() /
              ("pelmora-nib-" + name + "-" + std::to_string(::getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~TempBundle() { fs::remove_all(dir); }
    void write(const std::string& file, const std::string& text) const {
        std::ofstream(dir / file) << text;
    }
    NSBundleRef bundle() const { return NSBundle::bundleWithPath(dir.string()); }
};

const char* kOwnerView = R"(
        <view id="root" customClass="NibProbeView">
            <rect key="frame" x="0" y="0" width="100" height="50"/>
            <userDefinedRuntimeAttributes>
                <userDefinedRuntimeAttribute type="string" keyPath="name" value="screen"/>
            </userDefinedRuntimeAttributes>
        </view>
        <placeholder placeholderIdentifier="IBFilesOwner" id="owner" customClass="NibProbeOwner">
            <connections>
                <outlet property="view" destination="root" id="o1"/>
                <outlet property="probe" destination="root" id="o2"/>
            </connections>
        </placeholder>)";

} // namespace

TEST(Nib, ControllersLoadTheirNibFromABundle) {
    TempBundle temp("bundle");
    temp.write("Screen.xib", xib(kOwnerView));
    temp.write("NibProbeOwner.xib", xib(kOwnerView));
    temp.write("NoView.xib", xib("<view id=\"lonely\"/>"));
    auto bundle = temp.bundle();
    ASSERT_TRUE(bundle);

    auto named = UIViewController::makeWithNibName<NibProbeOwner>("Screen", bundle);
    EXPECT_EQ(named->view(), named->probe);
    EXPECT_EQ(named->view()->frame(), CGRectMake(0, 0, 100, 50));

    // No name but a bundle: the class's own name there.
    auto byClass = UIViewController::makeWithNibName<NibProbeOwner>(std::nullopt, bundle);
    EXPECT_EQ(byClass->view(), byClass->probe);
    ASSERT_TRUE(byClass->probe);

    // A nib that does not connect the view, and a missing one: a plain view.
    for (const char* name : {"NoView", "Missing"}) {
        auto controller = UIViewController::makeWithNibName<NibProbeOwner>(name, bundle);
        ASSERT_TRUE(controller->view()) << name;
        EXPECT_EQ(controller->probe, nullptr) << name;
    }

    EXPECT_TRUE(UINib::nibWithNibName("Screen", bundle));
    for (const char* name : {"../Screen", "/etc/passwd", "Screen.xib", ""})
        EXPECT_EQ(UINib::nibWithNibName(name, bundle), nullptr) << name;
    EXPECT_EQ(UINib::nibWithContentsOfFile((temp.dir / "nothing.xib").string(), bundle), nullptr);
    EXPECT_TRUE(UINib::nibWithContentsOfFile((temp.dir / "Screen.xib").string(), bundle));
}

TEST(Nib, HostileFilesAreRefusedOrBoundedWithTheirLine) {
    struct Case {
        const char* name;
        std::string text;
        int line;
        const char* message;
    };
    std::string deep = "<?xml version=\"1.0\"?>\n";
    for (int i = 0; i < 5000; ++i)
        deep += "<a>";
    const std::vector<Case> cases = {
        {"malformed", xib("<view id=\"v\">"), 0, ""},
        {"entities",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE d [<!ENTITY a \"aaaa\"><!ENTITY b \"&a;&a;\">]>\n"
         "<document type=\"com.apple.InterfaceBuilder3.CocoaTouch.XIB\"/>",
         2, ""},
        {"deep", deep, 0, ""},
        {"not a layout", "<html><body/></html>", 1, ""},
    };
    for (const auto& c : cases) {
        auto nib = UINib::nibWithData(c.text, "Hostile.xib", nullptr);
        ASSERT_TRUE(nib) << c.name;
        EXPECT_TRUE(nib->isRefused()) << c.name;
        EXPECT_FALSE(nib->problems().empty()) << c.name;
        EXPECT_EQ(nib->problems().front().file, "Hostile.xib") << c.name;
        if (c.line > 0) {
            EXPECT_EQ(nib->problems().front().line, c.line) << c.name;
        }
        EXPECT_TRUE(nib->instantiateWithOwner(nullptr).empty()) << c.name;
    }

    // Floods within the reader's limits are bounded by the decoder's.
    std::string views;
    for (int i = 0; i < 10'050; ++i)
        views += "<view id=\"v" + std::to_string(i) + "\"/>\n";
    auto flood = UINib::nibWithData(xib(views), "Flood.xib", nullptr);
    EXPECT_EQ(flood->instantiateWithOwner(nullptr).size(), 10'000u);
    EXPECT_EQ(problemsMatching(*flood, "too many objects").size(), 1u);
}

TEST(NibDeathTest, AClassThatCannotBeDecodedStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto nib = UINib::nibWithData(xib(R"(<view id="v" customClass="NibCoderlessView"/>)"),
                                  "Stops.xib", nullptr);
    EXPECT_DEATH(nib->instantiateWithOwner(nullptr),
                 "Fatal error: init\\(coder:\\) has not been implemented");
    // At design time the coder is not used, so the class builds.
    UINib::Options design;
    design.designTime = true;
    EXPECT_EQ(nib->instantiateWithOwner(nullptr, design).size(), 1u);
}
