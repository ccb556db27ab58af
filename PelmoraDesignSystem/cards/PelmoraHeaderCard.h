#pragma once

#include "platform/foundation/PelmoraExport.h"
#include "platform/uikit/controls/UIButton.h"
#include "platform/uikit/controls/UIImageView.h"
#include "platform/uikit/layout/UIStackView.h"
#include "platform/uikit/text/UILabel.h"
#include "platform/uikit/view/UIView.h"

#include <cstddef>
#include <memory>
#include <string>

/// What a `PelmoraHeaderCard` tells its host.
class PELMORA_EXPORT PelmoraHeaderCardDelegate {
public:
    /// The text button of the card was tapped.
    virtual void headerCardActionTapped() = 0;

protected:
    ~PelmoraHeaderCardDelegate() = default;
};

/// A white, shadowed block at the top of a screen: a one-line prompt (regular 12, text100), and
/// 8 under it a row of a 24 × 24 icon tinted secondaryColor, a bold 16 title and a small text
/// button (regular 12, secondaryColor), 8 apart and centred on each other; 16 inside the card
/// on every side. A tap on the text button tells the delegate.
///
/// Built by `awakeFromNib` (or `prepareForInterfaceBuilder`); a host that makes the card in
/// code wakes it itself. `title`, `prompt`, `icon` and `action` show at once, before or after
/// waking.
///
/// Interface-file attributes: "title", "prompt", "action" (strings), "icon" (image).
class PELMORA_EXPORT PelmoraHeaderCard : public UIView {
    NS_OBJECT(PelmoraHeaderCard, UIView)
public:
    /// The initial values ("" texts, no icon, no delegate); builds nothing.
    void initWithFrame(CGRect frame) override;
    void initWithCoder(NSCoder& coder) override;
    /// Background, shadow, the prompt and the row. Only the first wake builds.
    void awakeFromNib() override;
    void prepareForInterfaceBuilder() override;

    void layoutSubviews() override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::string& prompt() const { return prompt_; }
    void setPrompt(std::string prompt);
    /// Shown as a template, so it is drawn in secondaryColor whatever its own colours; none
    /// empties the image view.
    const UIImageRef& icon() const { return icon_; }
    void setIcon(UIImageRef icon);
    /// The text button's title.
    const std::string& action() const { return action_; }
    void setAction(std::string action);

    /// Held weakly.
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        delegate_ = std::shared_ptr<PelmoraHeaderCardDelegate>(delegate, delegate.get());
    }
    void setDelegate(std::nullptr_t) { delegate_.reset(); }
    std::shared_ptr<PelmoraHeaderCardDelegate> delegate() const { return delegate_.lock(); }

    /// The text button's action ("buttonAction"): tells a live delegate.
    void buttonAction();

    // The subviews, made on first use.
    const std::shared_ptr<UILabel>& promptLabel();
    const std::shared_ptr<UILabel>& titleLabel();
    const std::shared_ptr<UIImageView>& iconImageView();
    /// A toolkit button of the system type.
    const std::shared_ptr<UIButton>& actionButton();
    /// The row: icon, title, button.
    const std::shared_ptr<UIStackView>& actionStackView();

protected:
    PelmoraHeaderCard() = default;

private:
    void setDefaults();
    void setupView();

    std::string title_;
    std::string prompt_;
    UIImageRef icon_;
    std::string action_;
    std::weak_ptr<PelmoraHeaderCardDelegate> delegate_;
    bool isBuilt_ = false;

    std::shared_ptr<UILabel> promptLabel_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIImageView> iconImageView_;
    std::shared_ptr<UIButton> actionButton_;
    std::shared_ptr<UIStackView> actionStackView_;
};
