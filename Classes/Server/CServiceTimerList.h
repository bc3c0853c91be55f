#pragma once
// The service's timers, advanced by the frame time of the caller.
//
// An update first collects the due timers and does their repeat bookkeeping (a last firing
// frees the item, the others keep running with elapsed -= interval), then fires each one
// only when it is still the same timer: a handler that kills, restarts or reuses a timer
// (a time-out that sets the next turn, KillAllTimer at the end of a hand) stops its pending
// firing. A timer fires at most once per update, however long the frame was.

#include <cstdint>

#include "Server/CSHArray.h"
#include "Server/ServiceRecords.h"

class IGameServiceFrame;

class CServiceTimerList {
public:
    CServiceTimerList() = default;
    ~CServiceTimerList();
    CServiceTimerList(const CServiceTimerList&) = delete;
    CServiceTimerList& operator=(const CServiceTimerList&) = delete;

    // Repeat 0 is refused. An active timer with the same id is restarted with the new values.
    bool SetTimer(uint32_t dwTimerID, uint32_t dwElapse, uint32_t dwRepeat,
                  uint32_t dwBindParameter);
    // False when no active timer has that id.
    bool KillTimer(uint32_t dwTimerID);
    bool KillAllTimer();

    // Advances every timer by dt seconds (negative dt does nothing) and fires the due ones
    // into the frame's OnTimer(id, parameter, interval). Returns the number fired.
    int Update(float dt, IGameServiceFrame* pFrame);

    int GetActiveCount() const { return m_ActiveItems.GetCount(); }
    int GetFreeCount() const { return m_FreeItems.GetCount(); }
    // The active timer with that id, or null.
    const tagTimerItem* FindTimer(uint32_t dwTimerID) const;

private:
    struct tagTimerSlot {
        tagTimerItem item;
        uint32_t dwSerial;  // changes whenever the slot is set, restarted or killed
    };
    struct tagDueTimer {
        tagTimerSlot* pSlot;
        uint32_t dwSerial;  // 0 = cancelled
        bool bLast;         // the timer's last firing: its item is already free
        tagTimerItem item;
    };

    int FindActive(uint32_t dwTimerID) const;
    void MoveToFree(int nActiveIndex);
    // Drops the pending firings of an id (or all) during an update.
    void CancelPending(uint32_t dwTimerID, bool bAll);
    uint32_t NextSerial();

    CSHArray<tagTimerSlot*> m_FreeItems;
    CSHArray<tagTimerSlot*> m_ActiveItems;
    CSHArray<tagDueTimer> m_DueTimers;  // scratch of Update
    uint32_t m_dwNextSerial = 1;
    bool m_bUpdating = false;
};
