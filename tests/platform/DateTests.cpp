#include "platform/foundation/NSCalendar.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSLocale.h"
#include "platform/foundation/NSTimeZone.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>

namespace {

// An instant written as UTC fields, independent of the calendar code under test.
NSDate utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    // Days from civil (proleptic Gregorian), after Howard Hinnant's algorithm.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    const double days = era * 146097.0 + dayOfEra - 719468.0;
    return NSDate::dateWithTimeIntervalSince1970(days * 86400.0 + hour * 3600.0 + minute * 60.0 +
                                                 second);
}

NSTimeZoneRef zone(const char* name) {
    auto found = NSTimeZone::timeZoneWithName(name);
    EXPECT_TRUE(found) << name;
    return found;
}

NSCalendarRef calendarIn(const char* zoneName) {
    auto calendar = NSCalendar::currentCalendar();
    calendar->setTimeZone(zone(zoneName));
    return calendar;
}

// Pins the process-wide inputs (locale, default zone, now) and puts them back afterwards.
class Dates : public ::testing::Test {
protected:
    void SetUp() override {
        NSLocale::setCurrentLocaleIdentifier("en_US");
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName("Asia/Jakarta"));
        NSDate::setNowForTesting(utc(2026, 8, 5, 2, 0)); // Wednesday 09:00 in Jakarta
    }
    void TearDown() override {
        NSDate::setNowForTesting(std::nullopt);
        NSTimeZone::setDefaultTimeZone(nullptr);
        NSLocale::setCurrentLocaleIdentifier("");
    }
};

TEST_F(Dates, InstantsCountFromTheReferenceDate) {
    EXPECT_EQ(NSDate().timeIntervalSince1970(), 978307200.0);
    EXPECT_EQ(NSDate().description(), "2001-01-01 00:00:00 +0000");
    const NSDate date = NSDate::dateWithTimeIntervalSince1970(0);
    EXPECT_EQ(date.timeIntervalSinceReferenceDate(), -978307200.0);
    EXPECT_EQ(date.description(), "1970-01-01 00:00:00 +0000");

    const NSDate later = date.dateByAddingTimeInterval(90);
    EXPECT_EQ(later.timeIntervalSinceDate(date), 90);
    EXPECT_LT(date, later);
    EXPECT_EQ(date.compare(later), -1);
    EXPECT_EQ(later.compare(date), 1);
    EXPECT_EQ(date.compare(date), 0);
    EXPECT_EQ(date.earlierDate(later), date);
    EXPECT_EQ(date.laterDate(later), later);
    EXPECT_TRUE(date.isEqualToDate(NSDate::dateWithTimeIntervalSince1970(0)));
    std::ostringstream printed;
    printed << later;
    EXPECT_EQ(printed.str(), "1970-01-01 00:01:30 +0000");
    EXPECT_EQ(NSDate::dateWithTimeIntervalSinceReferenceDate(std::nan("")).description(),
              "<NSDate invalid>");
}

TEST_F(Dates, NowIsPinnedUntilReleased) {
    EXPECT_EQ(NSDate::date(), utc(2026, 8, 5, 2, 0));
    EXPECT_EQ(NSDate::dateWithTimeIntervalSinceNow(60), utc(2026, 8, 5, 2, 1));
    EXPECT_EQ(utc(2026, 8, 5, 3, 0).timeIntervalSinceNow(), 3600);
    NSDate::setNowForTesting(std::nullopt);
    // The wall clock: some time after this code was written.
    EXPECT_GT(NSDate::date(), utc(2024, 1, 1));
}

TEST_F(Dates, ZonesAreNamedAndUnknownNamesGiveNone) {
    EXPECT_EQ(zone("Europe/Berlin")->name(), "Europe/Berlin");
    EXPECT_FALSE(NSTimeZone::timeZoneWithName("Mars/Olympus_Mons"));
    EXPECT_FALSE(NSTimeZone::timeZoneWithName(""));
    // ICU reads C strings: an embedded NUL ends the name.
    EXPECT_EQ(NSTimeZone::timeZoneWithName(std::string("Europe/Berlin\0x", 15))->name(),
              "Europe/Berlin");
    EXPECT_EQ(NSTimeZone::timeZoneForSecondsFromGMT(7 * 3600)->name(), "GMT+07:00");
    EXPECT_EQ(NSTimeZone::timeZoneForSecondsFromGMT(-(5 * 3600 + 30 * 60))->name(), "GMT-05:30");
    EXPECT_EQ(NSTimeZone::timeZoneForSecondsFromGMT(7 * 3600)->secondsFromGMT(), 7 * 3600);
    EXPECT_FALSE(NSTimeZone::timeZoneForSecondsFromGMT(19 * 3600));
    EXPECT_TRUE(zone("Europe/Berlin")->isEqual(*zone("Europe/Berlin")));
    EXPECT_FALSE(zone("Europe/Berlin")->isEqual(*zone("Europe/Paris")));

    EXPECT_EQ(NSTimeZone::defaultTimeZone()->name(), "Asia/Jakarta");
    EXPECT_EQ(NSTimeZone::localTimeZone()->name(), "Asia/Jakarta");
    EXPECT_EQ(NSCalendar::currentCalendar()->timeZone()->name(), "Asia/Jakarta");
    NSTimeZone::setDefaultTimeZone(nullptr);
    EXPECT_EQ(NSTimeZone::defaultTimeZone()->name(), NSTimeZone::systemTimeZone()->name());
}

TEST_F(Dates, OffsetsFollowDaylightSavingInZonesThatHaveIt) {
    struct Case {
        const char* zone;
        NSDate date;
        NSInteger offset;
        bool daylightSaving;
        const char* abbreviation;
    };
    const Case table[] = {
        {"Europe/Berlin", utc(2026, 1, 15, 12), 3600, false, "GMT+1"},
        {"Europe/Berlin", utc(2026, 7, 15, 12), 7200, true, "GMT+2"},
        {"America/New_York", utc(2026, 1, 15, 12), -5 * 3600, false, "EST"},
        {"America/New_York", utc(2026, 7, 15, 12), -4 * 3600, true, "EDT"},
        {"Asia/Jakarta", utc(2026, 1, 15, 12), 7 * 3600, false, "GMT+7"},
        {"Asia/Jakarta", utc(2026, 7, 15, 12), 7 * 3600, false, "GMT+7"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.date.description());
        EXPECT_EQ(zone(c.zone)->secondsFromGMTForDate(c.date), c.offset);
        EXPECT_EQ(zone(c.zone)->isDaylightSavingTimeForDate(c.date), c.daylightSaving);
        EXPECT_EQ(zone(c.zone)->abbreviationForDate(c.date), c.abbreviation);
    }
    EXPECT_EQ(zone("Europe/Berlin")
                  ->secondsFromGMTForDate(NSDate::dateWithTimeIntervalSince1970(
                      std::numeric_limits<double>::infinity())),
              0);
}

TEST_F(Dates, TransitionsComeFromTheZoneData) {
    const auto berlin = zone("Europe/Berlin");
    EXPECT_EQ(berlin->nextDaylightSavingTimeTransitionAfterDate(utc(2026, 1, 1)),
              utc(2026, 3, 29, 1));
    EXPECT_EQ(berlin->nextDaylightSavingTimeTransitionAfterDate(utc(2026, 3, 29, 1)),
              utc(2026, 10, 25, 1));
    const auto newYork = zone("America/New_York");
    EXPECT_EQ(newYork->nextDaylightSavingTimeTransitionAfterDate(utc(2026, 1, 1)),
              utc(2026, 3, 8, 7));
    EXPECT_EQ(newYork->nextDaylightSavingTimeTransitionAfterDate(utc(2026, 3, 9)),
              utc(2026, 11, 1, 6));
    EXPECT_FALSE(zone("Asia/Jakarta")->nextDaylightSavingTimeTransitionAfterDate(utc(2026, 1, 1)));
}

TEST_F(Dates, AddingDaysKeepsTheWallClockTimeAcrossDaylightSavingChanges) {
    struct Case {
        const char* zone;
        NSDate start; // 09:00 local on the day before a change
        NSTimeInterval elapsed;
    };
    const Case table[] = {
        {"Europe/Berlin", utc(2026, 3, 28, 8), 23 * 3600},
        {"Europe/Berlin", utc(2026, 10, 24, 7), 25 * 3600},
        {"America/New_York", utc(2026, 3, 7, 14), 23 * 3600},
        {"America/New_York", utc(2026, 10, 31, 13), 25 * 3600},
        {"Asia/Jakarta", utc(2026, 3, 28, 2), 24 * 3600},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.zone);
        const auto calendar = calendarIn(c.zone);
        ASSERT_EQ(calendar->component(NSCalendarUnit::hour, c.start), 9);
        const auto next = calendar->dateByAddingUnit(NSCalendarUnit::day, 1, c.start);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->timeIntervalSinceDate(c.start), c.elapsed);
        EXPECT_EQ(calendar->component(NSCalendarUnit::hour, *next), 9);
        EXPECT_EQ(calendar->component(NSCalendarUnit::minute, *next), 0);
        // Elapsed seconds are not days: a fixed 24 hours lands an hour off.
        EXPECT_EQ(
            calendar->component(NSCalendarUnit::hour, c.start.dateByAddingTimeInterval(86400)),
            9 + (24 * 3600 - c.elapsed) / 3600);
        // Hours are elapsed time, not wall-clock time.
        EXPECT_EQ(calendar->dateByAddingUnit(NSCalendarUnit::hour, 24, c.start),
                  c.start.dateByAddingTimeInterval(86400));
    }
}

TEST_F(Dates, ArithmeticCarriesUnlessAskedToWrap) {
    const auto calendar = calendarIn("Asia/Jakarta");
    const NSDate lastOfJanuary = utc(2026, 1, 31, 2);
    const auto carried = calendar->dateByAddingUnit(NSCalendarUnit::day, 1, lastOfJanuary);
    EXPECT_EQ(carried, utc(2026, 2, 1, 2));
    EXPECT_EQ(calendar->dateByAddingUnit(NSCalendarUnit::day, 1, lastOfJanuary,
                                         NSCalendarOptions::wrapComponents),
              utc(2026, 1, 1, 2));
    // A month later than 31 January is the last day of February.
    EXPECT_EQ(calendar->dateByAddingUnit(NSCalendarUnit::month, 1, lastOfJanuary),
              utc(2026, 2, 28, 2));
    EXPECT_EQ(calendar->dateByAddingUnit(NSCalendarUnit::day, -31, lastOfJanuary),
              utc(2025, 12, 31, 2));

    NSDateComponents step;
    step.month = 1;
    step.day = 2;
    step.hour = 3;
    EXPECT_EQ(calendar->dateByAddingComponents(step, lastOfJanuary), utc(2026, 3, 2, 5));

    // What cannot be had gives nothing.
    const NSDate nan = NSDate::dateWithTimeIntervalSinceReferenceDate(std::nan(""));
    EXPECT_FALSE(calendar->dateByAddingUnit(NSCalendarUnit::day, 1, nan));
    EXPECT_FALSE(calendar->dateByAddingUnit(NSCalendarUnit::day,
                                            std::numeric_limits<NSInteger>::max(), lastOfJanuary));
    EXPECT_FALSE(calendar->dateByAddingUnit(NSCalendarUnit::day, 1,
                                            NSDate::dateWithTimeIntervalSinceReferenceDate(1e300)));
    EXPECT_FALSE(
        calendar->dateByAddingUnit(NSCalendarUnit::era | NSCalendarUnit::day, 1, lastOfJanuary));
}

TEST_F(Dates, ComponentsAndGregorianWeekdays) {
    const auto calendar = calendarIn("Asia/Jakarta");
    // 2 August 2026 is a Sunday; the week runs 1 = Sunday to 7 = Saturday.
    for (int day = 2; day <= 8; ++day) {
        SCOPED_TRACE(day);
        EXPECT_EQ(calendar->component(NSCalendarUnit::weekday, utc(2026, 8, day, 2)), day - 1);
    }
    const auto units = NSCalendarUnit::year | NSCalendarUnit::month | NSCalendarUnit::day |
                       NSCalendarUnit::hour | NSCalendarUnit::minute | NSCalendarUnit::second |
                       NSCalendarUnit::weekday;
    const NSDateComponents parts = calendar->components(units, utc(2026, 8, 4, 23, 30, 15));
    EXPECT_EQ(parts.year, 2026);
    EXPECT_EQ(parts.month, 8);
    EXPECT_EQ(parts.day, 5); // 06:30 on the 5th in Jakarta
    EXPECT_EQ(parts.hour, 6);
    EXPECT_EQ(parts.minute, 30);
    EXPECT_EQ(parts.second, 15);
    EXPECT_EQ(parts.weekday, 4);
    EXPECT_EQ(parts.era, NSDateComponentUndefined);
    EXPECT_EQ(parts.valueForComponent(NSCalendarUnit::month), 8);
    EXPECT_EQ(
        calendarIn("Europe/Berlin")->components(NSCalendarUnit::day, utc(2026, 8, 4, 23, 30)).day,
        5);
    EXPECT_EQ(calendarIn("America/New_York")
                  ->components(NSCalendarUnit::day, utc(2026, 8, 4, 23, 30))
                  .day,
              4);
    EXPECT_EQ(calendar->component(NSCalendarUnit::day,
                                  NSDate::dateWithTimeIntervalSinceReferenceDate(std::nan(""))),
              NSDateComponentUndefined);

    EXPECT_TRUE(calendar->isDateInWeekend(utc(2026, 8, 8, 2)));
    EXPECT_FALSE(calendar->isDateInWeekend(utc(2026, 8, 7, 2)));
    EXPECT_EQ(NSCalendar::currentCalendar()->firstWeekday(), 1); // en_US
    EXPECT_FALSE(NSCalendar::calendarWithIdentifier("no-such-calendar"));
    ASSERT_TRUE(NSCalendar::calendarWithIdentifier("buddhist"));
    EXPECT_EQ(NSCalendar::calendarWithIdentifier("buddhist")
                  ->component(NSCalendarUnit::year, utc(2026, 8, 5)),
              2569);
}

TEST_F(Dates, DatesFromComponents) {
    const auto berlin = calendarIn("Europe/Berlin");
    NSDateComponents parts;
    parts.year = 2026;
    parts.month = 8;
    parts.day = 5;
    parts.hour = 9;
    EXPECT_EQ(berlin->dateFromComponents(parts), utc(2026, 8, 5, 7));
    parts.month = 13; // carries into January of the next year
    EXPECT_EQ(berlin->dateFromComponents(parts), utc(2027, 1, 5, 8));
    // 02:30 does not exist on 29 March 2026 in Berlin: read with the winter offset.
    parts = {};
    parts.year = 2026;
    parts.month = 3;
    parts.day = 29;
    parts.hour = 2;
    parts.minute = 30;
    EXPECT_EQ(berlin->dateFromComponents(parts), utc(2026, 3, 29, 1, 30));
    parts = {};
    parts.year = 2026;
    EXPECT_EQ(berlin->dateFromComponents(parts), utc(2025, 12, 31, 23));
    parts.year = NSInteger(1) << 40;
    EXPECT_FALSE(berlin->dateFromComponents(parts));
}

TEST_F(Dates, StartOfDayIsTheFirstInstantOfTheLocalDay) {
    const auto berlin = calendarIn("Europe/Berlin");
    EXPECT_EQ(berlin->startOfDayForDate(utc(2026, 8, 5, 15)), utc(2026, 8, 4, 22));
    // The day of the spring change is 23 hours long and still starts at midnight.
    EXPECT_EQ(berlin->startOfDayForDate(utc(2026, 3, 29, 20)), utc(2026, 3, 28, 23));
    // São Paulo skipped midnight on 4 November 2018: that day began at 01:00 (-02:00).
    EXPECT_EQ(calendarIn("America/Sao_Paulo")->startOfDayForDate(utc(2018, 11, 4, 15)),
              utc(2018, 11, 4, 3));
    EXPECT_TRUE(berlin->isDateInSameDayAsDate(utc(2026, 8, 4, 22), utc(2026, 8, 5, 21, 59)));
    EXPECT_FALSE(berlin->isDateInSameDayAsDate(utc(2026, 8, 4, 22), utc(2026, 8, 5, 22)));
    EXPECT_FALSE(berlin->isDateInSameDayAsDate(
        NSDate::dateWithTimeIntervalSinceReferenceDate(std::nan("")),
        NSDate::dateWithTimeIntervalSinceReferenceDate(std::nan(""))));
    EXPECT_TRUE(NSCalendar::currentCalendar()->isDateInToday(utc(2026, 8, 5, 16, 59)));
    EXPECT_FALSE(NSCalendar::currentCalendar()->isDateInToday(utc(2026, 8, 5, 17)));
}

TEST_F(Dates, IndonesianNamesOfADayInAugust) {
    const auto formatter = NSDateFormatter::create();
    formatter->setLocale(NSLocale::localeWithLocaleIdentifier("id"));
    formatter->setDateFormat("EEEE-dd-MMM");
    EXPECT_EQ(formatter->stringFromDate(utc(2026, 8, 5, 2)), "Rabu-05-Agu");
    formatter->setDateFormat("MMMM");
    EXPECT_EQ(formatter->stringFromDate(utc(2026, 8, 5, 2)), "Agustus");
    const char* const weekdays[] = {"Minggu", "Senin", "Selasa", "Rabu", "Kamis", "Jumat", "Sabtu"};
    formatter->setDateFormat("EEEE");
    for (int day = 2; day <= 8; ++day)
        EXPECT_EQ(formatter->stringFromDate(utc(2026, 8, day, 2)), weekdays[day - 2]);
    // The day is the formatter's zone's: 23:30 UTC on the 4th is the 5th in Jakarta.
    formatter->setDateFormat("dd");
    EXPECT_EQ(formatter->stringFromDate(utc(2026, 8, 4, 23, 30)), "05");
    formatter->setTimeZone(zone("America/New_York"));
    EXPECT_EQ(formatter->stringFromDate(utc(2026, 8, 4, 23, 30)), "04");
}

TEST_F(Dates, ShortStyleIsTheLocales) {
    struct Case {
        const char* locale;
        const char* text;
        const char* pattern;
    };
    const Case table[] = {
        {"en_US", "8/5/26", "M/d/yy"},
        {"id_ID", "05/08/26", "dd/MM/yy"},
        {"de_DE", "05.08.26", "dd.MM.yy"},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.locale);
        const auto formatter = NSDateFormatter::create();
        formatter->setLocale(NSLocale::localeWithLocaleIdentifier(c.locale));
        formatter->setDateStyle(NSDateFormatterStyle::shortStyle);
        formatter->setTimeStyle(NSDateFormatterStyle::noStyle);
        EXPECT_EQ(formatter->stringFromDate(utc(2026, 8, 5, 2)), c.text);
        EXPECT_EQ(formatter->dateFormat(), c.pattern);
        // Read back at midnight in the formatter's zone.
        EXPECT_EQ(formatter->dateFromString(c.text), utc(2026, 8, 4, 17));
    }
    // The current locale is read when the formatter is made.
    NSLocale::setCurrentLocaleIdentifier("id_ID");
    const auto formatter = NSDateFormatter::create();
    formatter->setDateStyle(NSDateFormatterStyle::shortStyle);
    EXPECT_EQ(formatter->stringFromDate(utc(2026, 8, 5, 2)), "05/08/26");
    formatter->setTimeStyle(NSDateFormatterStyle::shortStyle);
    EXPECT_EQ(formatter->stringFromDate(utc(2026, 8, 5, 2)), "05/08/26, 09.00");
}

TEST_F(Dates, FormattersWriteNothingForWhatTheyCannotPlace) {
    const auto formatter = NSDateFormatter::create();
    EXPECT_EQ(formatter->stringFromDate(utc(2026, 8, 5)), ""); // no style, no pattern
    EXPECT_FALSE(formatter->dateFromString("8/5/26"));
    formatter->setDateFormat("yyyy-MM-dd HH:mm");
    EXPECT_EQ(formatter->stringFromDate(utc(2026, 8, 5, 2, 15)), "2026-08-05 09:15");
    EXPECT_EQ(formatter->dateFromString("2026-08-05 09:15"), utc(2026, 8, 5, 2, 15));
    EXPECT_FALSE(formatter->dateFromString("2026-08-05 09:15 and more"));
    EXPECT_FALSE(formatter->dateFromString("2026-13-45 09:15"));
    EXPECT_FALSE(formatter->dateFromString(""));
    EXPECT_EQ(formatter->stringFromDate(NSDate::dateWithTimeIntervalSinceReferenceDate(
                  std::numeric_limits<double>::infinity())),
              "");
    // A pattern overrides the styles until a style is set again.
    formatter->setDateStyle(NSDateFormatterStyle::shortStyle);
    EXPECT_EQ(formatter->stringFromDate(utc(2026, 8, 5, 2)), "8/5/26");
}

} // namespace
