/*
 * Converts short and long texts between GBK and UTF-8, then cuts them to byte limits, comparing
 * exact bytes. One three-character word in both encodings feeds most cases: two bytes a character
 * in GBK, three in UTF-8. Failed conversions must clear their output, and cuts must fall between
 * characters.
 */
#include <gtest/gtest.h>

#include <string>

#include "Base/Charset.h"

namespace {

using base::Charset;

// "斗地主" in GBK and in UTF-8.
const std::string kGbk = "\xB6\xB7\xB5\xD8\xD6\xF7";
const std::string kUtf8 = "\xE6\x96\x97\xE5\x9C\xB0\xE4\xB8\xBB";

TEST(CharsetTest, RoundTripsAnyLength) {
    EXPECT_EQ(Charset::GbkToUtf8(kGbk), kUtf8);
    EXPECT_EQ(Charset::Utf8ToGbk(kUtf8), kGbk);
    EXPECT_EQ(Charset::GbkToUtf8(""), "");

    // Far past any fixed buffer: 3000 characters, mixed widths.
    std::string longGbk;
    std::string longUtf8;
    // Each pass adds three characters: 5 bytes in GBK and 7 in UTF-8, so the texts end at 5000 and
    // 7000 bytes.
    for (int i = 0; i < 1000; ++i) {
        longGbk += kGbk.substr(0, 2) + "a" + kGbk.substr(2, 2);
        longUtf8 += kUtf8.substr(0, 3) + "a" + kUtf8.substr(3, 3);
    }
    EXPECT_EQ(Charset::GbkToUtf8(longGbk), longUtf8);
    EXPECT_EQ(Charset::Utf8ToGbk(longUtf8), longGbk);
}

TEST(CharsetTest, GbkOutsideGb2312Converts) {
    // "圽" (0x88 0x5C) exists in GBK only: a gb2312 reader fails on it.
    EXPECT_EQ(Charset::GbkToUtf8("\x88\x5C"), "\xE5\x9C\xBD");
}

TEST(CharsetTest, InvalidInputGivesEmpty) {
    struct Case {
        const char* name;
        std::string text;
        bool fromGbk;
    };
    // Five GBK bytes stop after the lead byte of the third character, and four UTF-8 bytes after
    // the first byte of the second. The emoji is valid UTF-8, yet gives the same result because
    // the target set lacks it.
    const Case cases[] = {
        {"GBK ending inside a character", kGbk.substr(0, 5), true},
        {"GBK lead byte 0xFF", "ab\xFF", true},
        {"UTF-8 cut inside a character", kUtf8.substr(0, 4), false},
        {"UTF-8 stray continuation", "a\x80z", false},
        {"UTF-8 overlong", "\xC0\xAF", false},
        {"emoji GBK cannot hold", "\xF0\x9F\x98\x80", false},
    };
    for (const Case& c : cases) {
        // Starts non-empty so that a conversion which fails without clearing its output is caught.
        std::string out = "stale";
        // The target set comes first and the source set second.
        const auto result = c.fromGbk ? Charset::Convert("UTF-8", "GBK", c.text, out)
                                      : Charset::Convert("GBK", "UTF-8", c.text, out);
        EXPECT_EQ(result, Charset::Result::kInvalidInput) << c.name;
        EXPECT_EQ(out, "") << c.name;
    }
    std::string out = "stale";
    EXPECT_EQ(Charset::Convert("NO-SUCH-SET", "GBK", kGbk, out), Charset::Result::kNoConverter);
    EXPECT_EQ(out, "");
}

TEST(CharsetTest, FitLengthNeverSplitsACharacter) {
    struct Case {
        std::string text;
        bool gbk;
        size_t max;
        size_t expected;
    };
    // With 8 bytes of room, two UTF-8 characters take 6 and the third would need 9, so the answer
    // is 6.
    const Case cases[] = {
        {kUtf8, false, 9, 9},
        {kUtf8, false, 8, 6},
        {kUtf8, false, 3, 3},
        {kUtf8, false, 2, 0},
        {"a" + kUtf8, false, 3, 1},
        {"ab\x80"
         "cd",
         false, 3, 3},  // a malformed byte is a character of its own
        {kGbk, true, 6, 6},
        {kGbk, true, 5, 4},
        {kGbk, true, 1, 0},
        {"a" + kGbk, true, 2, 1},
        {"abc", true, 10, 3},
    };
    for (const Case& c : cases) {
        const size_t got =
            c.gbk ? Charset::GbkFitLength(c.text, c.max) : Charset::Utf8FitLength(c.text, c.max);
        EXPECT_EQ(got, c.expected) << (c.gbk ? "GBK " : "UTF-8 ") << c.max;
    }
}

TEST(CharsetTest, FieldCopyIsCutAndTerminated) {
    char field[8];
    // Filled with a visible byte, so a missing terminator would show in the comparisons below.
    std::fill(std::begin(field), std::end(field), 'X');
    // 7 bytes of room: two UTF-8 characters (6 bytes), not half of the third.
    EXPECT_EQ(Charset::CopyUtf8Field(field, sizeof field, kUtf8), 6u);
    EXPECT_EQ(std::string(field), kUtf8.substr(0, 6));

    // The size includes the terminator: 6 leaves 5 bytes, enough for two GBK characters, and the
    // result counts only those 4 bytes.
    EXPECT_EQ(Charset::CopyGbkField(field, 6, kGbk), 4u);
    EXPECT_EQ(std::string(field), kGbk.substr(0, 4));

    EXPECT_EQ(Charset::CopyGbkField(field, 1, kGbk), 0u);
    EXPECT_EQ(field[0], '\0');
}

}  // namespace
