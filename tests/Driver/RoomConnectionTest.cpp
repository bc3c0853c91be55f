// The room server's read path without a socket: framing, sizes from the wire, logon first,
// and the keep-alive probe.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Base/Charset.h"
#include "Base/Clock.h"
#include "Base/SettingsStore.h"
#include "Network/CPacketScrambler.h"
#include "Network/RoomCommands.h"
#include "Network/RoomPacket.h"
#include "Network/RoomWireText.h"
#include "Room/CRoomConnection.h"
#include "Room/CRoomService.h"
#include "Server/CGameServiceManager.h"

namespace {

// One packet the connection sent, already unscrambled: its two command numbers and the bytes after
// the head.
struct Sent {
    uint16_t main;
    uint16_t sub;
    std::vector<uint8_t> body;
};

// Plays the client's end of one connection in memory. Packet() scrambles what goes in through
// OnBytes, and the send callback unscrambles what comes out into sent; both use the same client
// scrambler, so its state follows the conversation.
class RoomConnectionTest : public ::testing::Test {
protected:
    // With the manual clock, room time moves just when a test advances it, and removing the
    // settings file keeps an earlier run from influencing this one.
    void SetUp() override {
        base::Clock::UseManual(0, 1'700'000'000);
        path = std::string(ZEVAD_BINARY_DIR) + "/driver-room-connection-settings.txt";
        std::remove(path.c_str());
        base::SettingsStore::SetSharedPath(path);
        CGameServiceManager manager;
        manager.GetGameServiceAttrib(attrib);
        option.wMaxConnect = 1;
        option.wRoomNumber = 105;
        option.wServiceType = 1;
        option.wTableCount = 1;
        option.lCellScore = 1;
        MakeConnection();
    }
    void MakeConnection() {
        // The scrambler's state runs on from packet to packet, so a new connection has to meet a
        // client that starts over as well.
        client.Reset();
        connection = std::make_unique<CRoomConnection>(
            [this](const uint8_t* d, size_t n) {
                std::vector<uint8_t> packet(d, d + n);
                // CrevasseBuffer works in place and is told the capacity, so the copy is enlarged
                // to the full packet size plus slack before the call.
                packet.resize(SOCKET_PACKET_SIZE + SCRAMBLE_SLACK);
                const uint16_t plain = client.CrevasseBuffer(
                    packet.data(), static_cast<uint16_t>(n), static_cast<uint16_t>(packet.size()));
                // A length of 0 means the packet could not be unscrambled.
                EXPECT_NE(plain, 0);
                // The command numbers sit in the head low byte first: bytes 4 and 5 hold main, 6
                // and 7 hold sub, so 0x64 0x00 reads as 100.
                sent.push_back({static_cast<uint16_t>(packet[4] | (packet[5] << 8)),
                                static_cast<uint16_t>(packet[6] | (packet[7] << 8)),
                                std::vector<uint8_t>(packet.begin() + PACKET_HEAD_SIZE,
                                                     packet.begin() + plain)});
                return true;
            },
            [this](CMD_GR_LogonByUserID&) -> CRoomConnection::Place {
                // Counts the requests for a place, which lets a test tell a logon that got this
                // far from one stopped earlier.
                ++rooms;
                // A place without a room is how this callback refuses a logon.
                if (refuseLogons) return {};
                auto pRoom = std::make_shared<CRoomService>(&attrib, &option);
                // The slot is opened before the return statement, since moving pRoom into the
                // result leaves the local pointer empty.
                const uint32_t dwSocketID = pRoom->OpenSlot();
                return {std::move(pRoom), dwSocketID, ""};
            });
    }
    void TearDown() override {
        // The connection goes first, while the callbacks' fixture members, the manual clock and
        // the settings file are still in place.
        connection.reset();
        base::Clock::UseReal();
        std::remove(path.c_str());
    }

    std::vector<uint8_t> Packet(const uint16_t main, const uint16_t sub, const void* body = nullptr,
                                const uint16_t size = 0) {
        // The slack leaves room for a scrambled packet that is longer than the plain one; the
        // buffer is cut to the returned length afterwards.
        std::vector<uint8_t> buffer(SOCKET_PACKET_SIZE + SCRAMBLE_SLACK);
        buffer[4] = static_cast<uint8_t>(main);
        buffer[5] = static_cast<uint8_t>(main >> 8);
        buffer[6] = static_cast<uint8_t>(sub);
        buffer[7] = static_cast<uint8_t>(sub >> 8);
        if (size > 0) std::memcpy(buffer.data() + PACKET_HEAD_SIZE, body, size);
        // This moves the client's send state on, so packets must reach the connection in the order
        // they were built.
        const uint16_t n = client.EncryptBuffer(buffer.data(), PACKET_HEAD_SIZE + size,
                                                static_cast<uint16_t>(buffer.size()));
        buffer.resize(n);
        return buffer;
    }
    std::vector<uint8_t> Logon() {
        // The 7 is the user id the client claims. The room gives its player an id of its own, 100
        // in the tests below.
        const CMD_GR_LogonByUserID logon = room::MakeLogon(0, 0, 0, 7, "digest");
        return Packet(MAIN_LOGON, SUB_GR_LOGON_USERID, &logon, sizeof(logon));
    }
    bool Has(const uint16_t main, const uint16_t sub) const {
        for (const Sent& s : sent) {
            if (s.main == main && s.sub == sub) return true;
        }
        return false;
    }

    std::string path;
    tagGameServiceAttrib attrib{};
    tagGameServiceOption option{};
    CPacketScrambler client{CPacketScrambler::Side::Client};
    std::unique_ptr<CRoomConnection> connection;
    std::vector<Sent> sent;
    int rooms = 0;
    bool refuseLogons = false;
};

TEST_F(RoomConnectionTest, LogonSplitIntoSingleBytesIsAnswered) {
    const std::vector<uint8_t> logon = Logon();
    // Neither the head nor the body arrives whole, so the connection has to collect bytes and
    // answer once the last one completes the packet. Each earlier byte must still be accepted.
    for (uint8_t byte : logon) ASSERT_TRUE(connection->OnBytes(&byte, 1));
    EXPECT_EQ(rooms, 1);
    EXPECT_TRUE(Has(MAIN_LOGON, SUB_GR_LOGON_SUCCESS));
    EXPECT_TRUE(Has(MAIN_LOGON, SUB_GR_LOGON_FINISH));
    EXPECT_EQ(connection->GetClaimedUserID(), 7u);
}

TEST_F(RoomConnectionTest, HeadSizesFromTheWire) {
    struct Case {
        const char* name;
        uint16_t size;
        bool accepted;
    };
    // Sizes 1 and 7 cannot even cover the 8-byte head, while 8193 and 65535 exceed what a packet
    // may hold. Size 0 passes over the head without ending the stream.
    const Case cases[] = {{"size 1", 1, false},
                          {"size 7", 7, false},
                          {"size 8193", 8193, false},
                          {"size 65535", 65535, false},
                          {"size 0 is skipped", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeConnection();
        // The size is in bytes 2 and 3, low byte first: 8193 is 0x2001 and goes out as 1, 32. The
        // four bytes not listed are zero.
        const uint8_t head[8] = {102, 0, static_cast<uint8_t>(c.size),
                                 static_cast<uint8_t>(c.size >> 8)};
        EXPECT_EQ(connection->OnBytes(head, sizeof(head)), c.accepted);
        // A refused stream stays refused: the bytes after a bad head are never framed.
        const std::vector<uint8_t> rest(9000, 0xEE);
        // This holds for the skipped head too: the stream is still open then, but the filler read
        // as the next head claims 0xEEEE, or 61166 bytes, and is refused.
        EXPECT_EQ(connection->OnBytes(rest.data(), rest.size()), false);
    }
}

TEST_F(RoomConnectionTest, AnythingBeforeTheLogonIsRefused) {
    const std::vector<uint8_t> sit = Packet(MAIN_USER, SUB_GR_USER_AUTO_SIT_REQ);
    EXPECT_FALSE(connection->OnBytes(sit.data(), sit.size()));
    // The seat request was turned down before any room was asked for.
    EXPECT_EQ(rooms, 0);
    const std::vector<uint8_t> logon = Logon();
    // The refusal is final: even a logon does not bring the connection back.
    EXPECT_FALSE(connection->OnBytes(logon.data(), logon.size()));
}

// Probe and answer are the same packet, so the connection can tell them apart just by whether a
// keep-alive of its own is still waiting for an answer.
TEST_F(RoomConnectionTest, AClientProbeIsAnsweredAndTheServerKeepAliveAnswerIsNot) {
    const std::vector<uint8_t> logon = Logon();
    ASSERT_TRUE(connection->OnBytes(logon.data(), logon.size()));
    // Drops the logon's answers, so that the counts below start from zero.
    sent.clear();
    const std::vector<uint8_t> probe = Packet(MAIN_KEEP_ALIVE, SUB_KEEP_ALIVE);
    ASSERT_TRUE(connection->OnBytes(probe.data(), probe.size()));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].main, MAIN_KEEP_ALIVE);

    ASSERT_TRUE(connection->SendKeepAlive(5));
    // One answer to the client's probe plus the connection's own keep-alive.
    ASSERT_EQ(sent.size(), 2u);
    const std::vector<uint8_t> answer = Packet(MAIN_KEEP_ALIVE, SUB_KEEP_ALIVE);
    ASSERT_TRUE(connection->OnBytes(answer.data(), answer.size()));
    EXPECT_EQ(sent.size(), 2u);  // an answer is never answered
}

TEST_F(RoomConnectionTest, AStalledClientAnsweringSeveralKeepAlivesStartsNoPingPong) {
    const std::vector<uint8_t> logon = Logon();
    ASSERT_TRUE(connection->OnBytes(logon.data(), logon.size()));
    sent.clear();
    // Two keep-alives wait in a client that is not pumping; it answers both when it resumes.
    ASSERT_TRUE(connection->SendKeepAlive(5));
    // Two are now outstanding, so a plain yes-or-no flag would not do: the first answer would
    // clear it and the second would pass for a probe.
    ASSERT_TRUE(connection->SendKeepAlive(6));
    for (int i = 0; i < 2; ++i) {
        const std::vector<uint8_t> answer = Packet(MAIN_KEEP_ALIVE, SUB_KEEP_ALIVE);
        ASSERT_TRUE(connection->OnBytes(answer.data(), answer.size()));
    }
    EXPECT_EQ(sent.size(), 2u);  // neither answer was taken for a probe
    const std::vector<uint8_t> probe = Packet(MAIN_KEEP_ALIVE, SUB_KEEP_ALIVE);
    // Both keep-alives are settled, so the same packet counts as a probe again and its answer
    // raises the count from 2 to 3.
    ASSERT_TRUE(connection->OnBytes(probe.data(), probe.size()));
    EXPECT_EQ(sent.size(), 3u);
}

// The names of the others at the table, from the user records the player was sent.
std::set<std::string> OtherNames(const std::vector<Sent>& sent, uint32_t own) {
    std::set<std::string> names;
    for (const Sent& s : sent) {
        room::tagUserRecordView view{};
        if (s.main == MAIN_USER && s.sub == SUB_GR_USER_COME &&
            room::ReadUserRecord(s.body.data(), s.body.size(), view) && view.head.dwUserID != own)
            names.insert(view.szName);
    }
    return names;
}

// These must match the nicknames in the robot name table. They are kept in UTF-8, so GBK names are
// converted back before the lookup.
const std::set<std::string> kRobotNames = {"快乐小张", "晴天小雨", "老李头", "牌场阿强",
                                           "大胖",     "东北虎",   "阿福",   "山里娃",
                                           "赵大哥",   "甜甜圈",   "花小朵", "好运来"};

// A room keeps its texts in UTF-8; its connection to an online client sends them in GBK.
TEST_F(RoomConnectionTest, TextsGoOutInGbk) {
    // The room itself, as the local service speaks: UTF-8 names.
    std::vector<Sent> local;
    {
        CRoomService room(&attrib, &option);
        const uint32_t dwSocketID = room.OpenSlot();
        // The sink is set before the slot is bound and the logon read, so that all the room's
        // answers are recorded; a message without a body may come with a null pointer.
        room.SetPlayerSink(dwSocketID, [&](uint16_t m, uint16_t s, const void* d, uint16_t n) {
            const auto* p = static_cast<const uint8_t*>(d);
            local.push_back({m, s, p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>{}});
            return true;
        });
        ASSERT_TRUE(room.Bind(dwSocketID));
        const CMD_GR_LogonByUserID logon = room::MakeLogon(0, 0, 0, 7, "digest");
        ASSERT_TRUE(room.Read(dwSocketID, MAIN_LOGON, SUB_GR_LOGON_USERID, &logon, sizeof(logon)));
        const CMD_GR_UserAutoSit sit = room::MakeAutoSit();
        ASSERT_TRUE(room.Read(dwSocketID, MAIN_USER, SUB_GR_USER_AUTO_SIT_REQ, &sit, sizeof(sit)));
        room.SetPlayerSink(dwSocketID, nullptr);
    }
    // The player's own record has id 100 and is left out, which leaves the two robots of a
    // three-player table.
    const std::set<std::string> utf8 = OtherNames(local, 100);
    ASSERT_EQ(utf8.size(), 2u);
    for (const std::string& name : utf8) EXPECT_EQ(kRobotNames.count(name), 1u) << name;

    // Through the connection: the robots' names in GBK.
    const std::vector<uint8_t> logon = Logon();
    ASSERT_TRUE(connection->OnBytes(logon.data(), logon.size()));
    const CMD_GR_UserAutoSit sit = room::MakeAutoSit();
    const std::vector<uint8_t> seat =
        Packet(MAIN_USER, SUB_GR_USER_AUTO_SIT_REQ, &sit, sizeof(sit));
    ASSERT_TRUE(connection->OnBytes(seat.data(), seat.size()));
    const std::set<std::string> gbk = OtherNames(sent, 100);
    ASSERT_EQ(gbk.size(), 2u);
    for (const std::string& name : gbk) {
        // Failing as UTF-8 shows that the name was really converted; the next check shows that it
        // was converted without loss.
        EXPECT_FALSE(base::Charset::IsValidUtf8(name)) << name;
        EXPECT_EQ(kRobotNames.count(base::Charset::GbkToUtf8(name)), 1u) << name;
    }

    // A message of the room: the stand-up refused while the hand runs.
    const uint8_t info = 0;
    // A braced list is evaluated from left to right, so the two packets are scrambled in the order
    // in which the loop delivers them.
    for (const auto& packet :
         {Packet(MAIN_FRAME, SUB_GF_INFO, &info, 1), Packet(MAIN_FRAME, SUB_GF_USER_READY)})
        ASSERT_TRUE(connection->OnBytes(packet.data(), packet.size()));
    // At most 200 steps of 100 ms, or 20 virtual seconds. The clock and Update advance by the same
    // amount, so timers and elapsed time agree.
    for (int i = 0; i < 200 && !connection->GetRoom()->IsPlaying(); ++i) {
        base::Clock::AdvanceMs(100);
        connection->GetRoom()->Update(0.1f);
    }
    ASSERT_TRUE(connection->GetRoom()->IsPlaying());
    // From here on the last packet sent belongs to the stand-up request.
    sent.clear();
    const std::vector<uint8_t> standUp = Packet(MAIN_USER, SUB_GR_USER_STANDUP_REQ);
    ASSERT_TRUE(connection->OnBytes(standUp.data(), standUp.size()));
    ASSERT_FALSE(sent.empty());
    CMD_GR_Message message{};
    ASSERT_TRUE(room::ReadMessage(sent.back().body.data(), sent.back().body.size(), message));
    EXPECT_EQ(base::Charset::GbkToUtf8(message.szContent),
              "您正在的 [ 1 ] 号游戏桌游戏，暂时不能离开位置！");

    // A refused logon's text.
    refuseLogons = true;
    // The callback reads refuseLogons when it is called, and the old connection is already logged
    // on, so a new one is needed to see the refusal.
    MakeConnection();
    sent.clear();
    const std::vector<uint8_t> again = Logon();
    // The connection gives up on the client, but the error text has been sent by then.
    EXPECT_FALSE(connection->OnBytes(again.data(), again.size()));
    ASSERT_EQ(sent.size(), 1u);
    uint32_t code = 0;
    char text[256];
    ASSERT_TRUE(
        room::ReadLogonError(sent[0].body.data(), sent[0].body.size(), code, text, sizeof(text)));
    EXPECT_EQ(base::Charset::GbkToUtf8(text), "登录失败，请稍后再试。");
}

TEST(RoomWireText, CharactersGbkLacksBecomeQuestionMarks) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string gbkAsUtf8;
    };
    // One question mark stands for one character, not one byte: the four-byte character gives a
    // single mark. The malformed literal is split because a hex escape would otherwise take the
    // following b as another digit.
    const Case cases[] = {
        {"Chinese", "晴天小雨", "晴天小雨"},
        {"plain ASCII", "user100", "user100"},
        {"a character outside GBK", "小\xF0\x9F\x98\x80雨", "小?雨"},
        {"a malformed byte",
         "a\xFF"
         "b",
         "a?b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Going back to UTF-8 keeps the expected texts readable; a question mark is plain ASCII
        // and survives the way back unchanged.
        EXPECT_EQ(base::Charset::GbkToUtf8(room::Utf8ToGbkText(c.utf8)), c.gbkAsUtf8);
    }
}

}  // namespace
