#pragma once

#include "PelmoraDesignSystem/foundations/PelmoraLabel.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/events/UIGestureRecognizer.h"
#include "platform/uikit/view/UIView.h"

#include <cstddef>
#include <memory>
#include <string>

class PelmoraDecorativeCard;

/// What a `PelmoraDecorativeCard` tells its host.
class PELMORA_EXPORT PelmoraDecorativeCardDelegate {
public:
    /// A tap anywhere on the card.
    virtual void decorativeCardTapped(PelmoraDecorativeCard& card) = 0;

protected:
    ~PelmoraDecorativeCardDelegate() = default;
};

/// A tappable white card (corners of 8, the standard shadow) that leads into a feature or a
/// promotion: a 64 × 64 illustration 16 in from the top-left corner and, 16 to its right, a
/// title (medium 16, neutrals100) over a subtitle (regular 14, text80), both wrapping, 16 short
/// of the right edge.
///
/// Its height is its intrinsic height: the two texts' heights, or the icon's 64 when that is
/// more, plus 16 above and below (so 96 with one line of each). Its width is whatever the host
/// gives it. Every layout pass measures again, so a text that wraps makes the card taller.
///
/// Built by `awakeFromNib` (or `prepareForInterfaceBuilder`), which also adds the tap
/// handling; a host that makes the card in code wakes it itself. `title`, `subtitle` and
/// `icon` show at once, before or after waking.
///
/// Interface-file attributes: "title", "subtitle" (strings), "icon" (image).
class PELMORA_EXPORT PelmoraDecorativeCard : public UIView {
    NS_OBJECT(PelmoraDecorativeCard, UIView)
public:
    /// The initial values ("" texts, an empty icon, no delegate), not shown; builds nothing.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    /// Appearance, layout and the tap recognizer. Only the first wake builds.
    void awakeFromNib() override;
    void prepareForInterfaceBuilder() override;

    void layoutSubviews() override;
    /// The frame's width; the height as above, from a layout pass run now.
    CGSize intrinsicContentSize() const override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::string& subtitle() const { return subtitle_; }
    void setSubtitle(std::string subtitle);
    const UIImageRef& icon() const { return icon_; }
    void setIcon(UIImageRef icon);

    /// Held weakly.
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_ = std::shared_ptr<PelmoraDecorativeCardDelegate>(delegate, delegate.get());
    }
    void setDelegate(std::nullptr_t) { delegate_.reset(); }
    std::shared_ptr<PelmoraDecorativeCardDelegate> delegate() const { return delegate_.lock(); }

    /// The tap recognizer's action ("cardTapped:"): tells a live delegate.
    void cardTapped(std::shared_ptr<UIGestureRecognizer> sender);

    // The subviews, made on first use.
    const std::shared_ptr<UIImageView>& iconImageView();
    const std::shared_ptr<PelmoraLabel>& titleLabel();
    const std::shared_ptr<PelmoraLabel>& subtitleLabel();

protected:
    PelmoraDecorativeCard() = default;

private:
    void setDefaults();
    void build();
    void setupAppearance();
    void setupLayout();

    std::string title_;
    std::string subtitle_;
    UIImageRef icon_;
    std::weak_ptr<PelmoraDecorativeCardDelegate> delegate_;
    bool isBuilt_ = false;

    std::shared_ptr<UIImageView> iconImageView_;
    std::shared_ptr<PelmoraLabel> titleLabel_;
    std::shared_ptr<PelmoraLabel> subtitleLabel_;
};
