/*
 * Turns a response body into a WebAnswer that owns both the text and the JSON tree read from it.
 * Parse copies the body, runs the reader through a handler that counts nesting and forwards events
 * to the document, then works out the action and the success flag once. Later lookups go straight
 * to the tree.
 */
#include "Hall/Web/WebAnswer.h"

#include <rapidjson/reader.h>

#include "Hall/Web/WebRead.h"
#include "Hall/Web/WebRecords.h"

namespace {

// No answer nests deeper than a few levels; a body that does is refused
// before the parser's recursion can grow the stack.
constexpr int kMaxDepth = 32;

// Passes the parser's events to the document, counting the nesting.
class DepthLimitedHandler {
public:
    explicit DepthLimitedHandler(rapidjson::Document& doc) : m_doc(doc) {}
    using Ch = char;
    bool Null() { return m_doc.Null(); }
    bool Bool(const bool b) { return m_doc.Bool(b); }
    bool Int(const int i) { return m_doc.Int(i); }
    bool Uint(const unsigned u) { return m_doc.Uint(u); }
    bool Int64(const int64_t i) { return m_doc.Int64(i); }
    bool Uint64(const uint64_t u) { return m_doc.Uint64(u); }
    bool Double(const double d) { return m_doc.Double(d); }
    bool RawNumber(const Ch* s, const rapidjson::SizeType n, const bool copy) {
        return m_doc.RawNumber(s, n, copy);
    }
    bool String(const Ch* s, const rapidjson::SizeType n, const bool copy) {
        return m_doc.String(s, n, copy);
    }
    bool Key(const Ch* s, const rapidjson::SizeType n, const bool copy) {
        return m_doc.Key(s, n, copy);
    }
    // The 32nd open level is accepted; the 33rd returns false, which stops the reader with an
    // error. Objects and arrays share the count, so an object inside an array is already two
    // levels.
    bool StartObject() { return ++m_nDepth <= kMaxDepth && m_doc.StartObject(); }
    bool EndObject(const rapidjson::SizeType n) {
        --m_nDepth;
        return m_doc.EndObject(n);
    }
    bool StartArray() { return ++m_nDepth <= kMaxDepth && m_doc.StartArray(); }
    bool EndArray(const rapidjson::SizeType n) {
        --m_nDepth;
        return m_doc.EndArray(n);
    }

private:
    rapidjson::Document& m_doc;
    int m_nDepth = 0;
};

// Parses a zero-terminated text in place into the document it is given.
struct InsituParse {
    char* text;
    bool operator()(rapidjson::Document& doc) const {
        rapidjson::InsituStringStream stream(text);
        DepthLimitedHandler handler(doc);
        rapidjson::Reader reader;
        // Stopping when the root value is complete means that text after it is ignored, not
        // reported as an error.
        return !reader
                    .Parse<rapidjson::kParseInsituFlag | rapidjson::kParseStopWhenDoneFlag>(stream,
                                                                                            handler)
                    .IsError();
    }
};

}  // namespace

std::unique_ptr<WebAnswer> WebAnswer::Parse(const std::string_view body) {
    if (body.size() > WebLimits::kMaxBodyBytes) return nullptr;
    std::unique_ptr<WebAnswer> answer(new WebAnswer);
    // Parsed in place: the document's texts point into the answer's own copy.
    answer->m_buffer.assign(body);
    // The parser writes decoded texts into this buffer, so it must stay unchanged and in place as
    // long as the document is used.
    InsituParse parse{answer->m_buffer.data()};
    // After a failed parse Populate leaves the document null, so the object check below catches
    // broken JSON as well as a root of another type.
    answer->m_doc.Populate(parse);
    if (!answer->m_doc.IsObject()) return nullptr;
    answer->m_action = WebRead::Text(answer->m_doc, "action");
    const rapidjson::Value* const result = answer->find("result");
    // Reading as a double covers integers and fractions alike: 1 and 0.5 count as success, 0 does
    // not.
    answer->m_bSucceeded =
        result != nullptr && ((result->IsBool() && result->GetBool()) ||
                              (result->IsNumber() && result->GetDouble() != 0.0));
    return answer;
}

std::string WebAnswer::info() const {
    return WebRead::Text(m_doc, "info");
}

const rapidjson::Value* WebAnswer::find(const char* const key) const {
    return WebRead::Member(m_doc, key);
}
