/*
 * Checks how CSHArray grows, removes, stores and sorts elements. Growth allocates a step on top of
 * the needed count, and removal keeps the buffer. The checks on the buffer address and on zeroed
 * slots therefore depend on the capacity reached earlier in the same test.
 */
#include "Server/CSHArray.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CSHArrayGrowth, AutomaticStepFollowsCount) {
    struct Case {
        const char* name;
        int fillTo;         // elements present before the add
        int expectedAlloc;  // capacity after adding one more
    };
    // The new capacity is the needed count plus the step, so 32 full slots become 32 + 1 + 4 = 37
    // and 9000 become 9000 + 1 + 1024 = 10025.
    const Case cases[] = {
        {"first element allocates 1 + 4", 0, 5},
        {"33rd element on a full 32 allocates 33 + 4", 32, 37},
        {"9001st element on a full 9000 steps by 1024", 9000, 10025},
    };
    for (const Case& c : cases) {
        // A full buffer of exactly fillTo elements.
        CSHArray<uint32_t> exact;
        // A step of 1 makes SetSize(31) allocate 31 + 1 = 32 slots; the loop below fills the last
        // one, so the next Add has to grow.
        exact.SetGrowStep(1);
        if (c.fillTo > 0) exact.SetSize(c.fillTo - 1);
        exact.SetGrowStep(0);
        while (exact.GetCount() < exact.GetAllocSize()) exact.Add(7);
        ASSERT_EQ(exact.GetCount(), c.fillTo) << c.name;
        exact.Add(1);
        EXPECT_EQ(exact.GetAllocSize(), c.expectedAlloc) << c.name;
    }
}

TEST(CSHArrayGrowth, FixedStepAndNeverShrinks) {
    CSHArray<uint16_t> array;
    array.SetGrowStep(10);
    array.Add(1);
    EXPECT_EQ(array.GetAllocSize(), 11);
    array.SetSize(0);
    EXPECT_EQ(array.GetAllocSize(), 11);
}

TEST(CSHArrayRemoval, RemoveAllKeepsBufferAndZeroes) {
    CSHArray<uint32_t> array;
    // The first Add allocates five slots, so neither these adds nor the later SetSize(5) move the
    // buffer.
    for (uint32_t i = 1; i <= 5; ++i) array.Add(i);
    const uint32_t* buffer = array.GetData();
    array.RemoveAll();
    EXPECT_EQ(array.GetCount(), 0);
    EXPECT_EQ(array.GetData(), buffer);
    array.Add(9);
    EXPECT_EQ(array.GetData(), buffer);
    array.SetSize(5);  // grown count reads zeros, not old values
    EXPECT_EQ(array[0], 9u);
    for (int i = 1; i < 5; ++i) EXPECT_EQ(array[i], 0u);
}

TEST(CSHArrayRemoval, RemoveAtShiftsDown) {
    struct Case {
        const char* name;
        int index, count;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"middle", 1, 2, {1, 4, 5}},
        {"last only lowers count", 4, 1, {1, 2, 3, 4}},
        {"count past end is clipped", 3, 9, {1, 2, 3}},
        {"index past end does nothing", 5, 1, {1, 2, 3, 4, 5}},
        {"negative index does nothing", -1, 1, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        CSHArray<uint32_t> array;
        for (uint32_t i = 1; i <= 5; ++i) array.Add(i);
        const int alloc = array.GetAllocSize();
        array.RemoveAt(c.index, c.count);
        ASSERT_EQ(array.GetCount(), static_cast<int>(c.expected.size())) << c.name;
        for (int i = 0; i < array.GetCount(); ++i) EXPECT_EQ(array[i], c.expected[i]) << c.name;
        EXPECT_EQ(array.GetAllocSize(), alloc) << c.name;
        // Brings the vacated slots back into range; after the middle case those are 3 and 4, and
        // they must read zero.
        array.SetSize(5);
        for (int i = static_cast<int>(c.expected.size()); i < 5; ++i) EXPECT_EQ(array[i], 0u) << c.name;
    }
}

TEST(CSHArrayStore, SetAtGrowAndAppend) {
    CSHArray<uint32_t> array;
    array.SetAtGrow(3, 42);
    ASSERT_EQ(array.GetCount(), 4);
    EXPECT_EQ(array[0], 0u);
    EXPECT_EQ(array[3], 42u);
    CSHArray<uint32_t> other;
    other.Add(5);
    other.Add(6);
    EXPECT_EQ(array.Append(other), 6);
    EXPECT_EQ(array[5], 6u);
    // Appending the array to itself doubles 6 elements to 12, so index 9 is the copy of index 3.
    EXPECT_EQ(array.Append(array), 12);
    EXPECT_EQ(array[9], 42u);
    while (array.GetCount() < array.GetAllocSize()) array.Add(1);
    array.Add(array[3]);  // an element of its own buffer, which moves on growth
    EXPECT_EQ(array[array.GetCount() - 1], 42u);
    // One past the last allocated slot, so SetAtGrow must grow while its value argument still
    // refers to the old buffer.
    const int past = array.GetAllocSize();
    array.SetAtGrow(past, array[3]);
    EXPECT_EQ(array[past], 42u);
}

struct Ranked {
    int key;
    int tag;
    // Sort needs only this operator; pointer elements are compared through it too, since ordering
    // by address would leave the keys unsorted.
    bool operator>(const Ranked& other) const { return key > other.key; }
};

TEST(CSHArraySort, DescendingOnValuesAndPointees) {
    CSHArray<Ranked> values;
    CSHArray<Ranked*> pointers;
    Ranked storage[] = {{3, 0}, {9, 1}, {1, 2}, {9, 3}, {5, 4}, {0, 5}, {7, 6}};
    for (Ranked& r : storage) {
        values.Add(r);
        pointers.Add(&r);
    }
    values.Sort(0, values.GetCount() - 1);
    pointers.Sort(0, pointers.GetCount() - 1);
    for (int i = 1; i < values.GetCount(); ++i) {
        EXPECT_GE(values[i - 1].key, values[i].key);
        EXPECT_GE(pointers[i - 1]->key, pointers[i]->key);
    }
    CSHArray<uint32_t> partial;
    for (uint32_t v : {1u, 2u, 3u, 4u, 5u}) partial.Add(v);
    // Both bounds are inclusive: 2, 3, 4 become 4, 3, 2 and the outer elements stay.
    partial.Sort(1, 3);
    EXPECT_EQ(partial[0], 1u);
    EXPECT_EQ(partial[1], 4u);
    EXPECT_EQ(partial[3], 2u);
    EXPECT_EQ(partial[4], 5u);
}

}  // namespace
