// Pages of the linear date picker: a week with its weekend tiles and a chosen day, a month
// scrolled to a chosen day, and a range across a daylight-saving change.
//
// The pictures must be the same on every machine and every day, so each page pins "now", the
// time zone and the user's locale while it is shown, and puts them back when it goes away.
// Days are chosen the way a person chooses them: by tapping tiles through the application.
#include "Catalogue.h"
#include "PelmoraDesignSystem/foundations/PelmoraColors.h"
#include "PelmoraDesignSystem/foundations/PelmoraFonts.h"
#include "PelmoraDesignSystem/progress/PelmoraLinearDatePicker.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/foundation/NSTimeZone.h"
#include "platform/uikit/layout/NSLayoutConstraint.h"

#include <optional>

// Keeps the page's clock, zone and locale while the page lives, and the host's delegate;
// restores the settings of before when the page goes away.
class DatePickerPageSettings : public UIView {
    NS_OBJECT(DatePickerPageSettings, UIView)
public:
    static std::shared_ptr<DatePickerPageSettings> pin(NSDate now, const char* zone) {
        auto settings = UIView::makeWithFrame<DatePickerPageSettings>();
        settings->previousNow_ = NSDate::nowForTesting();
        settings->previousZone_ = NSTimeZone::defaultTimeZone();
        settings->previousLocale_ = NSLocale::currentLocale()->localeIdentifier();
        NSDate::setNowForTesting(now);
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(zone));
        NSLocale::setCurrentLocaleIdentifier("id_ID");
        settings->setHidden(true);
        return settings;
    }
    ~DatePickerPageSettings() override {
        NSDate::setNowForTesting(previousNow_);
        NSTimeZone::setDefaultTimeZone(previousZone_);
        NSLocale::setCurrentLocaleIdentifier(previousLocale_);
    }
    void keep(std::shared_ptr<void> object) { kept_.push_back(std::move(object)); }

protected:
    DatePickerPageSettings() = default;

private:
    std::optional<NSDate> previousNow_;
    NSTimeZoneRef previousZone_;
    std::string previousLocale_;
    std::vector<std::shared_ptr<void>> kept_;
};

NS_DEFINE_CLASS(DatePickerPageSettings, nullptr)

namespace gallery {
namespace {

// Reports the host's delegate would see.
class Host final : public PelmoraLinearDatePickerDelegate {
public:
    void datePickerDidSelect(const NSDate& date) override { picked = date; }
    std::optional<NSDate> picked;
};

// 09:00 in Jakarta (UTC+7) on a day of August 2026.
NSDate augustInJakarta(int day) {
    // 5 August 2026 09:00 +07:00 is 2026-08-05 02:00 UTC.
    return NSDate::dateWithTimeIntervalSince1970(1785895200.0 + (day - 5) * 86400.0);
}

std::string written(const NSDate& date, const char* pattern) {
    auto formatter = NSDateFormatter::create();
    formatter->setLocale(NSLocale::localeWithLocaleIdentifier("id"));
    formatter->setDateFormat(pattern);
    return formatter->stringFromDate(date);
}

std::shared_ptr<PelmoraLinearDatePicker> pickerIn(UIStackView& content,
                                                  const std::shared_ptr<Host>& host) {
    auto picker = UIView::makeWithFrame<PelmoraLinearDatePicker>();
    picker->setTranslatesAutoresizingMaskIntoConstraints(false);
    picker->heightAnchor().constraintEqualToConstant(100)->setActive(true);
    picker->setDelegate(host);
    content.addArrangedSubview(picker);
    return picker;
}

void tapTile(UIStackView& content, PelmoraLinearDatePicker& picker, NSInteger row) {
    settle(content);
    if (auto cell = picker.collectionView()->cellForItemAtIndexPath({row, 0})) tapCentre(*cell);
    settle(content);
}

// The page's settings, first in its content, holding the host for as long as the page lives.
std::shared_ptr<Host> pinned(UIStackView& content, NSDate now, const char* zone) {
    auto settings = DatePickerPageSettings::pin(now, zone);
    // Not arranged: it takes no room.
    content.addSubview(settings);
    auto host = std::make_shared<Host>();
    settings->keep(host);
    return host;
}

std::string picked(const Host& host) {
    return host.picked ? written(*host.picked, "EEEE d MMMM y, HH.mm") : std::string("nothing");
}

void buildWeek(UIStackView& content) {
    auto host = pinned(content, augustInJakarta(5), "Asia/Jakarta");
    content.addArrangedSubview(wrappingLabel("Pilih tanggal pembayaran", PelmoraFonts::bold(16),
                                             PelmoraColors::text100()));
    auto picker = pickerIn(content, host);
    tapTile(content, *picker, 3); // Sabtu: ignored
    tapTile(content, *picker, 2); // Jumat
    content.addArrangedSubview(
        caption("The default range: today (Rabu 5 Agustus 2026, 09.00 WIB) and the next seven "
                "days. Sabtu and Minggu have a red dot and ignore taps."));
    content.addArrangedSubview(caption("Tapped Sabtu, then Jumat: Jumat turned green and the "
                                       "delegate got " +
                                       picked(*host) + "."));
}

void buildScrolled(UIStackView& content) {
    auto host = pinned(content, augustInJakarta(5), "Asia/Jakarta");
    content.addArrangedSubview(
        wrappingLabel("Jadwal kunjungan", PelmoraFonts::bold(16), PelmoraColors::text100()));
    auto picker = pickerIn(content, host);
    picker->setEndDate(augustInJakarta(31));
    settle(content);
    picker->setSelectedDate(augustInJakarta(20).dateByAddingTimeInterval(14 * 3600));
    NSRunLoop::mainRunLoop()->advanceBy(0.5);
    settle(content);
    content.addArrangedSubview(
        caption("5 to 31 Agustus, preselected in code with 20 Agustus 23.00: the tile of that "
                "day is selected and scrolled to the middle; the delegate is not told (" +
                picked(*host) + ")."));
}

void buildDaylightSaving(UIStackView& content) {
    // 23 October 2026 09:00 in Berlin (summer time, +02:00).
    const NSDate start = NSDate::dateWithTimeIntervalSince1970(1792738800.0);
    auto host = pinned(content, start, "Europe/Berlin");
    content.addArrangedSubview(wrappingLabel("Europe/Berlin: clocks go back on Sunday 25 October",
                                             PelmoraFonts::bold(16), PelmoraColors::text100()));
    auto picker = pickerIn(content, host);
    picker->setEndDate(start.dateByAddingTimeInterval(5 * 86400));
    settle(content);
    std::string times;
    for (const auto& date : picker->dataSource()->items)
        times += (times.empty() ? "" : ", ") + written(date, "EEE d, HH.mm z");
    content.addArrangedSubview(caption(
        "From Jumat 09.00 to five times 24 hours later, which is Rabu 08.00 in winter time: "
        "the Rabu tile is left out. Every listed day keeps 09.00 across the change:"));
    content.addArrangedSubview(caption(times));
}

} // namespace

void addDatePickerPages(std::vector<Page>& pages) {
    pages.push_back({"date-picker", "Progress and dates", "PelmoraLinearDatePicker",
                     "A week with weekend tiles and a tapped day", buildWeek});
    pages.push_back({"date-picker-scrolled", "Progress and dates", "Date picker: scrolled",
                     "A month, preselected and centred", buildScrolled});
    pages.push_back({"date-picker-dst", "Progress and dates", "Date picker: daylight saving",
                     "A range across a daylight-saving change", buildDaylightSaving});
}

} // namespace gallery
