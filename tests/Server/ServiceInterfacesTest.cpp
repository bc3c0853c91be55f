/*
 * Checks that interface ids compare by their full value and differ from one another, and that
 * querying an object by id yields a pointer to the right base, or null. The queries run against
 * the recording table game, which has two interface bases, and against a real table frame. The
 * pointers a query returns are views of one object, so each object is released just once.
 */
#include <gtest/gtest.h>

#include "Server/ServiceInterfaces.h"
#include "TableDoubles.h"

namespace {

TEST(InterfaceIds, EqualOnlyWhenAllSixteenBytesAre) {
    const _GUID base = {0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}};
    struct Case {
        const char* name;
        _GUID other;
        bool equal;
    };
    // Each unequal case changes a single field by one, so a comparison that skipped that field
    // would fail here.
    const Case cases[] = {
        {"same", base, true},
        {"first word", {0x11223345, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}}, false},
        {"second word, low half", {0x11223344, 0x5567, 0x7788, {1, 2, 3, 4, 5, 6, 7, 8}}, false},
        {"second word, high half", {0x11223344, 0x5566, 0x7789, {1, 2, 3, 4, 5, 6, 7, 8}}, false},
        {"last byte", {0x11223344, 0x5566, 0x7788, {1, 2, 3, 4, 5, 6, 7, 9}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(base == c.other, c.equal) << c.name;
}

TEST(InterfaceIds, EveryInterfaceHasItsOwnId) {
    const _GUID* ids[] = {
        &IID_IUnknownEx,           &IID_IGameServiceManager, &IID_IGameServiceFrame,
        &IID_ITableFrame,          &IID_ITableFrameSink,     &IID_ITableUserAction,
        &IID_IServerUserItem,      &IID_IServerUserManager,  &IID_IAndroidUserItem,
        &IID_IAndroidUserItemSink, &IID_IAndroidNetwork,     &IID_ISingleManager};
    const int count = sizeof(ids) / sizeof(ids[0]);
    // Compares each unordered pair once: 12 ids make 66 pairs.
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) EXPECT_FALSE(*ids[i] == *ids[j]) << i << " " << j;
    }
}

TEST(InterfaceQueries, SecondInterfaceOfTheTableGame) {
    auto* sink = new doubles::RecordingTableSink();
    IUnknownEx* primary = static_cast<ITableFrameSink*>(sink);
    auto* asSink = QueryInterfaceAs<ITableFrameSink>(primary);
    auto* asAction = QueryInterfaceAs<ITableUserAction>(primary);
    auto* asUnknown = QueryInterfaceAs<IUnknownEx>(primary);
    ASSERT_NE(asSink, nullptr);
    ASSERT_NE(asAction, nullptr);
    // Casting to void* compares raw addresses. The action interface is a second base inside the
    // same object, so its address differs.
    EXPECT_EQ(static_cast<void*>(asUnknown), static_cast<void*>(asSink));
    EXPECT_NE(static_cast<void*>(asAction), static_cast<void*>(asSink));
    asAction->OnActionUserSitDown(2, nullptr, false);
    ASSERT_EQ(sink->Of("sitdown").size(), 1u) << "calls through either reach the same object";
    EXPECT_EQ(sink->Of("sitdown")[0].chair, 2);
    EXPECT_EQ(QueryInterfaceAs<ITableFrame>(primary), nullptr);
    EXPECT_EQ(QueryInterfaceAs<ITableFrame>(nullptr), nullptr);
    // Release deletes the sink, so sink, primary, asAction and asUnknown must not be used after
    // this line.
    SafeRelease(asSink);
    EXPECT_EQ(asSink, nullptr);
    SafeRelease(asSink);  // null: no-op
}

TEST(InterfaceQueries, TableFrameAnswersItsIds) {
    CTableFrame* table = new CTableFrame();
    IUnknownEx* object = table;
    EXPECT_EQ(QueryInterfaceAs<ITableFrame>(object), static_cast<ITableFrame*>(table));
    EXPECT_EQ(QueryInterfaceAs<IUnknownEx>(object), object);
    EXPECT_EQ(QueryInterfaceAs<ITableFrameSink>(object), nullptr);
    EXPECT_EQ(table->GetTableID(), INVALID_TABLE);
    table->Release();
}

}  // namespace
