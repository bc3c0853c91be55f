#include "DemoHint.h"

namespace desktop {

std::vector<uint8_t> DemoHint::next(const std::vector<uint8_t>& hand, std::string* why) {
    ++m_asked;
    // The client's hint helpers are not in this build yet: nothing to raise.
    (void)hand;
    if (why != nullptr) *why = "提示：牌型规则尚未接入";
    return {};
}

}  // namespace desktop
