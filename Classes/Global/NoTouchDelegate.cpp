/*
 * Passes touches to a delegate, dropping them once a delegate tracked as a node is gone.
 */
#include "Global/NoTouchDelegate.h"

#include "Engine/Node.h"

void NoTouchDelegate::set(BaseLayer* const pDelegate) {
    m_pDelegate = pDelegate;
    m_life.reset();
    m_bTied = false;
    if (auto* const node = dynamic_cast<engine::Node*>(pDelegate)) {
        m_life = node->weak_from_this();
        // A node not owned by a shared_ptr gives an empty weak pointer; without this flag get()
        // would take it for expired.
        m_bTied = !m_life.expired();
    }
}

BaseLayer* NoTouchDelegate::get() const {
    if (m_bTied && m_life.expired()) return nullptr;
    return m_pDelegate;
}

void NoTouchDelegate::notify(const engine::Touch& touch) const {
    if (BaseLayer* const delegate = get()) delegate->doHideNoTouchLayer(touch);
}
