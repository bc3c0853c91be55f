/*
 * Pins down the parts of JUtility that turn one text or value into another: MD5 digests,
 * conversion between GBK and UTF-8, percent encoding and typed reads from JSON. Nothing here needs
 * a scene, a clock or a host. The digest tests go through both the JUtility wrappers and the MD5
 * class. The JSON tests share one answer text, and their tables pair each key with the value it
 * must give, often the default passed in.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Global/JUtility.h"
#include "Global/MD5.h"

namespace {

TEST(JUtilityMd5Test, Rfc1321Vectors) {
    const struct {
        const char* text;
        const char* digest;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // The 62-character text leaves no room in the first 64-byte block for the end mark and the
    // 8-byte length, so padding runs into a second block; the 80-character text fills more than
    // one block by itself.
    for (const auto& c : cases) {
        EXPECT_EQ(JUtility::md5(c.text), c.digest) << c.text;
        char out[33];
        JUtility::BuildMd5(c.text, out);
        EXPECT_STREQ(out, c.digest);
        // A length of 0 still digests the whole text.
        JUtility::encryptMD5(c.text, 0, out);
        EXPECT_STREQ(out, c.digest);
    }
}

TEST(JUtilityMd5Test, IncrementalMatchesWholeAndRestarts) {
    MD5 md5;
    const std::string text = "message digest";
    // Feeding single bytes shows that partial blocks are kept between updates.
    for (const char c : text) md5.MD5Update(reinterpret_cast<const unsigned char*>(&c), 1);
    unsigned char digest[MD5::kDigestBytes];
    md5.MD5Final(digest);
    char hex[33];
    MD5::toHex(digest, hex);
    EXPECT_STREQ(hex, "f96b697d7cb7938d525a2f31aaf161d0");
    // Final starts over: the next digest does not include the previous text.
    md5.MD5Update(reinterpret_cast<const unsigned char*>("abc"), 3);
    md5.MD5Final(digest);
    MD5::toHex(digest, hex);
    EXPECT_STREQ(hex, "900150983cd24fb0d6963f7d28e17f72");
}

TEST(JUtilityMd5Test, NullTextLeavesOutputAlone) {
    char out[33] = "untouched";
    // With a null text the buffer is not even emptied, so a caller has to fill it beforehand.
    JUtility::BuildMd5(nullptr, out);
    EXPECT_STREQ(out, "untouched");
}

TEST(JUtilityTextTest, CharsetConversions) {
    // Three characters: two bytes each in GBK, three each in UTF-8. The escapes keep the test
    // independent of the encoding the source is saved in.
    const std::string gbk = "\xB6\xB7\xB5\xD8\xD6\xF7";
    const std::string utf8 = "\xE6\x96\x97\xE5\x9C\xB0\xE4\xB8\xBB";
    EXPECT_EQ(JUtility::g2u(gbk), utf8);
    EXPECT_EQ(JUtility::u2g(utf8), gbk);
    // "gb2312" is read as GBK, so GBK-only characters survive.
    EXPECT_EQ(JUtility::doCharSetConver("UTF-8", "gb2312", "\x88\x5C"), "\xE5\x9C\xBD");
    // A byte that cannot start a character gives an empty result.
    EXPECT_EQ(JUtility::doStringConvert_GBKToUTF8("\xFF"), "");

    // Longer than any fixed buffer.
    std::string longUtf8;
    for (int i = 0; i < 600; ++i) longUtf8 += utf8;
    EXPECT_EQ(JUtility::g2u(JUtility::u2g(longUtf8)), longUtf8);
}

TEST(JUtilityTextTest, BufferFormsCutAndReport) {
    const std::string gbk = "\xB6\xB7\xB5\xD8\xD6\xF7";
    char out[8];
    EXPECT_EQ(JUtility::g2u(gbk.data(), gbk.size(), out, sizeof out), -1);  // 9 bytes > 7
    // The cut falls between characters: seven bytes would fit, but only the six of two whole
    // characters are kept.
    EXPECT_STREQ(out, "\xE6\x96\x97\xE5\x9C\xB0");
    char big[16];
    EXPECT_EQ(JUtility::g2u(gbk.data(), gbk.size(), big, sizeof big), 0);
    EXPECT_STREQ(big, "\xE6\x96\x97\xE5\x9C\xB0\xE4\xB8\xBB");
    EXPECT_EQ(JUtility::u2g(big, std::strlen(big), out, sizeof out), 0);
    EXPECT_EQ(std::string(out), gbk);
    // Two bytes of a three-byte character: the call fails, and the GBK text left in out by the
    // conversion before is wiped.
    EXPECT_EQ(JUtility::u2g("\xE6\x96", 2, out, sizeof out), -1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(JUtility::g2u(nullptr, 3, out, sizeof out), -1);
    EXPECT_STREQ(out, "");
}

TEST(JUtilityTextTest, PercentEncode) {
    EXPECT_EQ(JUtility::percentEncode("Az09-._~"), "Az09-._~");
    EXPECT_EQ(JUtility::percentEncode("a b&c=d+e/"), "a%20b%26c%3Dd%2Be%2F");
    EXPECT_EQ(JUtility::percentEncode("\xE6\x96\x97"), "%E6%96%97");
    // The explicit length carries the zero byte; built from a plain char pointer, the view would
    // end after the first letter.
    EXPECT_EQ(JUtility::percentEncode(std::string_view("a\0b", 3)), "a%00b");
    EXPECT_EQ(JUtility::percentEncode(""), "");
}

// One answer holding every kind of member the readers meet.
const char* const kAnswer = R"({
  "int": 42, "neg": -7, "big": 9000000000, "huge": 18446744073709551615,
  "digits": "123", "digitsTail": "12abc", "empty": "", "word": "abc",
  "bigDigits": "99999999999", "real": 2.5, "realText": "3.25",
  "yes": true, "no": false, "null": null, "obj": {"a": 1}, "arr": [1],
  "nested": {"info": null}
})";

class JUtilityJsonTest : public testing::Test {
protected:
    // A fatal failure here skips the test body, so no test reads from a document that did not
    // parse.
    void SetUp() override { ASSERT_FALSE(m_doc.Parse(kAnswer).HasParseError()); }
    rapidjson::Document m_doc;
};

TEST_F(JUtilityJsonTest, Integers) {
    // Numbers and digit strings differ when they do not fit: the number 9000000000 gives the
    // default as int, while the string 99999999999 is capped at INT32_MAX. Strings without digits
    // give 0, not the default. Booleans count as 1 and 0 for int only.
    const struct {
        const char* key;
        int asInt;
        int64_t asInt64;
    } cases[] = {
        {"int", 42, 42},
        {"neg", -7, -7},
        {"big", -1, 9000000000LL},  // too big for int: the default
        {"huge", -1, -1},           // above int64: the default
        {"digits", 123, 123},
        {"digitsTail", 12, 12},
        {"empty", 0, 0},
        {"word", 0, 0},
        {"bigDigits", INT32_MAX, 99999999999LL},
        {"real", -1, -1},
        {"yes", 1, -1},
        {"no", 0, -1},
        {"null", -1, -1},
        {"obj", -1, -1},
        {"arr", -1, -1},
        {"missing", -1, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JUtility::getIntFromJson(m_doc, c.key, -1), c.asInt) << c.key;
        EXPECT_EQ(JUtility::getInt64FromJson(m_doc, c.key, -1), c.asInt64) << c.key;
    }
}

TEST_F(JUtilityJsonTest, BoolsDoublesAndTexts) {
    // An empty string gives the default as a double, though it gives 0 as an integer. A real
    // number turns into text with six decimals, 2.5 becoming 2.500000.
    const struct {
        const char* key;
        bool asBool;
        double asDouble;
        const char* asText;
    } cases[] = {
        {"int", true, 42.0, "42"},
        {"big", true, 9e9, "9000000000"},
        {"huge", true, 18446744073709551615.0, "18446744073709551615"},
        {"no", false, -1.0, "dflt"},
        {"yes", true, -1.0, "dflt"},
        {"digits", true, 123.0, "123"},  // a digit string is no boolean: default true
        {"empty", true, -1.0, ""},
        {"real", true, 2.5, "2.500000"},
        {"realText", true, 3.25, "3.25"},
        {"null", true, -1.0, "dflt"},
        {"obj", true, -1.0, "dflt"},
        {"missing", true, -1.0, "dflt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JUtility::getBoolFromJson(m_doc, c.key, true), c.asBool) << c.key;
        EXPECT_EQ(JUtility::getDoubleFromJson(m_doc, c.key, -1.0), c.asDouble) << c.key;
        EXPECT_EQ(JUtility::getStringFromJson(m_doc, c.key, "dflt"), c.asText) << c.key;
    }
    EXPECT_FALSE(JUtility::getBoolFromJson(m_doc["int"], "x", false));  // not an object
}

TEST_F(JUtilityJsonTest, NestedNullsAndNonObjects) {
    const rapidjson::Value& nested = m_doc["nested"];
    EXPECT_EQ(JUtility::getIntFromJson(nested, "info", 5), 5);
    EXPECT_EQ(JUtility::getStringFromJson(nested, "info", "x"), "x");
    // Looking into a member that is null or a number gives the default.
    EXPECT_EQ(JUtility::getIntFromJson(nested["info"], "a", 7), 7);
    // RapidJSON asserts when a member is looked up in something that is not an object, so the
    // helpers have to check the type first.
    EXPECT_EQ(JUtility::getIntFromJson(m_doc["arr"], "a", 7), 7);
    EXPECT_EQ(JUtility::findMember(m_doc, nullptr), nullptr);
    // The value form on its own.
    EXPECT_EQ(JUtility::getIntFromJson(m_doc["obj"], 9), 9);
    EXPECT_EQ(JUtility::getStringFromJson(m_doc["word"], "d"), "abc");
}

}  // namespace
