#pragma once
// What the hand view asks of the table: whether a trustee mode is on, and
// where to report the player's choices.

#include <cstdint>

class IHandCardOwner {
public:
    virtual ~IHandCardOwner() = default;
    // TRUST_NONE, TRUST_CLIENT or TRUST_SERVER.
    virtual uint8_t getTrusteeMode() const = 0;
    // After every change of the raised cards.
    virtual void doUserChooseCard() = 0;
    // After a swipe that raised five cards or more.
    virtual void doChooseCardEnd(const uint8_t cbCards[], uint8_t cbCount) = 0;
};
