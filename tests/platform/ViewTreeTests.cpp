#include "platform/foundation/NSBundle.h"
#include "platform/uikit/view/UIScreen.h"
#include "platform/uikit/view/UIView.h"
#include "platform/uikit/view/UIWindow.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

class RecordingView : public UIView {
    NS_OBJECT(RecordingView, UIView)
public:
    void didMoveToWindow() override { ++windowMoves; }
    void layoutSubviews() override { ++layouts; }
    void tintColorDidChange() override { ++tintChanges; }
    int windowMoves = 0;
    int layouts = 0;
    int tintChanges = 0;
};

} // namespace

NS_DEFINE_CLASS(RecordingView, nullptr)

TEST(ViewTree, SubviewsMirrorSublayers) {
    auto parent = UIView::makeWithFrame(CGRectMake(0, 0, 200, 200));
    auto a = UIView::makeWithFrame(), b = UIView::makeWithFrame(), c = UIView::makeWithFrame();
    auto extra = CALayer::layer();
    parent->addSubview(a);
    parent->layer().addSublayer(extra); // a layer of the view's own
    parent->addSubview(b);
    parent->insertSubviewAtIndex(c, 1);
    EXPECT_EQ(parent->subviews(), (std::vector<UIViewRef>{a, c, b}));
    EXPECT_EQ(parent->layer().sublayers(),
              (std::vector<CALayerRef>{a->layerRef(), extra, c->layerRef(), b->layerRef()}));
    parent->bringSubviewToFront(a.get());
    EXPECT_EQ(parent->subviews().back(), a);
    a->removeFromSuperview();
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(a->layer().superlayer(), nullptr);
    c->addSubview(parent); // a cycle is refused
    EXPECT_TRUE(c->subviews().empty());
}

// Views and layers place a child the same way: at an index, below or above a sibling (on top
// when the sibling is not a child), and a child already there moves rather than doubles.
TEST(ViewTree, ViewsAndLayersPlaceChildrenAlike) {
    enum class Op { add, atIndex, below, above };
    struct Case {
        Op op;
        char child;   // 'd' is new; a, b, c are already children
        char sibling; // for below and above; '?' is not a child
        std::size_t index;
        std::string expected;
    };
    const Case table[] = {
        {Op::add, 'd', 0, 0, "abcd"},     {Op::add, 'a', 0, 0, "bca"},
        {Op::atIndex, 'd', 0, 1, "adbc"}, {Op::atIndex, 'd', 0, 99, "abcd"},
        {Op::atIndex, 'c', 0, 0, "cab"},  {Op::atIndex, 'a', 0, 2, "bac"},
        {Op::below, 'd', 'c', 0, "abdc"}, {Op::above, 'd', 'a', 0, "adbc"},
        {Op::below, 'd', '?', 0, "abcd"}, {Op::above, 'd', '?', 0, "abcd"},
        {Op::above, 'a', 'c', 0, "bca"},  {Op::below, 'c', 'a', 0, "cab"},
        {Op::below, 'a', 'c', 0, "bac"},  {Op::above, 'c', 'a', 0, "acb"},
        {Op::above, 'b', 'b', 0, "abc"},  {Op::below, 'b', 'b', 0, "abc"},
    };
    for (const auto& [op, child, sibling, index, expected] : table) {
        SCOPED_TRACE(::testing::Message()
                     << int(op) << ' ' << child << ' ' << sibling << ' ' << index);
        auto parent = UIView::makeWithFrame();
        std::map<char, UIViewRef> views;
        std::map<char, CALayerRef> layers;
        for (char name : std::string("abcd?")) {
            views[name] = UIView::makeWithFrame();
            layers[name] = CALayer::layer();
            layers[name]->name = std::string(1, name);
        }
        auto root = CALayer::layer();
        for (char name : std::string("abc")) {
            parent->addSubview(views[name]);
            root->addSublayer(layers[name]);
        }
        switch (op) {
        case Op::add:
            parent->addSubview(views[child]);
            root->addSublayer(layers[child]);
            break;
        case Op::atIndex:
            parent->insertSubviewAtIndex(views[child], index);
            root->insertSublayerAtIndex(layers[child], index);
            break;
        case Op::below:
            parent->insertSubviewBelowSubview(views[child], views[sibling].get());
            root->insertSublayerBelow(layers[child], layers[sibling].get());
            break;
        case Op::above:
            parent->insertSubviewAboveSubview(views[child], views[sibling].get());
            root->insertSublayerAbove(layers[child], layers[sibling].get());
            break;
        }
        std::string viewOrder, layerOrder;
        std::vector<CALayerRef> mirrored;
        for (const UIViewRef& view : parent->subviews()) {
            for (auto& [name, candidate] : views)
                if (candidate == view) viewOrder += name;
            mirrored.push_back(view->layerRef());
        }
        for (const CALayerRef& layer : root->sublayers())
            layerOrder += layer->name;
        EXPECT_EQ(viewOrder, expected);
        EXPECT_EQ(layerOrder, expected);
        EXPECT_EQ(parent->layer().sublayers(), mirrored); // the view's layers follow its views
    }
}

TEST(ViewTree, WindowAndTintPropagate) {
    auto window = UIWindow::makeOnMainScreen();
    auto container = UIView::makeWithFrame();
    auto leaf = UIView::makeWithFrame<RecordingView>();
    container->addSubview(leaf);
    EXPECT_EQ(leaf->window(), nullptr);
    window->addSubview(container);
    EXPECT_EQ(leaf->window(), window.get());
    EXPECT_EQ(leaf->windowMoves, 1);
    container->setTintColor(UIColor::blackColor());
    EXPECT_TRUE(leaf->tintColor()->isEqual(*UIColor::blackColor()));
    EXPECT_EQ(leaf->tintChanges, 1);
    container->removeFromSuperview();
    EXPECT_EQ(leaf->window(), nullptr);
    EXPECT_EQ(leaf->windowMoves, 2);
}

TEST(ViewTree, LayoutRunsWhereAskedAndWhereBoundsChanged) {
    auto root = UIView::makeWithFrame<RecordingView>(CGRectMake(0, 0, 100, 100));
    auto child = UIView::makeWithFrame<RecordingView>(CGRectMake(0, 0, 10, 10));
    root->addSubview(child);
    root->layoutIfNeeded();
    int rootLayouts = root->layouts, childLayouts = child->layouts;
    root->layoutIfNeeded();
    EXPECT_EQ(root->layouts, rootLayouts); // nothing asked: nothing runs
    child->setFrame(CGRectMake(0, 0, 20, 10));
    root->layoutIfNeeded();
    EXPECT_EQ(child->layouts, childLayouts + 1);
    child->setFrame(CGRectMake(5, 5, 20, 10)); // a move alone needs no layout
    root->layoutIfNeeded();
    EXPECT_EQ(child->layouts, childLayouts + 1);
}

TEST(ViewTree, FramePlacedSubviewsFollowTheirMasksWhenTheSuperviewResizes) {
    using Mask = unsigned;
    struct Case {
        Mask mask;
        CGRect after; // the child (10, 20, 30, 40) once the parent grows from 100 x 100 by 60 x 30
    };
    const Case cases[] = {
        {UIViewAutoresizingNone, CGRectMake(10, 20, 30, 40)},
        {UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight,
         CGRectMake(10, 20, 90, 70)},
        {UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleTopMargin,
         CGRectMake(70, 50, 30, 40)},
        // Margins and width share the change in proportion: 10 : 30 : 60 of 60 points.
        {UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleWidth |
             UIViewAutoresizingFlexibleRightMargin,
         CGRectMake(16, 20, 48, 40)},
    };
    for (const auto& c : cases) {
        auto parent = UIView::makeWithFrame(CGRectMake(0, 0, 100, 100));
        auto child = UIView::makeWithFrame(CGRectMake(10, 20, 30, 40));
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame(CGRectMake(0, 0, 160, 130));
        EXPECT_EQ(child->frame(), c.after) << "mask " << c.mask;
    }

    // A transform (a view sliding in) keeps its offset; placement by constraints and a parent
    // that does not autoresize are left alone.
    auto parent = UIView::makeWithFrame(CGRectMake(0, 0, 100, 100));
    auto sliding = UIView::makeWithFrame(CGRectMake(0, 0, 100, 100));
    sliding->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    sliding->setTransform(CGAffineTransformMakeTranslation(0, 50));
    auto constrained = UIView::makeWithFrame(CGRectMake(0, 0, 10, 10));
    constrained->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    constrained->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent->addSubview(sliding);
    parent->addSubview(constrained);
    parent->setBounds(CGRectMake(0, 0, 200, 100));
    EXPECT_EQ(sliding->frame(), CGRectMake(0, 50, 200, 100));
    EXPECT_EQ(constrained->bounds().size, CGSizeMake(10, 10));
    parent->setAutoresizesSubviews(false);
    parent->setBounds(CGRectMake(0, 0, 300, 100));
    EXPECT_EQ(sliding->bounds().size.width, 200);
}

TEST(ViewTree, SafeAreaComesFromTheWindowWhereTheViewOverlapsIt) {
    auto window = UIWindow::makeOnMainScreen();
    auto full = UIView::makeWithFrame(window->bounds());
    auto middle = UIView::makeWithFrame(CGRectMake(0, 300, 390, 100));
    window->addSubview(full);
    window->addSubview(middle);
    EXPECT_EQ(full->safeAreaInsets(), UIEdgeInsetsMake(47, 0, 34, 0));
    EXPECT_EQ(middle->safeAreaInsets(), UIEdgeInsetsZero);
}

TEST(ViewTree, CoderInitialiserReadsTheViewsOwnAttributes) {
    auto coder = NSCoder::coderWithValues({{"frame", CGRectMake(1, 2, 3, 4)},
                                           {"backgroundColor", UIColor::blackColor()},
                                           {"hidden", true},
                                           {"tag", 7}});
    auto view = UIView::makeWithCoder(*coder);
    EXPECT_EQ(view->frame(), CGRectMake(1, 2, 3, 4));
    EXPECT_TRUE(view->isHidden());
    EXPECT_EQ(view->tag(), 7);
    EXPECT_FALSE(view->translatesAutoresizingMaskIntoConstraints());
    EXPECT_TRUE(view->setValueForKey("alpha", 0.5));
    EXPECT_EQ(view->alpha(), 0.5);
}

TEST(Device, VersionChecks) {
    auto device = UIDevice::currentDevice();
    std::string saved = device->systemVersion();
    const std::tuple<const char*, int, int, bool> table[] = {
        {"15.0", 15, 0, true}, {"14.8", 15, 0, false}, {"16.1", 15, 0, true},
        {"13.0", 13, 0, true}, {"12.9", 13, 0, false}, {"junk", 13, 0, false},
    };
    for (auto [version, major, minor, expected] : table) {
        device->setSystemVersion(version);
        EXPECT_EQ(device->isOperatingSystemAtLeastVersion(major, minor), expected) << version;
    }
    device->setSystemVersion(saved);
}

TEST(Bundle, ResourcesAreFoundByNameOnlyInsideTheBundle) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(PELMORA_TEST_OUTPUT_DIR) / "bundle-names";
    fs::create_directories(dir / "inner");
    std::ofstream(dir / "icon.png") << "x";
    std::ofstream(dir.parent_path() / "outside.png") << "x";
    auto bundle = NSBundle::bundleWithPath(dir.string());
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(bundle->pathForResource("icon", "png").has_value());
    EXPECT_TRUE(bundle->pathForResource("inner", "").has_value());
    for (const char* name :
         {"../outside", "inner/../icon", "", ".", "..", "/etc/passwd", "icon\\x", "missing"}) {
        EXPECT_FALSE(bundle->pathForResource(name, "png").has_value()) << name;
    }
    EXPECT_FALSE(bundle->pathForResource("icon", "png/../../outside.png").has_value());
    EXPECT_FALSE(bundle->pathForResource(std::string("icon\0x", 6), "png").has_value());
    EXPECT_EQ(NSBundle::bundleWithPath((dir / "icon.png").string()), nullptr);
    EXPECT_EQ(NSBundle::bundleWithPath((dir / "nope").string()), nullptr);
}
