/*
 * Checks the room packet builders and readers on plain byte buffers, with no socket or thread
 * involved. Most tests build a record, read it back and then shorten, lengthen or falsify it to
 * find the exact size at which reading is refused. Variable data follows a fixed part either as a
 * list of descriptors, each a 4-byte head of size and kind plus data, or as text whose length
 * field must agree with the body. Texts that arrive without a terminator have to come out cut and
 * terminated. The last test matches command sequences against the logon and seating orders.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Network/CRecvPacketHelper.h"
#include "Network/CSendPacketHelper.h"
#include "Network/RoomOrder.h"
#include "Network/RoomPacket.h"

namespace {

// Writes size and kind low byte first, followed by the data: size 1, kind 305, data 9 becomes 01
// 00 31 01 09. The size is passed separately from the data so that a test can claim more than it
// supplies.
std::vector<uint8_t> Descriptor(const uint16_t wSize, const uint16_t wKind,
                                const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out(4 + data.size());
    out[0] = static_cast<uint8_t>(wSize);
    out[1] = static_cast<uint8_t>(wSize >> 8);
    out[2] = static_cast<uint8_t>(wKind);
    out[3] = static_cast<uint8_t>(wKind >> 8);
    std::copy(data.begin(), data.end(), out.begin() + 4);
    return out;
}

// Collects kinds until GetData returns null. A proper end and a malformed entry look the same
// here; in both cases the entries read before it are kept.
std::vector<uint16_t> ReadKinds(const std::vector<uint8_t>& trailer) {
    CRecvPacketHelper helper(trailer.data(), static_cast<uint16_t>(trailer.size()));
    std::vector<uint16_t> kinds;
    tagDataDescribe describe;
    while (helper.GetData(describe) != nullptr) kinds.push_back(describe.wDataDescribe);
    return kinds;
}

TEST(NetworkRecvPacketHelper, ListEndsAtKindZeroEndOrOverrun) {
    struct Case {
        const char* name;
        std::vector<uint8_t> trailer;
        std::vector<uint16_t> kinds;
    };
    auto join = [](std::vector<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // The overrun entry claims 9 bytes where 2 are left. The huge one needs 4 + 65535 = 65539
    // bytes, which would wrap to 3 in 16 bits and seem to fit the 7 bytes present, so the check
    // has to use wider arithmetic. The partial head has 2 of its 4 bytes.
    const Case cases[] = {
        {"empty", {}, {}},
        {"two descriptors", join({Descriptor(2, 3, {'a', 0}), Descriptor(1, 305, {9})}), {3, 305}},
        {"kind zero ends even with bytes after",
         join({Descriptor(2, 3, {'a', 0}), Descriptor(1, 0, {1}), Descriptor(1, 305, {9})}),
         {3}},
        {"data runs past the end",
         join({Descriptor(2, 3, {'a', 0}), Descriptor(9, 305, {1, 2})}),
         {3}},
        {"huge size", Descriptor(0xFFFF, 3, {1, 2, 3}), {}},
        {"partial descriptor head", join({Descriptor(1, 3, {7}), {5, 0}}), {3}},
        {"exactly to the end", Descriptor(3, 3, {1, 2, 3}), {3}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadKinds(c.trailer), c.kinds) << c.name;
}

TEST(NetworkSendPacketHelper, AppendsOnlyWhatFitsAndSkipsAbsentItems) {
    // Sixteen bytes are chosen so that the space runs out midway: 4 + 4 for abc with its
    // terminator leaves 8, the next item needs 4 + 6 = 10 and is refused, and two one-byte items
    // need 4 + 2 = 6, which brings the total to 14.
    uint8_t buffer[16] = {};
    CSendPacketHelper helper(buffer, sizeof(buffer));
    EXPECT_FALSE(helper.AddPacket(nullptr, 4, DTP_USER_ACCOUNTS));
    EXPECT_FALSE(helper.AddPacket("x", 0, DTP_USER_ACCOUNTS));
    EXPECT_TRUE(helper.AddPacket("abc", 4, DTP_USER_ACCOUNTS));     // 8 bytes
    EXPECT_FALSE(helper.AddPacket("abcde", 6, DTP_USER_ACCOUNTS));  // would need 10
    const uint8_t items[2] = {1, 2};
    EXPECT_TRUE(helper.AddPacketArray(items, 1, 2, DTP_USER_EQUIP));  // 6 bytes
    EXPECT_EQ(helper.GetDataSize(), 14);

    // Reads the 14 bytes written, not all 16. That the array follows directly after abc shows that
    // the refused items left nothing behind.
    CRecvPacketHelper reader(buffer, helper.GetDataSize());
    tagDataDescribe describe;
    const void* pData = reader.GetData(describe);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(+describe.wDataSize, 4);
    EXPECT_STREQ(static_cast<const char*>(pData), "abc");
    pData = reader.GetData(describe);
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(+describe.wDataDescribe, DTP_USER_EQUIP);
    EXPECT_EQ(+describe.wDataSize, 2);
    EXPECT_EQ(reader.GetData(describe), nullptr);
}

TEST(NetworkUserRecord, NameTravelsWhenItFitsElseFixedPartOnly) {
    tagUserInfoHead head{};
    head.dwUserID = 100;
    head.wTableID = INVALID_TABLE;
    head.UserScoreInfo.lScore = -42;
    uint8_t buffer[256];
    const uint16_t wFull = room::BuildUserRecord(buffer, sizeof(buffer), head, "user100");
    // The name adds a 4-byte descriptor head and 8 bytes of text, 7 characters and the terminator.
    EXPECT_EQ(wFull, sizeof(tagUserInfoHead) + 4 + 8);
    room::tagUserRecordView view;
    ASSERT_TRUE(room::ReadUserRecord(buffer, wFull, view));
    EXPECT_STREQ(view.szName, "user100");
    EXPECT_EQ(+view.head.dwUserID, 100u);
    EXPECT_EQ(+view.head.UserScoreInfo.lScore, -42);

    // Ten spare bytes are too few for the 12 that the name needs, so it is left out whole instead
    // of being cut, and the record is still valid.
    const uint16_t wTight =
        room::BuildUserRecord(buffer, sizeof(tagUserInfoHead) + 10, head, "user100");
    EXPECT_EQ(wTight, sizeof(tagUserInfoHead));
    // A buffer that cannot hold the fixed part gives 0, not a shortened record.
    EXPECT_EQ(room::BuildUserRecord(buffer, 100, head, "x"), 0);
    EXPECT_FALSE(room::ReadUserRecord(buffer, 145, view));
}

TEST(NetworkUserRecord, ReadsEquipmentAndBoundsTheName) {
    std::vector<uint8_t> record(sizeof(tagUserInfoHead), 0);
    // Sixty characters against a name field that keeps 32: the reader has to cut by its own field,
    // not by the size in the descriptor.
    const std::string longName(60, 'n');  // no terminator inside the descriptor
    const std::vector<uint8_t> name(longName.begin(), longName.end());
    const auto nameDesc = Descriptor(static_cast<uint16_t>(name.size()), DTP_USER_ACCOUNTS, name);
    record.insert(record.end(), nameDesc.begin(), nameDesc.end());
    // 35 bytes are two records of 16 and 3 bytes over. The kinds sit at offsets 0 and 16, and the
    // remainder must be ignored rather than read as a third record.
    std::vector<uint8_t> equips(32 + 3, 0);  // two whole records and a partial one
    equips[0] = 8;
    equips[16] = 9;
    const auto equipDesc = Descriptor(static_cast<uint16_t>(equips.size()), DTP_USER_EQUIP, equips);
    record.insert(record.end(), equipDesc.begin(), equipDesc.end());
    room::tagUserRecordView view;
    ASSERT_TRUE(room::ReadUserRecord(record.data(), record.size(), view));
    EXPECT_EQ(std::string(view.szName), std::string(32, 'n'));
    ASSERT_EQ(view.equips.size(), 2u);
    EXPECT_EQ(+view.equips[0].dwEquipKind, 8u);
    EXPECT_EQ(+view.equips[1].dwEquipKind, 9u);
}

TEST(NetworkTexts, CopiedTextsAreCutAndTerminated) {
    char field[5];
    // The capacity comes from the array type: 5 bytes leave room for 4 characters and the
    // terminator. The result counts the characters without the terminator, and a null source gives
    // an empty text and 0.
    EXPECT_EQ(room::CopyText(field, "abcdefgh"), 4u);
    EXPECT_STREQ(field, "abcd");
    EXPECT_EQ(room::CopyText(field, nullptr), 0u);
    EXPECT_STREQ(field, "");
    const char raw[] = {'h', 'i', '!'};  // no terminator on the wire
    char out[16];
    EXPECT_TRUE(room::ReadText(raw, sizeof(raw), 0, out, sizeof(out)));
    EXPECT_STREQ(out, "hi!");
    // Starting at 4 in a text of 3 bytes is refused; it must not be taken for an empty text.
    EXPECT_FALSE(room::ReadText(raw, sizeof(raw), 4, out, sizeof(out)));
}

TEST(NetworkLogon, BuiltRecordIsReadBackAndShortBodiesAreRefused) {
    // Forty characters go in and 32 are kept. The record is 46 bytes, so the 45-byte read further
    // down is one byte short.
    const std::string password(40, 'p');
    const CMD_GR_LogonByUserID logon = room::MakeLogon(1, 7, 9, 12345, password.c_str());
    EXPECT_EQ(std::string(logon.szPassword), std::string(32, 'p'));
    CMD_GR_LogonByUserID out{};
    ASSERT_TRUE(room::ReadLogon(&logon, sizeof(logon), out));
    EXPECT_EQ(+out.dwUserID, 12345u);
    EXPECT_EQ(+out.dwVersionCode, 7u);
    EXPECT_EQ(+out.dwChannelCode, 9u);
    EXPECT_FALSE(room::ReadLogon(&logon, 45, out));

    // No zero byte anywhere: strlen is bounded only because the reader puts a terminator in the
    // last of the 33 password bytes, which leaves 32 characters.
    uint8_t unterminated[46];
    std::memset(unterminated, 'z', sizeof(unterminated));
    ASSERT_TRUE(room::ReadLogon(unterminated, sizeof(unterminated), out));
    EXPECT_EQ(std::strlen(out.szPassword), 32u);
}

TEST(NetworkSitRequest, SizeMustMatchThePasswordLength) {
    struct Case {
        const char* name;
        std::vector<uint8_t> body;
        bool ok;
    };
    // The fixed part is 5 bytes with the password length in the last one, and the body must be
    // exactly 5 plus that length: 5 + 3 = 8 for abc. In the last two cases the fill value doubles
    // as the length. 5 + 33 = 38 is accepted, while 5 + 34 = 39 adds up but is more than the field
    // holds.
    const Case cases[] = {
        {"no password", {0, 0, 1, 0, 0}, true},
        {"6 bytes with length 0", {0, 0, 1, 0, 0, 0}, false},
        {"password of 3", {0, 0, 1, 0, 3, 'a', 'b', 'c'}, true},
        {"length says more than sent", {0, 0, 1, 0, 4, 'a', 'b', 'c'}, false},
        {"shorter than the fixed part", {0, 0, 1, 0}, false},
        {"password of 33 fills the 38 bytes", std::vector<uint8_t>(38, 33), true},
        {"39 bytes", std::vector<uint8_t>(39, 34), false},
    };
    for (const Case& c : cases) {
        CMD_GR_UserSitReq out{};
        EXPECT_EQ(room::ReadSitRequest(c.body.data(), c.body.size(), out), c.ok) << c.name;
        // Holds for refused bodies as well, and for the 33-byte password, which fills the field
        // and so must lose its last byte to the terminator.
        EXPECT_LT(std::strlen(out.szTablePass), LEN_TABLE_PASSWORD) << c.name;
    }
    CMD_GR_UserSitReq req{};
    const uint16_t wSize = room::BuildSitRequest(req, 0, 2, "pw");
    // 5 + 2: the terminator is not sent, so the reader has to supply it.
    EXPECT_EQ(wSize, 7);
    CMD_GR_UserSitReq out{};
    ASSERT_TRUE(room::ReadSitRequest(&req, wSize, out));
    EXPECT_STREQ(out.szTablePass, "pw");
    EXPECT_EQ(+out.wChairID, 2);
}

TEST(NetworkChat, AcceptedOnlyWhenSizeIsHeadPlusLength) {
    CMD_GF_UserChat chat{};
    const uint16_t wSize = room::BuildChat(chat, 0, 100, 101, "你好");
    // The two characters take 6 bytes in UTF-8, and unlike the sit request the length counts the
    // terminator, so 7.
    EXPECT_EQ(wSize, 14 + 7);
    CMD_GF_UserChat out{};
    ASSERT_TRUE(room::ReadChat(&chat, wSize, out));
    EXPECT_STREQ(out.szChatMessage, "你好");
    EXPECT_EQ(+out.dwTargetUserID, 101u);

    CMD_GF_UserChat bad{};
    bad.wChatLength = 7;
    EXPECT_FALSE(room::ReadChat(&bad, 20, out));  // 14 + 7 = 21
    // The size would agree, 14 + 0 = 14, but a chat without text is refused all the same.
    bad.wChatLength = 0;
    EXPECT_FALSE(room::ReadChat(&bad, 14, out));
    EXPECT_FALSE(room::ReadChat(&bad, sizeof(bad) + 1, out));

    const std::string longText(600, 'c');
    room::BuildChat(chat, 0, 1, 2, longText.c_str());
    // 600 characters exceed the field, so the builder cuts the text and writes the reduced length
    // instead of failing.
    EXPECT_EQ(+chat.wChatLength, 512);
}

TEST(NetworkMessage, LengthMustFitTheBody) {
    CMD_GR_Message message{};
    const uint16_t wSize = room::BuildMessage(message, SMT_EJECT, "离开");
    // Two bytes of type, two of length, then 6 bytes of text and the terminator.
    EXPECT_EQ(wSize, 4 + 7);
    CMD_GR_Message out{};
    ASSERT_TRUE(room::ReadMessage(&message, wSize, out));
    EXPECT_STREQ(out.szContent, "离开");
    EXPECT_EQ(+out.wMessageType, SMT_EJECT);
    EXPECT_FALSE(room::ReadMessage(&message, wSize - 1, out));
    EXPECT_FALSE(room::ReadMessage(&message, 3, out));
    message.wMessageLength = 3;  // terminator missing inside the length: forced
    std::memcpy(message.szContent, "abc", 3);
    // 4 + 3 = 7 is consistent, so the message is accepted; the third byte is overwritten by the
    // terminator and ab remains.
    ASSERT_TRUE(room::ReadMessage(&message, 7, out));
    EXPECT_STREQ(out.szContent, "ab");

    // The text buffer holds 1024 bytes: a longer length is refused even when the body has it.
    struct Case {
        uint16_t length;
        bool read;
    };
    for (const Case c : {Case{1024, true}, Case{1025, false}, Case{4000, false}}) {
        SCOPED_TRACE(c.length);
        // The body really has as many bytes as it claims, so a refusal of 1025 or 4000 can come
        // only from the limit of the text buffer, not from a size mismatch.
        std::vector<uint8_t> body(4 + c.length, 'x');
        body[0] = 2;
        body[1] = 0;
        std::memcpy(body.data() + 2, &c.length, 2);
        CMD_GR_Message read{};
        EXPECT_EQ(room::ReadMessage(body.data(), body.size(), read), c.read);
        if (c.read) {
            // The last x gives way to the terminator: 1024 bytes leave 1023 characters.
            EXPECT_EQ(std::strlen(read.szContent), c.length - 1u);
        }
    }
}

TEST(NetworkFixedRecords, ReadOnlyAtTheirExactSize) {
    CMD_GF_SendGift gift{1, GIFT_FLOWER, 1, 101};
    CMD_GF_SendGift out{};
    // The record is 9 bytes; one byte fewer is refused, not filled up with zeros.
    EXPECT_TRUE(room::ReadFixed(&gift, 9, out));
    EXPECT_EQ(+out.dwRcvUserID, 101u);
    EXPECT_FALSE(room::ReadFixed(&gift, 8, out));
    // Filled without a zero byte, so the password length of 32 below depends on the terminator the
    // reader writes.
    uint8_t rule[58];
    std::memset(rule, 'r', sizeof(rule));
    CMD_GR_UserRule ruleOut{};
    EXPECT_TRUE(room::ReadUserRule(rule, 58, ruleOut));
    EXPECT_EQ(std::strlen(ruleOut.szPassword), 32u);
    EXPECT_FALSE(room::ReadUserRule(rule, 57, ruleOut));
    uint32_t code = 1;
    char text[8];
    // A 4-byte code, low byte first, and then text up to the end of the body without a terminator.
    // Three bytes cannot hold the code and are refused.
    const uint8_t error[] = {5, 0, 0, 0, 'n', 'o'};
    EXPECT_TRUE(room::ReadLogonError(error, sizeof(error), code, text, sizeof(text)));
    EXPECT_EQ(code, 5u);
    EXPECT_STREQ(text, "no");
    EXPECT_FALSE(room::ReadLogonError(error, 3, code, text, sizeof(text)));
}

TEST(NetworkRoomOrder, LogonAndSeatingOrders) {
    using room::tagRoomCommand;
    // Each pair is a main and a sub command. {2, 100} may repeat: three in a row pass here and a
    // single one passes below, but noOwnRecord shows that at least one is required.
    const tagRoomCommand logon[] = {{1, 100}, {3, 100}, {3, 104}, {2, 100},
                                    {2, 100}, {2, 100}, {2, 112}, {1, 102}};
    EXPECT_TRUE(room::FollowsOrder(room::LOGON_ORDER, logon));
    const tagRoomCommand alone[] = {{1, 100}, {3, 100}, {3, 104}, {2, 100}, {2, 112}, {1, 102}};
    EXPECT_TRUE(room::FollowsOrder(room::LOGON_ORDER, alone));
    const tagRoomCommand noOwnRecord[] = {{1, 100}, {3, 100}, {3, 104}, {2, 112}, {1, 102}};
    EXPECT_FALSE(room::FollowsOrder(room::LOGON_ORDER, noOwnRecord));
    // The same commands as in alone, with {3, 100} and {3, 104} exchanged: having all of them is
    // not enough, their order counts.
    const tagRoomCommand swapped[] = {{1, 100}, {3, 104}, {3, 100}, {2, 100}, {2, 112}, {1, 102}};
    EXPECT_FALSE(room::FollowsOrder(room::LOGON_ORDER, swapped));
    const tagRoomCommand seating[] = {{2, 100}, {2, 100}, {4, 101}, {2, 101}, {2, 113}};
    EXPECT_TRUE(room::FollowsOrder(room::SEATING_ORDER, seating));
    // Differs from the accepted sequence in that the leading {2, 100} entries are gone and {2,
    // 113} comes twice.
    const tagRoomCommand extra[] = {{4, 101}, {2, 101}, {2, 113}, {2, 113}};
    EXPECT_FALSE(room::FollowsOrder(room::SEATING_ORDER, extra));
}

}  // namespace
