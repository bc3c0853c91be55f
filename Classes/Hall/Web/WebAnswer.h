#pragma once
// One web answer: a JSON object that names its "action", says by "result"
// whether the service agreed, and carries "info" (a message on failure; an
// object, an array or a text on success).

#include <rapidjson/document.h>

#include <memory>
#include <string>
#include <string_view>

class WebAnswer {
public:
    // Null when the body is larger than the answer limit or not a JSON object.
    static std::unique_ptr<WebAnswer> Parse(std::string_view body);

    const std::string& action() const { return m_action; }
    // "result" true or a non-zero number; false, 0, a text or nothing is a refusal.
    bool succeeded() const { return m_bSucceeded; }
    // "info" as a message text ("" when it is an object or an array).
    std::string info() const;

    const rapidjson::Value& root() const { return m_doc; }
    // A member of the answer object, or null.
    const rapidjson::Value* find(const char* key) const;

private:
    WebAnswer() = default;
    std::string m_buffer;  // the body, parsed in place: the document's texts point into it
    rapidjson::Document m_doc;
    std::string m_action;
    bool m_bSucceeded = false;
};
