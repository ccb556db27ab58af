#include "platform/graphics/CGPath.h"
#include "platform/quartz/CAAnimation.h"
#include "platform/quartz/CALayer.h"
#include "platform/quartz/CAShapeLayer.h"
#include "platform/uikit/drawing/UIBezierPath.h"
#include "platform/uikit/drawing/UIColor.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

TEST(Geometry, RectHelpers) {
    CGRect r = CGRectMake(10, 20, 100, 40);
    EXPECT_EQ(CGRectGetMaxX(r), 110);
    EXPECT_EQ(CGRectGetMidY(r), 40);
    EXPECT_EQ(CGRectInset(r, -3, -3), CGRectMake(7, 17, 106, 46));
    EXPECT_EQ(CGRectInset(r, 60, 0), CGRectMake(60, 20, 0, 40)); // over-inset collapses
    EXPECT_EQ(CGRectStandardize(CGRectMake(10, 10, -4, -6)), CGRectMake(6, 4, 4, 6));
    EXPECT_TRUE(CGRectContainsPoint(r, {10, 20}));
    EXPECT_FALSE(CGRectContainsPoint(r, {110, 30})); // max edges are outside
    EXPECT_EQ(CGRectUnion(CGRectMake(0, 0, 10, 10), CGRectMake(20, 5, 5, 10)),
              CGRectMake(0, 0, 25, 15));
    EXPECT_TRUE(
        CGRectIsEmpty(CGRectIntersection(CGRectMake(0, 0, 10, 10), CGRectMake(20, 0, 5, 5))));
}

TEST(Geometry, AffineTransformsCompose) {
    CGAffineTransform t = CGAffineTransformConcat(CGAffineTransformMakeScale(2, 3),
                                                  CGAffineTransformMakeTranslation(5, 7));
    EXPECT_EQ(CGPointApplyAffineTransform({1, 1}, t), CGPointMake(7, 10));
    CGPoint back = CGPointApplyAffineTransform({7, 10}, CGAffineTransformInvert(t));
    EXPECT_DOUBLE_EQ(back.x, 1);
    EXPECT_DOUBLE_EQ(back.y, 1);
}

TEST(Colour, EqualityByComponentsAndAlphaVariants) {
    auto a = UIColor::colorWithRed(0.2, 0.4, 0.6, 1);
    auto b = UIColor::colorWithRed(0.2, 0.4, 0.6, 1);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->isEqual(*b));
    auto faded = a->colorWithAlphaComponent(0.5);
    EXPECT_EQ(faded->alpha(), 0.5);
    EXPECT_EQ(faded->red(), 0.2);
    EXPECT_FALSE(faded->isEqual(*a));
    EXPECT_TRUE(UIColor::clearColor()->isEqual(*UIColor::colorWithWhite(0, 0)));
    EXPECT_EQ(UIColor::colorWithRed(2, -1, NAN, 0.5)->CGColor(), (CGColor{1, 0, 0, 0.5}));
    EXPECT_TRUE(UIColorEqual(nullptr, nullptr));
    EXPECT_FALSE(UIColorEqual(a, nullptr));
}

TEST(Layer, FrameFollowsBoundsPositionAnchorAndTransform) {
    auto layer = CALayer::layer();
    layer->setFrame(CGRectMake(10, 20, 100, 40));
    EXPECT_EQ(layer->bounds(), CGRectMake(0, 0, 100, 40));
    EXPECT_EQ(layer->position(), CGPointMake(60, 40));
    layer->setAnchorPoint({0, 0});
    EXPECT_EQ(layer->frame(), CGRectMake(60, 40, 100, 40));
    layer->setAnchorPoint({0.5, 0.5});
    layer->setAffineTransform(CGAffineTransformMakeScale(2, 2));
    EXPECT_EQ(layer->frame(), CGRectMake(-40, 0, 200, 80));
    layer->setFrame(CGRectMake(0, 0, 10, 10)); // moves the centre, keeps the bounds
    EXPECT_EQ(layer->bounds().size, CGSizeMake(100, 40));
    EXPECT_EQ(layer->position(), CGPointMake(5, 5));
    layer->setFrame(CGRectMake(NAN, 0, INFINITY, 4)); // junk geometry stays finite
    EXPECT_TRUE(std::isfinite(layer->frame().origin.x));
}

TEST(Layer, TreeKeepsOrderAndRefusesCycles) {
    auto root = CALayer::layer(), a = CALayer::layer(), b = CALayer::layer(), c = CALayer::layer();
    root->addSublayer(a);
    root->addSublayer(b);
    root->insertSublayerBelow(c, b.get());
    EXPECT_EQ(root->sublayers(), (std::vector<CALayerRef>{a, c, b}));
    root->addSublayer(a); // re-adding moves to the front
    EXPECT_EQ(root->sublayers(), (std::vector<CALayerRef>{c, b, a}));
    a->addSublayer(root); // would make a cycle
    EXPECT_TRUE(a->sublayers().empty());
    b->addSublayer(c); // moving to another parent removes it from the first
    EXPECT_EQ(root->sublayers(), (std::vector<CALayerRef>{b, a}));
    EXPECT_EQ(c->superlayer(), b.get());
    c->removeFromSuperlayer();
    EXPECT_EQ(c->superlayer(), nullptr);
    {
        auto orphanParent = CALayer::layer();
        orphanParent->addSublayer(c);
    }
    EXPECT_EQ(c->superlayer(), nullptr); // a dead parent leaves no dangling pointer
}

TEST(Layer, PresentationCopyShowsTheModelWhereNothingAnimates) {
    auto layer = CALayer::layer();
    auto mask = CALayer::layer();
    auto image = std::make_shared<const CGImage>(CGImage{1, 1, 4, {0, 0, 0, 255}});
    layer->setBounds(CGRectMake(1, 2, 30, 40));
    layer->setPosition({5, 6});
    layer->setAnchorPoint({0.25, 0.75});
    layer->setAffineTransform(CGAffineTransformMakeRotation(0.5));
    layer->setZPosition(3);
    layer->setBackgroundColor(CGColor{0.1, 0.2, 0.3, 1});
    layer->setCornerRadius(7);
    layer->setMaskedCorners(kCALayerMinXMinYCorner);
    layer->setBorderWidth(2);
    layer->setBorderColor(std::nullopt);
    layer->setOpacity(0.8f);
    layer->setHidden(true);
    layer->setMasksToBounds(true);
    layer->setOpaque(true);
    layer->setShadowColor(CGColor{1, 0, 0, 1});
    layer->setShadowOpacity(0.4f);
    layer->setShadowOffset({2, 3});
    layer->setShadowRadius(9);
    layer->setShadowPath(CGPathCreateRoundedRect(CGRectMake(0, 0, 30, 40), 4));
    layer->setContents(image);
    layer->setContentsGravity(CALayerContentsGravity::topLeft);
    layer->setContentsScale(2);
    layer->setContentsTint(CGColor{0, 1, 0, 1});
    layer->setMask(mask);
    layer->name = "card";

    auto fade = CABasicAnimation::animationWithKeyPath("cornerRadius");
    fade->setFromValue(0.0);
    fade->setToValue(10.0);
    fade->setDuration(1);
    layer->addAnimation(fade, "round");
    auto shown = layer->presentationLayer();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown->cornerRadius(), layer->cornerRadius()); // the animated value
    EXPECT_EQ(shown->bounds(), layer->bounds());
    EXPECT_EQ(shown->position(), layer->position());
    EXPECT_EQ(shown->anchorPoint(), layer->anchorPoint());
    EXPECT_EQ(shown->affineTransform(), layer->affineTransform());
    EXPECT_EQ(shown->zPosition(), layer->zPosition());
    EXPECT_EQ(shown->backgroundColor(), layer->backgroundColor());
    EXPECT_EQ(shown->maskedCorners(), layer->maskedCorners());
    EXPECT_EQ(shown->borderWidth(), layer->borderWidth());
    EXPECT_EQ(shown->borderColor(), layer->borderColor());
    EXPECT_EQ(shown->opacity(), layer->opacity());
    EXPECT_EQ(shown->isHidden(), layer->isHidden());
    EXPECT_EQ(shown->masksToBounds(), layer->masksToBounds());
    EXPECT_EQ(shown->isOpaque(), layer->isOpaque());
    EXPECT_EQ(shown->shadowColor(), layer->shadowColor());
    EXPECT_EQ(shown->shadowOpacity(), layer->shadowOpacity());
    EXPECT_EQ(shown->shadowOffset(), layer->shadowOffset());
    EXPECT_EQ(shown->shadowRadius(), layer->shadowRadius());
    ASSERT_TRUE(shown->shadowPath().has_value());
    EXPECT_EQ(shown->shadowPath()->boundingBox(), layer->shadowPath()->boundingBox());
    EXPECT_EQ(shown->contents(), image);
    EXPECT_EQ(shown->contentsGravity(), layer->contentsGravity());
    EXPECT_EQ(shown->contentsScale(), layer->contentsScale());
    EXPECT_EQ(shown->contentsTint(), layer->contentsTint());
    EXPECT_EQ(shown->mask(), mask);
    EXPECT_EQ(shown->name, "card");
    // A copy of the layer alone: no tree, and the model keeps its own values.
    EXPECT_TRUE(shown->sublayers().empty());
    EXPECT_EQ(shown->modelLayer(), layer);
    EXPECT_EQ(layer->cornerRadius(), 7);
    layer->removeAllAnimations();
}

TEST(Layer, ConvertsPointsThroughTheTree) {
    auto root = CALayer::layer(), child = CALayer::layer(), grandchild = CALayer::layer();
    root->setFrame(CGRectMake(0, 0, 300, 300));
    child->setFrame(CGRectMake(50, 60, 100, 100));
    grandchild->setFrame(CGRectMake(10, 10, 20, 20));
    root->addSublayer(child);
    child->addSublayer(grandchild);
    EXPECT_EQ(grandchild->convertPointToLayer({0, 0}, root.get()), CGPointMake(60, 70));
    EXPECT_EQ(grandchild->convertPointFromLayer({60, 70}, root.get()), CGPointMake(0, 0));
    child->setBounds(CGRectMake(0, 30, 100, 100)); // scrolled content
    EXPECT_EQ(grandchild->convertPointToLayer({0, 0}, root.get()), CGPointMake(60, 40));
}

TEST(Layer, ShapeAndShadowDefaultsAsOnThePlatform) {
    auto layer = CALayer::layer();
    EXPECT_EQ(layer->shadowOpacity(), 0.0f);
    EXPECT_EQ(layer->shadowOffset(), CGSizeMake(0, -3));
    EXPECT_EQ(layer->shadowRadius(), 3);
    auto shape = CAShapeLayer::layer();
    EXPECT_EQ(shape->fillColor(), (CGColor{0, 0, 0, 1}));
    EXPECT_FALSE(shape->strokeColor().has_value());
    shape->setStrokeEnd(1.5);
    EXPECT_EQ(shape->strokeEnd(), 1.0);
    EXPECT_TRUE(shape->setValueForKey("strokeEnd", 0.25));
    EXPECT_EQ(shape->strokeEnd(), 0.25);
}

TEST(Path, RoundedRectsArcsAndHitTests) {
    CGPath rounded = CGPathCreateRoundedRect(CGRectMake(0, 0, 100, 40), 10);
    EXPECT_EQ(rounded.boundingBox(), CGRectMake(0, 0, 100, 40));
    EXPECT_TRUE(rounded.containsPoint({50, 20}));
    EXPECT_FALSE(rounded.containsPoint({1, 1})); // cut off by the corner
    EXPECT_TRUE(rounded.containsPoint({1, 20}));

    auto arc = UIBezierPath::bezierPathWithArcCenter({50, 50}, 20, -std::numbers::pi / 2,
                                                     3 * std::numbers::pi / 2, true);
    CGPoint end = arc->CGPath().currentPoint();
    EXPECT_NEAR(end.x, 50, 1e-9);
    EXPECT_NEAR(end.y, 30, 1e-9);
    CGRect box = arc->bounds();
    EXPECT_NEAR(CGRectGetMidX(box), 50, 1e-9);

    CGPath degenerate;
    degenerate.addArc({0, 0}, NAN, 0, 1, true);
    EXPECT_TRUE(degenerate.isEmpty());
}
