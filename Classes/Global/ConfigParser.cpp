/*
 * Turns the text of configuration files and web answers into typed values. Item lists share one
 * path: the text becomes a document, XmlItem or JsonItem reads each item's fields through the
 * checks in FieldReader, and the finished table moves to the caller's output only when no item had
 * a fault. The two web answer parsers are more forgiving and read integers through LenientInt. A
 * parser that fails returns false with a message in error; one that succeeds leaves error as it
 * was, so callers must go by the return value.
 */
#include "Global/ConfigParser.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <tinyxml2.h>

#include <climits>
#include <utility>

namespace {

// The int limits are held as long long so that a value can be compared with them before it is
// narrowed.
constexpr long long kIntMin = INT_MIN;
constexpr long long kIntMax = INT_MAX;
// Iterative parsing keeps deeply nested input from exhausting the call stack, and the encoding
// flag makes malformed UTF-8 a parse error.
constexpr unsigned kJsonFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;

bool IsBlank(const char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Returns a view into the caller's characters, so the result lives no longer than they do. Text
// made of blanks alone becomes empty.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// A short printable excerpt of a bad value for the log line.
std::string Excerpt(std::string_view text) {
    constexpr size_t kMax = 32;
    std::string out;
    for (size_t i = 0; i < text.size() && i < kMax; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    }
    if (text.size() > kMax) out += "...";
    return out;
}

// Reads the fields of one item. The first fault is kept; later reads still fill
// their outputs with defaults so that the caller can read on and check once.
class FieldReader {
public:
    // The place, such as "item 3", is put in front of the fault's message.
    explicit FieldReader(std::string where) : m_where(std::move(where)) {}
    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }

protected:
    // An empty value passes as 0 as long as min allows 0, because ParseDecimal reads it so. On
    // failure ParseDecimal leaves out untouched, hence the explicit 0.
    void number(const char* name, const std::string_view text, const long long min, int& out) {
        if (!ConfigParser::ParseDecimal(text, min, kIntMax, out)) {
            out = 0;
            fail(name, "is not a decimal integer in " + std::to_string(min) + ".." +
                           std::to_string(kIntMax) + ": \"" + Excerpt(text) + "\"");
        }
    }
    void text(const char* name, const std::string_view value, std::string& out) {
        // Cleared first, so a refused value leaves an empty string and not what the caller held
        // before.
        out.clear();
        // The limit applies to the raw bytes before trimming, so surrounding blanks count towards
        // it.
        if (value.size() > ConfigParser::kMaxTextBytes) {
            fail(name, "is longer than " + std::to_string(ConfigParser::kMaxTextBytes) + " bytes");
        } else if (value.find('\0') != std::string_view::npos) {
            // NUL is valid UTF-8 and would pass the test after this one, so it needs a test of its
            // own.
            fail(name, "holds a NUL byte");
        } else if (!ConfigParser::IsValidUtf8(value)) {
            fail(name, "is not UTF-8 text");
        } else {
            out.assign(Trim(value));
        }
    }
    void fail(const char* name, const std::string& why) {
        if (m_error.empty()) m_error = m_where + ": \"" + name + "\" " + why;
    }

private:
    std::string m_where;
    std::string m_error;
};

// Reads the child elements of one XML item by name. It keeps only a reference to the element, so
// the document must outlive the reader. Int and Text return the reader itself so that calls can be
// chained.
class XmlItem : public FieldReader {
public:
    XmlItem(const tinyxml2::XMLElement& item, std::string where)
        : FieldReader(std::move(where)), m_item(item) {}

    // With the default min a negative number is a fault; a field that may be negative has to pass
    // a lower bound.
    XmlItem& Int(const char* name, int& out, const long long min = 0) {
        number(name, value(name), min, out);
        return *this;
    }
    XmlItem& Text(const char* name, std::string& out) {
        text(name, value(name), out);
        return *this;
    }

private:
    // A missing element and one that does not begin with text both give an empty view, which reads
    // as 0 or as an empty string and is no fault. Of several children with the same name the first
    // counts.
    std::string_view value(const char* name) const {
        const tinyxml2::XMLElement* const field = m_item.FirstChildElement(name);
        const char* const raw = field != nullptr ? field->GetText() : nullptr;
        return raw != nullptr ? std::string_view(raw) : std::string_view();
    }

    const tinyxml2::XMLElement& m_item;
};

// Reads the members of one JSON item by name. The value must be an object, since FindMember
// requires one; the callers check that before they build the reader.
class JsonItem : public FieldReader {
public:
    JsonItem(const rapidjson::Value& item, std::string where)
        : FieldReader(std::move(where)), m_item(item) {}

    // Integers are digit strings in these files; a JSON number is a fault.
    JsonItem& Int(const char* name, int& out, const long long min = 0) {
        std::string_view raw;
        if (stringMember(name, raw))
            number(name, raw, min, out);
        else
            out = 0;
        return *this;
    }
    JsonItem& Text(const char* name, std::string& out) {
        std::string_view raw;
        if (stringMember(name, raw))
            text(name, raw, out);
        else
            out.clear();
        return *this;
    }

private:
    // False when the member is missing (reads as default) or not a string (a fault).
    bool stringMember(const char* name, std::string_view& out) {
        const auto it = m_item.FindMember(name);
        if (it == m_item.MemberEnd()) return false;
        if (!it->value.IsString()) {
            fail(name, "is not a string");
            return false;
        }
        // The stored length is used instead of a search for the terminator, so bytes behind an
        // embedded NUL stay visible and the text check can refuse them.
        out = std::string_view(it->value.GetString(), it->value.GetStringLength());
        return true;
    }

    const rapidjson::Value& m_item;
};

std::string ItemWhere(const char* kind, const size_t index) {
    // Messages count from 1: index 0 of kind "item" gives "item 1".
    return std::string(kind) + " " + std::to_string(index + 1);
}

// On success root points into doc, so the caller has to keep doc alive while it walks the
// elements.
bool ParseXmlRoot(const std::string_view text, tinyxml2::XMLDocument& doc,
                  const tinyxml2::XMLElement*& root, std::string& error) {
    root = nullptr;
    // Blank text is caught before the parser sees it, which gives it a plainer message of its own.
    if (Trim(text).empty()) {
        error = "the file is empty";
        return false;
    }
    if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
        const char* const why = doc.ErrorStr();
        error = std::string("XML does not parse: ") + (why != nullptr ? why : "unknown error");
        return false;
    }
    root = doc.RootElement();
    if (root == nullptr) {
        error = "no root element";
        return false;
    }
    return true;
}

// Leaves the kind of the top level to the caller: lists want an array, web answers an object.
bool ParseJson(const std::string_view text, rapidjson::Document& doc, std::string& error) {
    doc.Parse<kJsonFlags>(text.data(), text.size());
    if (doc.HasParseError()) {
        error = "JSON does not parse at byte " + std::to_string(doc.GetErrorOffset()) + ": " +
                rapidjson::GetParseError_En(doc.GetParseError());
        return false;
    }
    return true;
}

bool ParseJsonArray(const std::string_view text, rapidjson::Document& doc, std::string& error) {
    if (!ParseJson(text, doc, error)) return false;
    if (!doc.IsArray()) {
        error = "the top level is not an array";
        return false;
    }
    // Exactly kMaxItems entries are still accepted. The test comes after the whole text has been
    // parsed, so it bounds the items read and not the parsing work.
    if (doc.Size() > ConfigParser::kMaxItems) {
        error = "more than " + std::to_string(ConfigParser::kMaxItems) + " items";
        return false;
    }
    return true;
}

// Callers pass the count with the current item included, so item number kMaxItems passes and the
// next one fails the file.
bool TooManyItems(const size_t count, std::string& error) {
    if (count <= ConfigParser::kMaxItems) return false;
    error = "more than " + std::to_string(ConfigParser::kMaxItems) + " items";
    return true;
}

// The item fields that the shop and the purchase lists share.
void ReadBuyFields(XmlItem& reader, ShopPropInfo& item) {
    // Switch alone may be negative. Both callers keep an item only when it is 1, so any other
    // integer hides the item and is not a fault.
    reader.Int("ID", item.nID)
        .Text("Action", item.strAction)
        .Text("Name", item.strName)
        .Int("PayFor", item.nPayFor)
        .Int("Price", item.nPrice)
        .Int("Switch", item.nSwitch, kIntMin)
        .Int("ShowTip", item.nShowTip)
        .Text("Description", item.strDescription);
}

// Lenient integer of a web answer: a number or a digit string; anything else 0.
int LenientInt(const rapidjson::Value& object, const char* name) {
    const auto it = object.FindMember(name);
    if (it == object.MemberEnd()) return 0;
    const rapidjson::Value& value = it->value;
    // A whole number beyond int, such as 3000000000, is neither an int nor a double to rapidjson
    // and ends up as 0.
    if (value.IsInt()) return value.GetInt();
    if (value.IsString()) {
        int out = 0;
        const std::string_view raw(value.GetString(), value.GetStringLength());
        return ConfigParser::ParseDecimal(raw, kIntMin, kIntMax, out) ? out : 0;
    }
    if (value.IsDouble()) {
        const double d = value.GetDouble();
        // The range is tested first because converting a double that does not fit into int is
        // undefined. The fraction is cut off: 12.9 gives 12.
        if (d >= static_cast<double>(kIntMin) && d <= static_cast<double>(kIntMax))
            return static_cast<int>(d);
    }
    return 0;
}

}  // namespace

// Accepts an optional sign and decimal digits with blanks around them: " +042 " gives 42, while "1
// 2", "0x10" and a lone "-" fail. Empty text counts as 0, provided that min and max allow 0. The
// output is written only on success.
bool ConfigParser::ParseDecimal(const std::string_view text, const long long min,
                                const long long max, int& out) {
    const std::string_view t = Trim(text);
    long long value = 0;
    size_t i = 0;
    bool negative = false;
    if (!t.empty() && (t[0] == '-' || t[0] == '+')) {
        negative = t[0] == '-';
        i = 1;
        if (t.size() == 1) return false;
    }
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9') return false;
        value = value * 10 + (t[i] - '0');
        // Tested after each digit, so the value stays far below the long long limit. The bound is
        // 2147483648, one above the largest int, because INT_MIN has that magnitude before its
        // sign is applied.
        if (value > kIntMax + 1LL) return false;  // far out of any int range
    }
    if (negative) value = -value;
    // The int limits are checked besides min and max, so a caller's wider range cannot make the
    // cast below lose bits.
    if (value < min || value > max || value < kIntMin || value > kIntMax) return false;
    out = static_cast<int>(value);
    return true;
}

// Walks the text one character at a time: the lead byte gives the number of continuation bytes and
// the top bits of the code point, and each continuation byte adds six bits. Empty text is valid.
bool ConfigParser::IsValidUtf8(const std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        size_t extra = 0;
        unsigned long code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // Lead bytes 0xC0 and 0xC1 are left out because they could only begin overlong forms;
            // that is why the overlong test below needs no two-byte case.
            extra = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        // The lead byte and its continuation bytes must all lie within the text: with two bytes
        // left and extra at 2 the character is cut off. Without this the loop below would read
        // past the end.
        if (text.size() - i <= extra) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(text[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            // For E4 B8 AD the code goes from 0x4 to 0x138 to 0x4E2D.
            code = (code << 6) | (cc & 0x3F);
        }
        // Overlong means that a shorter form exists: E0 80 80 decodes to 0, which is below 0x800.
        // The next line also refuses surrogates, such as ED A0 80, which decodes to 0xD800.
        const bool overlong = (extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000);
        if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

bool ConfigParser::ParseBagProps(const std::string_view text, std::map<int, BagPropInfo>& out,
                                 std::string& error) {
    // Emptied before anything can fail, so after an error the caller holds an empty table and
    // never part of one.
    out.clear();
    rapidjson::Document doc;
    if (!ParseJsonArray(text, doc, error)) return false;
    std::map<int, BagPropInfo> table;
    for (rapidjson::SizeType i = 0; i < doc.Size(); ++i) {
        if (!doc[i].IsObject()) {
            error = ItemWhere("item", i) + " is not an object";
            return false;
        }
        BagPropInfo item;
        JsonItem reader(doc[i], ItemWhere("item", i));
        // A missing ID reads as 0, so items without one share the key 0 and only the first of them
        // is kept.
        reader.Int("ID", item.nID)
            .Int("CanUse", item.nCanUse)
            .Int("CanDiscard", item.nCanDiscard)
            .Text("Name", item.strName)
            .Text("Description", item.strDescription)
            .Text("GoodsRes", item.strGoodsRes);
        if (!reader.ok()) {
            error = reader.error();
            return false;
        }
        table.emplace(item.nID, std::move(item));  // the first of an id wins
    }
    out = std::move(table);
    return true;
}

// Walks two levels, the groups under the root and the items within each group. One faulty item
// fails the whole file and leaves the groups empty.
bool ConfigParser::ParseShopProps(const std::string_view text, ShopGroups& out,
                                  std::string& error) {
    out = ShopGroups();
    tinyxml2::XMLDocument doc;
    const tinyxml2::XMLElement* root = nullptr;
    if (!ParseXmlRoot(text, doc, root, error)) return false;
    ShopGroups groups;
    size_t count = 0;
    for (const auto* group = root->FirstChildElement(); group != nullptr;
         group = group->NextSiblingElement()) {
        const std::string_view name = group->Name();
        // Group names must match these spellings exactly. A group with any other name is not a
        // fault; its items go to vecOtherShop.
        std::vector<ShopPropInfo>& list = name == "PropShop"     ? groups.vecPropShop
                                          : name == "DiamonShop" ? groups.vecDiamondShop
                                          : name == "GlodShop"   ? groups.vecGoldShop
                                          : name == "VipShop"    ? groups.vecVipShop
                                                                 : groups.vecOtherShop;
        size_t inGroup = 0;
        for (const auto* element = group->FirstChildElement(); element != nullptr;
             element = element->NextSiblingElement()) {
            // The count runs on across the groups, so the limit holds for the whole file, and
            // items that are switched off count too.
            if (TooManyItems(++count, error)) return false;
            ShopPropInfo item;
            // The position starts anew in each group, so a message begins like "VipShop item 2".
            XmlItem reader(*element, std::string(name) + " " + ItemWhere("item", inGroup++));
            ReadBuyFields(reader, item);
            reader.Int("Type", item.nType)
                .Text("GoodsRes", item.strGoodsRes)
                .Text("CornerRes", item.strCornerRes)
                .Int("GiveCount", item.nGiveCount);
            if (!reader.ok()) {
                error = reader.error();
                return false;
            }
            // Comes after the reader's check, so a fault in an item that is switched off still
            // fails the file.
            if (item.nSwitch == 1) list.push_back(std::move(item));
        }
    }
    out = std::move(groups);
    return true;
}

bool ConfigParser::ParseBuyList(const std::string_view text, std::vector<ShopPropInfo>& out,
                                std::string& error) {
    out.clear();
    tinyxml2::XMLDocument doc;
    const tinyxml2::XMLElement* root = nullptr;
    if (!ParseXmlRoot(text, doc, root, error)) return false;
    std::vector<ShopPropInfo> list;
    size_t count = 0;
    for (const auto* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        if (TooManyItems(++count, error)) return false;
        ShopPropInfo item;
        // ItemWhere adds 1 again, so the third element is reported as "item 3" even when earlier
        // ones were switched off and are not in the list.
        XmlItem reader(*element, ItemWhere("item", count - 1));
        ReadBuyFields(reader, item);
        if (!reader.ok()) {
            error = reader.error();
            return false;
        }
        if (item.nSwitch == 1) list.push_back(std::move(item));
    }
    out = std::move(list);
    return true;
}

bool ConfigParser::ParseSignRewards(const std::string_view text,
                                    std::vector<SignRewardItemData>& out, std::string& error) {
    out.clear();
    tinyxml2::XMLDocument doc;
    const tinyxml2::XMLElement* root = nullptr;
    if (!ParseXmlRoot(text, doc, root, error)) return false;
    std::vector<SignRewardItemData> list;
    for (const auto* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        // Every reward that is read is also kept, so the list's size serves as the counter; the 1
        // stands for the reward about to be read.
        if (TooManyItems(list.size() + 1, error)) return false;
        SignRewardItemData item;
        XmlItem reader(*element, ItemWhere("reward", list.size()));
        // Field names are case-sensitive, and "count" is lower-case here, unlike its neighbours.
        reader.Int("ID", item.nID)
            .Int("Index", item.nIndex)
            .Int("Gold", item.nGold)
            .Text("Name", item.strName)
            .Int("count", item.nCount)
            .Text("Description", item.strDescription)
            .Text("GoodsRes", item.strGoodsRes);
        if (!reader.ok()) {
            error = reader.error();
            return false;
        }
        // Rewards stay in file order; the Index field is stored but does not sort them.
        list.push_back(std::move(item));
    }
    out = std::move(list);
    return true;
}

bool ConfigParser::ParseExchangeIcons(const std::string_view text, std::map<int, std::string>& out,
                                      std::string& error) {
    out.clear();
    tinyxml2::XMLDocument doc;
    const tinyxml2::XMLElement* root = nullptr;
    if (!ParseXmlRoot(text, doc, root, error)) return false;
    std::map<int, std::string> table;
    size_t count = 0;
    for (const auto* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        // Counts elements and not table entries, so repeated ids use up the limit as well.
        if (TooManyItems(++count, error)) return false;
        int id = 0;
        std::string picture;
        XmlItem reader(*element, ItemWhere("item", count - 1));
        reader.Int("ID", id).Text("GoodsRes", picture);
        if (!reader.ok()) {
            error = reader.error();
            return false;
        }
        table[id] = std::move(picture);  // the last of an id wins
    }
    out = std::move(table);
    return true;
}

// The output is not reset here, unlike in the other parsers: its values on entry serve as defaults
// for limits that the file does not name, and a failure leaves them unchanged.
bool ConfigParser::ParsePayLimits(const std::string_view text, PayLimits& out, std::string& error) {
    tinyxml2::XMLDocument doc;
    const tinyxml2::XMLElement* root = nullptr;
    if (!ParseXmlRoot(text, doc, root, error)) return false;
    // Pairs each element name with the member it fills, so a new limit needs only another row.
    const std::pair<const char*, int PayLimits::*> fields[] = {
        {"MaxSMSCanPay", &PayLimits::nSMS},       {"MaxSDKCanPay", &PayLimits::nSDK},
        {"MaxBankCanPay", &PayLimits::nBank},     {"MaxAlipayCanPay", &PayLimits::nAlipay},
        {"MaxWechatCanPay", &PayLimits::nWechat}, {"MaxTenpayCanPay", &PayLimits::nTenpay},
    };
    // Works on a copy, so that a fault in a later element cannot leave the caller with half of the
    // new limits.
    PayLimits limits = out;
    size_t count = 0;
    for (const auto* element = root->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        if (TooManyItems(++count, error)) return false;
        const std::string_view name = element->Name();
        for (const auto& [field, member] : fields) {
            // An element whose name matches no row passes without a fault, though it counts
            // towards the item limit.
            if (name != field) continue;
            const char* const raw = element->GetText();
            // An element that is present but empty sets its limit to 0; only an absent one keeps
            // the default.
            const std::string_view value = raw != nullptr ? raw : "";
            if (!ParseDecimal(value, 0, kIntMax, limits.*member)) {
                error = "\"" + std::string(field) + "\" is not a decimal integer in 0.." +
                        std::to_string(kIntMax) + ": \"" + Excerpt(value) + "\"";
                return false;
            }
        }
    }
    out = limits;
    return true;
}

bool ConfigParser::ParseActivities(const std::string_view text,
                                   std::map<int, ActivityItemInfo>& out, std::string& error) {
    out.clear();
    rapidjson::Document doc;
    if (!ParseJsonArray(text, doc, error)) return false;
    std::map<int, ActivityItemInfo> table;
    for (rapidjson::SizeType i = 0; i < doc.Size(); ++i) {
        if (!doc[i].IsObject()) {
            error = ItemWhere("activity", i) + " is not an object";
            return false;
        }
        // Built afresh for each activity, so nothing carries over from the one before.
        ActivityItemInfo item;
        JsonItem reader(doc[i], ItemWhere("activity", i));
        reader.Int("ID", item.nID)
            .Int("Type", item.nType)
            .Int("Count", item.nCount)
            .Int("GiftId", item.nGiftId)
            .Text("Name", item.strName)
            .Text("Description", item.strDescription)
            .Text("Tips", item.strTips)
            .Text("GiftProp", item.strGiftProp);
        if (!reader.ok()) {
            error = reader.error();
            return false;
        }
        table.emplace(item.nID, std::move(item));  // the first of an id wins
    }
    // Reached only when every activity was read without a fault; until here the caller's table is
    // empty.
    out = std::move(table);
    return true;
}

bool ConfigParser::ParseServerTimeAnswer(const std::string_view text, ServerClockTime& out,
                                         std::string& error) {
    // Reset first, so a failed parse leaves a default time and not an earlier answer.
    out = ServerClockTime();
    rapidjson::Document doc;
    if (!ParseJson(text, doc, error)) return false;
    if (!doc.IsObject()) {
        error = "the answer is not an object";
        return false;
    }
    const rapidjson::Value& answer = doc;
    const auto info = answer.FindMember("info");
    if (info == answer.MemberEnd() || !info->value.IsObject()) {
        error = "the answer has no \"info\" object";
        return false;
    }
    const rapidjson::Value& v = info->value;
    // A part that is missing or unreadable becomes 0 and the call still succeeds, so true does not
    // promise a valid date. Digit strings may have leading zeros: "05" gives 5. The keys are
    // case-sensitive.
    out.nYear = LenientInt(v, "Y");
    out.nMonth = LenientInt(v, "m");
    out.nDay = LenientInt(v, "d");
    out.nHour = LenientInt(v, "H");
    out.nMinute = LenientInt(v, "i");
    out.nSecond = LenientInt(v, "s");
    return true;
}

// Collects the Value of each entry whose Code matches, in the order of the answer. Only a wrong
// outer shape is an error; an answer without matching entries succeeds with an empty list.
bool ConfigParser::ParseFixedFreeDrawAnswer(const std::string_view text, std::vector<int>& out,
                                            std::string& error) {
    out.clear();
    rapidjson::Document doc;
    if (!ParseJson(text, doc, error)) return false;
    if (!doc.IsObject()) {
        error = "the answer is not an object";
        return false;
    }
    const rapidjson::Value& answer = doc;
    const auto info = answer.FindMember("info");
    if (info == answer.MemberEnd() || !info->value.IsArray()) {
        error = "the answer has no \"info\" array";
        return false;
    }
    for (const auto& entry : info->value.GetArray()) {
        // Entries of another shape are passed over, so one odd entry does not cost the others.
        if (!entry.IsObject()) continue;
        const auto code = entry.FindMember("Code");
        if (code == entry.MemberEnd() || !code->value.IsString()) continue;
        if (std::string_view(code->value.GetString(), code->value.GetStringLength()) !=
            "FIXEDFREEDRAW")
            continue;
        // Tested before adding, so the list never grows beyond kMaxFreeDrawTimes; further matches
        // are dropped without an error.
        if (out.size() >= kMaxFreeDrawTimes) break;
        // A matching entry without a readable Value still adds a 0, so it counts as an entry of
        // the list.
        out.push_back(LenientInt(entry, "Value"));
    }
    return true;
}
