// Pages of a long collection, scrolled: a payment history of a thousand rows shown from its
// middle (the rows on screen are reused cells), and a strip of tiles that pages sideways.
//
// Both are plain collection views with flow layouts, as a host screen builds them; each feeds
// itself (it is its own data source), the page scrolls it at build time, and in the window a
// drag scrolls it further.
#include "Catalogue.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "platform/uikit/collection/UICollectionView.h"
#include "platform/uikit/collection/UICollectionViewFlowLayout.h"

#include <cstdio>
#include <memory>
#include <string>

namespace gallery {

// One payment: the instalment and its date on the left, the amount on the right, a hairline
// below; a light wash while pressed or selected.
class PaymentRowCell : public UICollectionViewCell {
    NS_OBJECT(PaymentRowCell, UICollectionViewCell)
public:
    void initWithFrame(CGRect frame) override {
        super::initWithFrame(frame);
        title = label(PelmoraFonts::medium(14), PelmoraColors::text100());
        date = label(PelmoraFonts::regular(12), PelmoraColors::text80());
        amount = label(PelmoraFonts::medium(14), PelmoraColors::text100());
        auto line = UIView::makeWithFrame();
        line->setBackgroundColor(PelmoraColors::neutrals20());
        line->setTranslatesAutoresizingMaskIntoConstraints(false);
        UIView& content = contentView();
        for (const UIViewRef& view : {UIViewRef(title), UIViewRef(date), UIViewRef(amount), line})
            content.addSubview(view);
        NSLayoutConstraint::activateConstraints({
            title->leadingAnchor().constraintEqualToAnchor(content.leadingAnchor(), 4),
            title->topAnchor().constraintEqualToAnchor(content.topAnchor(), 10),
            date->leadingAnchor().constraintEqualToAnchor(content.leadingAnchor(), 4),
            date->topAnchor().constraintEqualToAnchor(title->bottomAnchor(), 2),
            amount->trailingAnchor().constraintEqualToAnchor(content.trailingAnchor(), -4),
            amount->centerYAnchor().constraintEqualToAnchor(content.centerYAnchor()),
            line->leadingAnchor().constraintEqualToAnchor(content.leadingAnchor()),
            line->trailingAnchor().constraintEqualToAnchor(content.trailingAnchor()),
            line->bottomAnchor().constraintEqualToAnchor(content.bottomAnchor()),
            line->heightAnchor().constraintEqualToConstant(1),
        });
        auto wash = UIView::makeWithFrame();
        wash->setBackgroundColor(PelmoraColors::green10());
        setSelectedBackgroundView(wash);
    }

    std::shared_ptr<UILabel> title, date, amount;

private:
    static std::shared_ptr<UILabel> label(UIFontRef font, UIColorRef color) {
        auto label = UIView::makeWithFrame<UILabel>();
        label->setFont(std::move(font));
        label->setTextColor(std::move(color));
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        return label;
    }
};

// A thousand monthly instalments in a list, rows as wide as the list.
class PaymentHistoryView : public UICollectionView,
                           public UICollectionViewDataSource,
                           public UICollectionViewDelegateFlowLayout {
    NS_OBJECT(PaymentHistoryView, UICollectionView)
public:
    static constexpr NSInteger count = 1000;
    static constexpr CGFloat rowHeight = 56;

    void initWithFrameCollectionViewLayout(CGRect frame,
                                           UICollectionViewLayoutRef layout) override {
        super::initWithFrameCollectionViewLayout(frame, std::move(layout));
        registerClassForCellWithReuseIdentifier(PaymentRowCell::staticClass(), "payment");
        setDataSource(self<PaymentHistoryView>());
        setDelegate(self<PaymentHistoryView>());
    }

    NSInteger collectionViewNumberOfItemsInSection(UICollectionView&, NSInteger) override {
        return count;
    }
    std::shared_ptr<UICollectionViewCell>
    collectionViewCellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& ip) override {
        static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "Mei", "Jun",
                                             "Jul", "Agu", "Sep", "Okt", "Nov", "Des"};
        auto cell = view.dequeueReusableCellWithReuseIdentifier("payment", ip);
        if (auto row = std::dynamic_pointer_cast<PaymentRowCell>(cell)) {
            const NSInteger n = ip.item();
            row->title->setText("Cicilan ke-" + std::to_string(n + 1));
            char date[48];
            std::snprintf(date, sizeof date, "25 %s %ld · Lunas", months[n % 12],
                          static_cast<long>(1950 + n / 12));
            row->date->setText(date);
            row->amount->setText(rupiah(1250000 + (n % 7) * 25000));
        }
        return cell;
    }
    std::optional<CGSize> collectionViewLayoutSizeForItemAtIndexPath(UICollectionView& view,
                                                                     UICollectionViewLayout&,
                                                                     const NSIndexPath&) override {
        return CGSize{view.bounds().size.width, rowHeight};
    }

private:
    // "Rp 1.250.000" for 1250000.
    static std::string rupiah(long amount) {
        std::string digits = std::to_string(amount);
        for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
            digits.insert(static_cast<std::size_t>(at), ".");
        return "Rp " + digits;
    }
};

// A tile of the strip: a coloured card with its name, 4 points in from the cell's sides.
class PromoTileCell : public UICollectionViewCell {
    NS_OBJECT(PromoTileCell, UICollectionViewCell)
public:
    void initWithFrame(CGRect frame) override {
        super::initWithFrame(frame);
        card = UIView::makeWithFrame();
        card->layer().setCornerRadius(12);
        card->setTranslatesAutoresizingMaskIntoConstraints(false);
        name = UIView::makeWithFrame<UILabel>();
        name->setFont(PelmoraFonts::bold(16));
        name->setTextColor(PelmoraColors::text00());
        name->setTranslatesAutoresizingMaskIntoConstraints(false);
        contentView().addSubview(card);
        card->addSubview(name);
        NSLayoutConstraint::activateConstraints({
            card->leadingAnchor().constraintEqualToAnchor(contentView().leadingAnchor(), 4),
            card->trailingAnchor().constraintEqualToAnchor(contentView().trailingAnchor(), -4),
            card->topAnchor().constraintEqualToAnchor(contentView().topAnchor()),
            card->bottomAnchor().constraintEqualToAnchor(contentView().bottomAnchor()),
            name->leadingAnchor().constraintEqualToAnchor(card->leadingAnchor(), 16),
            name->bottomAnchor().constraintEqualToAnchor(card->bottomAnchor(), -14),
        });
    }
    UIViewRef card;
    std::shared_ptr<UILabel> name;
};

// Twelve tiles, two to a page, paging sideways.
class PromoStripView : public UICollectionView,
                       public UICollectionViewDataSource,
                       public UICollectionViewDelegateFlowLayout {
    NS_OBJECT(PromoStripView, UICollectionView)
public:
    static constexpr NSInteger count = 12;

    void initWithFrameCollectionViewLayout(CGRect frame,
                                           UICollectionViewLayoutRef layout) override {
        super::initWithFrameCollectionViewLayout(frame, std::move(layout));
        registerClassForCellWithReuseIdentifier(PromoTileCell::staticClass(), "tile");
        setPagingEnabled(true);
        setShowsHorizontalScrollIndicator(false);
        setDataSource(self<PromoStripView>());
        setDelegate(self<PromoStripView>());
    }

    NSInteger collectionViewNumberOfItemsInSection(UICollectionView&, NSInteger) override {
        return count;
    }
    std::shared_ptr<UICollectionViewCell>
    collectionViewCellForItemAtIndexPath(UICollectionView& view, const NSIndexPath& ip) override {
        auto cell = view.dequeueReusableCellWithReuseIdentifier("tile", ip);
        if (auto tile = std::dynamic_pointer_cast<PromoTileCell>(cell)) {
            const UIColorRef colours[] = {PelmoraColors::primaryColor(),
                                          PelmoraColors::secondaryColor(), PelmoraColors::green60(),
                                          PelmoraColors::blue50()};
            tile->card->setBackgroundColor(colours[ip.item() % 4]);
            tile->name->setText("Promo " + std::to_string(ip.item() + 1));
        }
        return cell;
    }
    // Half a page each, so that a page shows two.
    std::optional<CGSize> collectionViewLayoutSizeForItemAtIndexPath(UICollectionView& view,
                                                                     UICollectionViewLayout&,
                                                                     const NSIndexPath&) override {
        return CGSize{view.bounds().size.width / 2, view.bounds().size.height};
    }
};

NS_DEFINE_CLASS(PaymentRowCell, nullptr)
NS_DEFINE_CLASS(PaymentHistoryView, nullptr)
NS_DEFINE_CLASS(PromoTileCell, nullptr)
NS_DEFINE_CLASS(PromoStripView, nullptr)

namespace {

template <class T>
std::shared_ptr<T> collectionIn(UIStackView& content, CGFloat height,
                                UICollectionViewScrollDirection direction) {
    auto layout = UICollectionViewFlowLayout::layout();
    layout->setScrollDirection(direction);
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    auto view = UICollectionView::makeWithFrame<T>(CGRectZero, layout);
    view->setBackgroundColor(PelmoraColors::neutrals00());
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    view->heightAnchor().constraintEqualToConstant(height)->setActive(true);
    content.addArrangedSubview(view);
    return view;
}

void buildCollectionList(UIStackView& content) {
    content.setSpacing(8);
    content.addArrangedSubview(
        wrappingLabel("Riwayat pembayaran", PelmoraFonts::bold(16), PelmoraColors::text100()));
    content.addArrangedSubview(caption("1 000 rows, scrolled to row 401 at build time: the rows "
                                       "shown are reused cells. Drag to scroll, tap to select.",
                                       12));
    auto list =
        collectionIn<PaymentHistoryView>(content, 600, UICollectionViewScrollDirection::vertical);
    settle(content);
    list->scrollToItemAtIndexPath({400, 0}, UICollectionViewScrollPositionTop, false);
    list->selectItemAtIndexPath(NSIndexPath{402, 0}, false, UICollectionViewScrollPositionNone);
    settle(content);
}

void buildCollectionTiles(UIStackView& content) {
    content.setSpacing(8);
    content.addArrangedSubview(
        wrappingLabel("Promo untuk Anda", PelmoraFonts::bold(16), PelmoraColors::text100()));
    content.addArrangedSubview(caption("A horizontal flow of 12 tiles, two to a page, paging; "
                                       "shown on its second page. Drag sideways to turn pages.",
                                       12));
    auto strip =
        collectionIn<PromoStripView>(content, 140, UICollectionViewScrollDirection::horizontal);
    settle(content);
    strip->scrollToItemAtIndexPath({2, 0}, UICollectionViewScrollPositionLeft, false);
    settle(content);
}

} // namespace

void addCollectionPages(std::vector<Page>& pages) {
    pages.push_back({"collection-list", "Collections", "A long list",
                     "A vertical collection view of 1 000 payment rows, scrolled to its middle.",
                     buildCollectionList});
    pages.push_back({"collection-tiles", "Collections", "A paging strip",
                     "A horizontal flow layout of tiles that pages sideways.",
                     buildCollectionTiles});
}

} // namespace gallery
