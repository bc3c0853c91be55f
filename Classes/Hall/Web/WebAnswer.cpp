#include "Hall/Web/WebAnswer.h"

#include "Hall/Web/WebRead.h"
#include "Hall/Web/WebRecords.h"

std::unique_ptr<WebAnswer> WebAnswer::Parse(const std::string_view body) {
    if (body.size() > WebLimits::kMaxBodyBytes) return nullptr;
    std::unique_ptr<WebAnswer> answer(new WebAnswer);
    // Iterative: deep nesting cannot exhaust the stack.
    answer->m_doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag>(
        body.data(), body.size());
    if (answer->m_doc.HasParseError() || !answer->m_doc.IsObject()) return nullptr;
    answer->m_action = WebRead::Text(answer->m_doc, "action");
    const rapidjson::Value* const result = answer->find("result");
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
