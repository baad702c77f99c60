/*
 * Tests convertExifDateTime and selectedPhotoCaptureTime. Conversion reads digits at fixed
 * positions of a 19-character text without checking the separators. A wrong length or a field that
 * is not all digits gives an empty DateTime. Digits that form no real date or time throw
 * InvalidCaptureTimeError, quoting the text. selectedPhotoCaptureTime throws the same error for
 * both kinds of failure.
 */
#include "geotag/capture_time.h"

#include <gtest/gtest.h>

#include <string>

namespace corvane {
namespace {

// Builds the expected value through DateTime::fromCivil from its six fields.
DateTime at(int year, int month, int day, int hour, int minute, int second) {
    return DateTime::fromCivil({year, month, day, hour, minute, second});
}

struct ConversionCase {
    const char* text;
    DateTime expected;
};

class CaptureTimeConversion : public ::testing::TestWithParam<ConversionCase> {};

// Texts that give no time are expected to compare equal to a default DateTime.
TEST_P(CaptureTimeConversion, ConvertsByPositionOrGivesNoTime) {
    EXPECT_EQ(convertExifDateTime(GetParam().text), GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CaptureTimeConversion,
    ::testing::Values(ConversionCase{"2008:05:12 13:45:10", at(2008, 5, 12, 13, 45, 10)},
                      // Separators are never examined.
                      ConversionCase{"2008-05-12T13:45:10", at(2008, 5, 12, 13, 45, 10)},
                      ConversionCase{"2024:02:29 23:59:59", at(2024, 2, 29, 23, 59, 59)},
                      // Wrong lengths.
                      ConversionCase{"2008:05:12 13:45", DateTime()},
                      ConversionCase{"2008:05:12 13:45:10 ", DateTime()},
                      ConversionCase{"", DateTime()},
                      // Fields that are not decimal numbers.
                      ConversionCase{"2008:05:12 13:45:1x", DateTime()},
                      ConversionCase{"    :  :     :  :  ", DateTime()},
                      ConversionCase{"2008:05:12 13: 5:10", DateTime()}));

// These texts pass the format check but fail as dates: an all-zero date, month 13, 29 February in
// the non-leap 2023, and hour 24.
TEST(CaptureTimeConversion, NumbersThatAreNoDateThrowWithTheirPlainParts) {
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case& c : {
             Case{"0000:00:00 00:00:00", "'0000:00:00 00:00:00' is not a valid date and time"},
             Case{"2008:13:01 10:00:00", "'2008:13:01 10:00:00' is not a valid date and time"},
             Case{"2023:02:29 10:00:00", "'2023:02:29 10:00:00' is not a valid date and time"},
             Case{"2008:05:12 24:00:00", "'2008:05:12 24:00:00' is not a valid date and time"},
         }) {
        try {
            convertExifDateTime(c.text);
            ADD_FAILURE() << c.text << " converted";
        } catch (const InvalidCaptureTimeError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

// Unlike convertExifDateTime, a text of the wrong length or with non-digits also throws here. The
// message quotes the text unchanged, so an empty text appears as ''.
TEST(SelectedPhotoCaptureTime, ReportsATextThatGivesNoTimeAsItStands) {
    EXPECT_EQ(selectedPhotoCaptureTime("2008:05:12 13:45:10"), at(2008, 5, 12, 13, 45, 10));
    for (const char* text :
         {"0000:00:00 00:00:00", "", "2008:05:12 13:45", "2008:05:12 13:45:1x"}) {
        try {
            selectedPhotoCaptureTime(text);
            ADD_FAILURE() << text << " converted";
        } catch (const InvalidCaptureTimeError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "'" + std::string(text) + "' is not a valid date and time");
        }
    }
}

}  // namespace
}  // namespace corvane
