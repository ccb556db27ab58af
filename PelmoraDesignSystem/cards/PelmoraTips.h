#pragma once

#include "PelmoraDesignSystem/foundations/PelmoraLabel.h"
#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/events/UIGestureRecognizer.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/view/UIView.h"

#include <cstddef>
#include <memory>
#include <string>

class PelmoraTips;

/// What a `PelmoraTips` tells its host.
class PELMORA_EXPORT PelmoraTipsDelegate {
public:
    /// The link text was tapped.
    virtual void tipsLinkTapped(PelmoraTips& tips) = 0;

protected:
    ~PelmoraTipsDelegate() = default;
};

/// A small note: pale yellow (yellow10) with a 1-point yellow50 border and corners of 4, a
/// wrapping body text (regular 14, text100) and under it, 4 apart, an optional link text
/// (regular 14, blue50); 16 inside the border. A tap on the link text tells the delegate; the
/// note opens nothing itself.
///
/// Built by `awakeFromNib` (or `prepareForInterfaceBuilder`); a host that makes the note in
/// code sets its texts and wakes it. Both texts show at once, before or after waking. An empty
/// `link` hides the link line and its gap; until `link` is first set, the line is there and
/// empty.
///
/// Interface-file attributes: "text", "link" (strings).
class PELMORA_EXPORT PelmoraTips : public UIView {
    NS_OBJECT(PelmoraTips, UIView)
public:
    /// "" texts, no delegate; builds nothing.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    /// The stack of texts, the colours and the link's tap recognizer. Only the first wake
    /// builds.
    void awakeFromNib() override;
    void prepareForInterfaceBuilder() override;

    void layoutSubviews() override;
    /// The smallest size that fits the stack of texts (the 16-point margins are not counted).
    CGSize intrinsicContentSize() const override;

    const std::string& text() const { return text_; }
    void setText(std::string text);
    /// "" hides the link line; any other text shows it.
    const std::string& link() const { return link_; }
    void setLink(std::string link);

    /// Held weakly.
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_ = std::shared_ptr<PelmoraTipsDelegate>(delegate, delegate.get());
    }
    void setDelegate(std::nullptr_t) { delegate_.reset(); }
    std::shared_ptr<PelmoraTipsDelegate> delegate() const { return delegate_.lock(); }

    /// The link's tap action ("linkTapped:"): tells a live delegate.
    void linkTapped(std::shared_ptr<UIGestureRecognizer> sender);

    // The subviews, made on first use.
    const std::shared_ptr<PelmoraLabel>& textLabel();
    /// Takes touches, for its tap recognizer.
    const std::shared_ptr<PelmoraLabel>& linkLabel();
    /// Vertical, 4 apart: the text, then the link.
    const std::shared_ptr<UIStackView>& containerStackView();

protected:
    PelmoraTips() = default;

private:
    void setDefaults();
    void setupView();
    void setupLayout();
    void setupAppearance();

    std::string text_;
    std::string link_;
    std::weak_ptr<PelmoraTipsDelegate> delegate_;
    bool isBuilt_ = false;

    std::shared_ptr<PelmoraLabel> textLabel_;
    std::shared_ptr<PelmoraLabel> linkLabel_;
    std::shared_ptr<UIStackView> containerStackView_;
};
