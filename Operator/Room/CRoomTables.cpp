#include "Room/CRoomTables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

bool SameDigest(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

CRoomTables::CRoomTables(tagGameServiceAttrib* const pAttrib, tagGameServiceOption* const pOption,
                         const tagRoomRules& rules)
    : m_pAttrib(pAttrib), m_pOption(pOption), m_Rules(rules) {
    // Each server numbers its tables from a place of its own, so that tables of two servers
    // seldom share a number (and with it, dealing in the same millisecond, a deal).
    std::random_device random;
    m_wLastNumber = static_cast<uint16_t>(random() % 0xFFFE);
}

std::shared_ptr<CRoomService> CRoomTables::ChooseTable(
    const std::shared_ptr<CRoomService>& pPrefer) {
    if (pPrefer != nullptr && pPrefer->GetPlayerCount() < CRoomService::kPlayerSlots)
        return pPrefer;
    // The fullest table with a chair left, so that players sit together; the oldest of those.
    std::shared_ptr<CRoomService> pBest;
    uint16_t wBest = 0;
    for (const Table& table : m_Tables) {
        const uint16_t wPlayers = table.pRoom->GetPlayerCount();
        if (wPlayers >= CRoomService::kPlayerSlots || wPlayers == 0) continue;
        if (pBest == nullptr || wPlayers > wBest) {
            pBest = table.pRoom;
            wBest = wPlayers;
        }
    }
    if (pBest != nullptr) return pBest;
    // Each table gets a number no other table has now (its records and its deals differ).
    uint16_t wNumber = 0;
    for (uint32_t i = 0; i < 0xFFFE && wNumber == 0; ++i) {
        m_wLastNumber = static_cast<uint16_t>(m_wLastNumber % 0xFFFE + 1);
        const bool bTaken = std::any_of(m_Tables.begin(), m_Tables.end(), [this](const Table& t) {
            return t.pRoom->GetTableNumber() == m_wLastNumber;
        });
        if (!bTaken) wNumber = m_wLastNumber;
    }
    if (wNumber == 0) return nullptr;
    std::shared_ptr<CRoomService> pRoom;
    if (m_fnRecorder) {
        // The recorder is let go right after its table.
        IHandRecorder* const pRecorder = m_fnRecorder().release();
        pRoom.reset(new CRoomService(m_pAttrib, m_pOption, true, m_Rules.dwRobotWaitMs, wNumber),
                    [pRecorder](CRoomService* p) {
                        delete p;
                        delete pRecorder;
                    });
        pRoom->SetHandRecorder(pRecorder);
    } else {
        pRoom =
            std::make_shared<CRoomService>(m_pAttrib, m_pOption, true, m_Rules.dwRobotWaitMs, wNumber);
    }
    if (!pRoom->IsStarted()) return nullptr;
    m_Tables.push_back(Table{pRoom, 0, 0});
    ++m_qwTablesMade;
    return pRoom;
}

// The digests of one claimed id are compared in constant time, as a secret is.
std::map<CRoomTables::Identity, CRoomTables::Presence>::iterator CRoomTables::FindPresence(
    const Identity& id) {
    for (auto it = m_Presence.lower_bound({id.first, std::string()});
         it != m_Presence.end() && it->first.first == id.first; ++it) {
        if (SameDigest(it->first.second, id.second)) return it;
    }
    return m_Presence.end();
}

CRoomConnection::Place CRoomTables::Enter(const uint64_t qwConnection, CMD_GR_LogonByUserID& logon,
                                          const std::string& strScoreKey,
                                          const std::string& strNickname, const uint64_t qwNowMs,
                                          const uint32_t dwUserID) {
    const std::string digest(logon.szPassword, strnlen(logon.szPassword, sizeof(logon.szPassword)));
    // An empty digest proves nothing: such a player is nobody else, and never takes a chair
    // back (a digest read from the wire never holds a NUL).
    const uint32_t dwClaimed = logon.dwUserID;  // (a packed field: copied)
    const Identity id =
        digest.empty() ? Identity{dwClaimed, std::string(1, '\0') + std::to_string(++m_qwAnonymous)}
                       : Identity{dwClaimed, digest};
    std::shared_ptr<CRoomService> pPrefer;
    auto it = FindPresence(id);
    if (it != m_Presence.end() && it->second.qwConnection != 0 &&
        it->second.qwConnection != qwConnection) {
        // The same player again: his older connection goes (a player in a hand is held).
        const uint64_t qwOld = it->second.qwConnection;
        if (m_fnClose) m_fnClose(qwOld);
        it = FindPresence(id);
        if (it != m_Presence.end() && it->second.qwConnection == qwOld) {
            // Not closed by the closer: forgotten here, so that he is never in two places.
            m_Connections.erase(qwOld);
            m_Presence.erase(it);
            it = m_Presence.end();
        }
    }
    CRoomConnection::Place place;
    if (it != m_Presence.end() && it->second.qwConnection == 0) {
        std::shared_ptr<CRoomService> pRoom = it->second.pRoom.lock();
        if (pRoom != nullptr && qwNowMs <= it->second.qwDeadlineMs &&
            pRoom->IsHeld(it->second.dwUserID)) {
            const uint32_t dwSocketID = pRoom->OpenSlot(true);
            if (dwSocketID != CRoomService::kNoSlot) {
                logon.dwUserID = it->second.dwUserID;
                ++m_qwReconnects;
                it->second.qwConnection = qwConnection;
                m_Connections[qwConnection] = id;
                return {pRoom, dwSocketID, ""};
            }
        }
        pPrefer = std::move(pRoom);
        m_Presence.erase(it);
    }
    std::shared_ptr<CRoomService> pRoom = ChooseTable(pPrefer);
    if (pRoom == nullptr) return place;
    const uint32_t dwSocketID = pRoom->OpenSlot(false);
    if (dwSocketID == CRoomService::kNoSlot) return place;
    pRoom->SetPlayerProfile(dwSocketID, strScoreKey, strNickname, dwUserID);
    m_Presence[id] = Presence{pRoom, qwConnection, 0, 0};
    m_Connections[qwConnection] = id;
    return {pRoom, dwSocketID, ""};
}

void CRoomTables::Leave(const uint64_t qwConnection, CRoomConnection& connection,
                        const uint64_t qwNowMs) {
    const std::shared_ptr<CRoomService> pRoom = connection.GetRoom();
    const uint32_t dwUserID =
        pRoom != nullptr ? pRoom->GetPlayerUserID(connection.GetSocketID()) : 0;
    connection.Detach();
    const auto conn = m_Connections.find(qwConnection);
    if (conn == m_Connections.end()) return;
    const Identity id = conn->second;
    m_Connections.erase(conn);
    const auto it = m_Presence.find(id);
    if (it == m_Presence.end() || it->second.qwConnection != qwConnection) return;
    const bool bAnonymous = !id.second.empty() && id.second[0] == '\0';
    if (pRoom == nullptr || bAnonymous || m_Rules.dwGraceMs == 0 || !pRoom->IsHeld(dwUserID)) {
        m_Presence.erase(it);
        return;
    }
    // Held: no more holds are remembered than the bound, the oldest is let go first.
    if (GetHeldCount() >= m_Rules.dwMaxHeld) {
        auto oldest = m_Presence.end();
        for (auto i = m_Presence.begin(); i != m_Presence.end(); ++i) {
            if (i->second.qwConnection == 0 &&
                (oldest == m_Presence.end() ||
                 i->second.qwDeadlineMs < oldest->second.qwDeadlineMs))
                oldest = i;
        }
        if (oldest != m_Presence.end()) {
            m_Presence.erase(oldest);
            ++m_qwHoldsDropped;
        }
    }
    it->second.qwConnection = 0;
    it->second.dwUserID = dwUserID;
    it->second.qwDeadlineMs = qwNowMs + m_Rules.dwGraceMs;
}

size_t CRoomTables::GetHeldCount() const {
    // Every connected player has his presence; the other presences are holds.
    return m_Presence.size() - std::min(m_Presence.size(), m_Connections.size());
}

void CRoomTables::UpdateTables(const size_t dwFrom, const size_t dwTo, const uint64_t qwNowMs) {
    for (size_t i = dwFrom; i < dwTo && i < m_Tables.size(); ++i) {
        Table& table = m_Tables[i];
        if (table.qwLastMs == 0) table.qwLastMs = qwNowMs;
        const double fStepMs =
            static_cast<double>(qwNowMs - std::min(qwNowMs, table.qwLastMs)) * m_Rules.fTimeScale;
        table.qwLastMs = qwNowMs;
        table.fClockMs += fStepMs;
        table.pRoom->Update(static_cast<float>(fStepMs / 1000.0),
                            static_cast<uint64_t>(table.fClockMs));
    }
}

void CRoomTables::Sweep(const uint64_t qwNowMs) {
    // Holds past their grace are forgotten once a second (a hold is checked when it is used).
    const bool bExpire = qwNowMs - std::min(qwNowMs, m_qwLastExpiryMs) >= 1000;
    if (bExpire) m_qwLastExpiryMs = qwNowMs;
    for (auto it = bExpire ? m_Presence.begin() : m_Presence.end(); it != m_Presence.end();) {
        const bool bGone = it->second.qwConnection == 0 &&
                           (qwNowMs > it->second.qwDeadlineMs || it->second.pRoom.expired());
        it = bGone ? m_Presence.erase(it) : std::next(it);
    }
    // A table nobody is left at is cleared (a held player keeps his table).
    m_Tables.erase(std::remove_if(m_Tables.begin(), m_Tables.end(),
                                  [](const Table& t) { return t.pRoom->GetPlayerCount() == 0; }),
                   m_Tables.end());
}

void CRoomTables::Clear() {
    m_Presence.clear();
    m_Connections.clear();
    m_Tables.clear();
}
