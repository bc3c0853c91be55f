/*
 * Runs timers in two phases, so that handlers may freely set and kill timers. Update first
 * advances every active slot and copies the due ones into m_DueTimers, then calls OnTimer from
 * those copies. Serial numbers link the phases: each set or kill gives the slot a new serial, and
 * CancelPending zeroes the matching due records. Slots move between the active and free lists and
 * are deleted only with the list itself.
 */
#include "Server/CServiceTimerList.h"

#include <new>

#include "Server/IGameServiceFrame.h"

namespace {
constexpr float kTimerEpsilon = 1.1920929e-7f;
}

CServiceTimerList::~CServiceTimerList() {
    for (int i = 0; i < m_ActiveItems.GetCount(); ++i) delete m_ActiveItems[i];
    for (int i = 0; i < m_FreeItems.GetCount(); ++i) delete m_FreeItems[i];
    m_ActiveItems.RemoveAll();
    m_FreeItems.RemoveAll();
}

// At most one active slot has a given ID, because SetTimer reuses the slot it finds here.
int CServiceTimerList::FindActive(const uint32_t dwTimerID) const {
    for (int i = m_ActiveItems.GetCount() - 1; i >= 0; --i) {
        if (m_ActiveItems[i]->item.dwTimerID == dwTimerID) return i;
    }
    return -1;
}

const tagTimerItem* CServiceTimerList::FindTimer(const uint32_t dwTimerID) const {
    const int nIndex = FindActive(dwTimerID);
    // Points into the live slot: its values change with each update, and the slot may serve
    // another timer once this one ends.
    return nIndex < 0 ? nullptr : &m_ActiveItems[nIndex]->item;
}

uint32_t CServiceTimerList::NextSerial() {
    // Also handles the wrap: after 0xFFFFFFFF the counter becomes 0, and the next call restarts at
    // 1.
    if (m_dwNextSerial == 0) m_dwNextSerial = 1;  // 0 marks a cancelled firing
    return m_dwNextSerial++;
}

void CServiceTimerList::MoveToFree(const int nActiveIndex) {
    tagTimerSlot* const pSlot = m_ActiveItems[nActiveIndex];
    // The new serial makes due records that still point to this slot stale.
    pSlot->dwSerial = NextSerial();
    m_ActiveItems.RemoveAt(nActiveIndex);
    m_FreeItems.Add(pSlot);
}

void CServiceTimerList::CancelPending(const uint32_t dwTimerID, const bool bAll) {
    for (int i = 0; i < m_DueTimers.GetCount(); ++i) {
        if (bAll || m_DueTimers[i].item.dwTimerID == dwTimerID) m_DueTimers[i].dwSerial = 0;
    }
}

bool CServiceTimerList::SetTimer(const uint32_t dwTimerID, const uint32_t dwElapse,
                                 const uint32_t dwRepeat, const uint32_t dwBindParameter) {
    if (dwRepeat == 0) return false;
    // A timer set again while its last firing is pending starts over.
    CancelPending(dwTimerID, false);
    tagTimerSlot* pSlot = nullptr;
    const int nIndex = FindActive(dwTimerID);
    if (nIndex >= 0) {
        pSlot = m_ActiveItems[nIndex];
    } else if (!m_FreeItems.IsEmpty()) {
        const int nLast = m_FreeItems.GetCount() - 1;
        pSlot = m_FreeItems[nLast];
        m_FreeItems.RemoveAt(nLast);
        m_ActiveItems.Add(pSlot);
    } else {
        pSlot = new (std::nothrow) tagTimerSlot{};
        if (pSlot == nullptr) return false;
        m_ActiveItems.Add(pSlot);
    }
    pSlot->item.dwTimerID = dwTimerID;
    // Milliseconds become seconds to match dt: 1500 gives 1.5. An elapse of 0 is due at each
    // update.
    pSlot->item.fInterval = static_cast<float>(dwElapse) / 1000.0f;
    pSlot->item.fElapsed = 0.0f;
    pSlot->item.dwRepeatTimes = dwRepeat;
    pSlot->item.dwBindParameter = dwBindParameter;
    pSlot->dwSerial = NextSerial();
    return true;
}

bool CServiceTimerList::KillTimer(const uint32_t dwTimerID) {
    // Done before the search, because a timer waiting for its last firing has already left the
    // active list and would not be found there.
    CancelPending(dwTimerID, false);
    const int nIndex = FindActive(dwTimerID);
    if (nIndex < 0) return false;
    MoveToFree(nIndex);
    return true;
}

bool CServiceTimerList::KillAllTimer() {
    CancelPending(0, true);
    while (!m_ActiveItems.IsEmpty()) MoveToFree(m_ActiveItems.GetCount() - 1);
    return true;
}

int CServiceTimerList::Update(const float dt, IGameServiceFrame* const pFrame) {
    // A handler that pumps the driver again must not fire a timer twice in one frame.
    if (!(dt >= 0.0f) || m_bUpdating) return 0;
    m_bUpdating = true;
    m_DueTimers.RemoveAll();
    // Runs backwards because MoveToFree may remove entry i, which must not disturb the indices
    // still to visit.
    for (int i = m_ActiveItems.GetCount() - 1; i >= 0; --i) {
        tagTimerSlot* const pSlot = m_ActiveItems[i];
        tagTimerItem& item = pSlot->item;
        item.fElapsed += dt;
        if (!(item.fInterval < item.fElapsed + kTimerEpsilon)) continue;
        // A repeat count of 3 is lowered to 2, then 1, and the third firing is the last.
        const bool bLast = item.dwRepeatTimes != TIMER_REPEAT_FOREVER && item.dwRepeatTimes <= 1;
        m_DueTimers.Add(tagDueTimer{pSlot, pSlot->dwSerial, bLast, item});
        if (item.dwRepeatTimes != TIMER_REPEAT_FOREVER) {
            if (bLast) {
                // The item is free for reuse; the last firing is held by the due record.
                MoveToFree(i);
                continue;
            }
            --item.dwRepeatTimes;
        }
        // Keeps the remainder instead of zeroing it. With an interval of 1 s and a frame of 2.5 s
        // the timer fires once and keeps 1.5, so the next update fires it again.
        item.fElapsed -= item.fInterval;
    }
    int nFired = 0;
    for (int i = 0; i < m_DueTimers.GetCount(); ++i) {
        // Read afresh on each pass, so a cancel made by an earlier handler is seen. Timers set by
        // a handler are not in this list and wait for a later update.
        const tagDueTimer due = m_DueTimers[i];
        // A killed or restarted timer (or, still running, a reused item) does not fire.
        if (due.dwSerial == 0) continue;
        // A last firing skips this test because MoveToFree already changed its slot's serial
        // during collection; only a zeroed record stops it.
        if (!due.bLast && due.pSlot->dwSerial != due.dwSerial) continue;
        ++nFired;
        if (pFrame != nullptr) {
            pFrame->OnTimer(due.item.dwTimerID, due.item.dwBindParameter, due.item.fInterval);
        }
    }
    m_DueTimers.RemoveAll();
    m_bUpdating = false;
    return nFired;
}
