// The request frame: form decoding with bounds, typed parameters, and clear JSON
// errors for whatever is malformed.

#include "ServiceFixture.h"
#include "Web/Params.h"

namespace {

using optest::ServiceTest;

// One body for the form parser and whether it must be accepted; name labels the failure message.
struct FrameCase {
    const char* name;
    std::string body;
    bool ok;
};

TEST(FormBody, DecodesOrRefusesWithBounds) {
    // Separators are split before escapes are decoded, which is why a%26b%3Dc stays one value.
    // Empty pairs and a final line end are tolerated, but a repeated key is refused, so no value
    // can silently replace another. The keys and values of 33 and 1537 bytes lie just past what
    // the default limits accept.
    const FrameCase cases[] = {
        {"plain", "action=a&x=1&ver=1&channel=0", true},
        {"encoded ampersand stays in its value", "action=a&n=a%26b%3Dc", true},
        {"plus is a space", "action=a&n=a+b", true},
        {"empty pairs carry nothing", "action=a&&x=1&", true},
        {"trailing line end", "action=a&x=1\r\n", true},
        {"short escape", "action=a&x=%4", false},
        {"escape at the end", "action=a&x=%", false},
        {"bad hex", "action=a&x=%zz", false},
        {"key given twice", "action=a&x=1&x=2", false},
        {"empty key", "action=a&=1", false},
        {"over-long key", "action=a&" + std::string(33, 'k') + "=1", false},
        {"over-long value", "action=a&x=" + std::string(1537, 'v'), false},
        {"empty body", "", false},
    };
    for (const FrameCase& c : cases) {
        op::FormBody f;
        std::string why;
        EXPECT_EQ(f.parse(c.body, op::FormLimits{}, why), c.ok) << c.name << ": " << why;
    }
    std::string many = "action=a";
    // Makes 41 pairs with distinct keys, so the number of pairs is the reason for the refusal and
    // not a duplicate.
    for (int i = 0; i < 40; ++i) many += "&k" + std::to_string(i) + "=1";
    op::FormBody f;
    std::string why;
    EXPECT_FALSE(f.parse(many, op::FormLimits{}, why));

    // Uses the same object whose last parse failed, so a refused body must not spoil the next one.
    ASSERT_TRUE(f.parse("action=a&n=a%26b%3Dc&m=x+y", op::FormLimits{}, why));
    EXPECT_EQ(*f.find("n"), "a&b=c");
    EXPECT_EQ(*f.find("m"), "x y");
    // An encoded ampersand must not have started a pair of its own; an absent key gives a null
    // pointer.
    EXPECT_EQ(f.find("b"), nullptr);
}

TEST(FormBody, EncodeThenDecodeGivesTheValueBack) {
    // Includes the percent sign, characters that forms treat differently, and two control bytes.
    // The codec carries control bytes; refusing them is left to Params::text.
    for (const std::string& v : std::vector<std::string>{"a&b=c", "昵称 名字", "100%", "+-*_.~",
                                                         std::string("\x01\x7f", 2)}) {
        std::string back;
        ASSERT_TRUE(op::FormDecode(op::FormEncode(v), back));
        EXPECT_EQ(back, v);
    }
}

TEST(Params, ReadsTypedValuesWithinBounds) {
    op::FormBody f;
    std::string why;
    // Holds one value per rule below. The parse must accept them all, since types, ranges and text
    // encoding are checked later, when Params reads a value.
    ASSERT_TRUE(
        f.parse("n=42&neg=-3&big=99999999999999999999&word=x1&d=ABCDEF0123456789abcdef0123456789"
                "&bad=%01&utf=%E4%BD%A0&over=%C0%80&sur=%ED%A0%80&acct=kx_1.a@b",
                op::FormLimits{}, why));
    const op::Params p(f);
    EXPECT_EQ(p.integer("n", 0, 100), 42);
    // The range may reach below zero, and a leading minus is read as part of the number.
    EXPECT_EQ(p.integer("neg", -5, 5), -3);
    EXPECT_THROW(p.integer("n", 0, 41), op::BadRequest);
    // Twenty digits do not fit in 64 bits; the value must be refused, not wrapped or cut to the
    // maximum.
    EXPECT_THROW(p.integer("big", 0, INT64_MAX), op::BadRequest);
    EXPECT_THROW(p.integer("word", 0, 9), op::BadRequest);
    EXPECT_THROW(p.integer("missing", 0, 9), op::BadRequest);
    // The fallback stands in for a missing key, where integer throws.
    EXPECT_EQ(p.integerOr("missing", 7, 0, 9), 7);
    // Upper-case hex is accepted and returned in lower case, so the same digest compares equal
    // however it was typed.
    EXPECT_EQ(p.digest("d"), "abcdef0123456789abcdef0123456789");
    EXPECT_THROW(p.digest("n"), op::BadRequest);
    // The limit counts bytes, not characters: this one character takes three, so 3 passes and 2
    // throws.
    EXPECT_EQ(p.text("utf", 3), "你");
    EXPECT_THROW(p.text("utf", 2), op::BadRequest);
    EXPECT_THROW(p.text("bad", 10), op::BadRequest);   // a control character
    EXPECT_THROW(p.text("over", 10), op::BadRequest);  // an overlong encoding
    EXPECT_THROW(p.text("sur", 10), op::BadRequest);   // a surrogate
    EXPECT_EQ(p.account("acct"), "kx_1.a@b");
    EXPECT_THROW(p.account("utf"), op::BadRequest);
}

TEST_F(ServiceTest, MalformedRequestsGetClearJsonErrors) {
    // Status 400 stands for a request that cannot be read. An unknown player is a well-formed
    // question with a negative answer, so that row expects 200 and still fails the ok() check.
    const struct {
        const char* name;
        std::string body;
        int status;
    } cases[] = {
        {"no action", "ver=1&channel=0", 400},
        {"unknown action", "action=nope&ver=1", 400},
        {"bad escape", "action=get_tips&x=%g1", 400},
        {"missing parameter", "action=get_selfinfo&ver=1", 400},
        {"digest not hex", "action=get_selfinfo&userid=1&password=xyz&ver=1", 400},
        {"user id out of range", "action=tableuser&userid=99999999999&ver=1", 400},
        {"unknown player", "action=tableuser&userid=5&ver=1", 200},
        {"ver not a number", "action=get_tips&ver=abc", 400},
    };
    for (const auto& c : cases) {
        // The body goes out as written, so broken escapes reach the parser unchanged.
        const optest::Reply r = post(c.body);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_FALSE(r.ok()) << c.name;
        // Even a refusal must carry a text for the client to show.
        EXPECT_FALSE(r.info().empty()) << c.name;
    }
}

TEST_F(ServiceTest, ActionWithoutParametersAnswersAndEchoesItsName) {
    // ver and channel accompany the action without being parameters of its own; the reply repeats
    // the action's name so a client can match it.
    const optest::Reply r = post("action=get_tips&ver=3&channel=7");
    EXPECT_TRUE(r.ok());
    EXPECT_STREQ(r.at("action").GetString(), "get_tips");
    EXPECT_TRUE(r.at("info").IsArray());
    EXPECT_GT(r.at("info").Size(), 0u);
}

}  // namespace
