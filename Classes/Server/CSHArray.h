#pragma once
// Growable array of plain records, used by every list of the service, the robots
// and the card rules. Elements are stored by value and moved as raw bytes; slots
// past the count are always zero.

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <type_traits>

template <typename T>
class CSHArray {
    static_assert(std::is_trivially_copyable_v<T>, "CSHArray moves elements as raw bytes");

public:
    CSHArray() = default;
    CSHArray(const CSHArray&) = delete;
    CSHArray& operator=(const CSHArray&) = delete;
    virtual ~CSHArray() { std::free(m_pData); }

    int GetCount() const { return m_nElementCount; }
    bool IsEmpty() const { return m_nElementCount == 0; }
    int GetAllocSize() const { return m_nMaxCount; }
    void SetGrowStep(const int nGrowCount) { m_nGrowCount = nGrowCount < 0 ? 0 : nGrowCount; }
    T* GetData() { return m_pData; }
    const T* GetData() const { return m_pData; }

    // Appends; returns the new element's index.
    int Add(const T& element) {
        const T copy = element;  // element may live in the buffer that grows
        const int nIndex = m_nElementCount;
        GrowTo(nIndex + 1);
        m_pData[nIndex] = copy;
        m_nElementCount = nIndex + 1;
        return nIndex;
    }

    // Appends all elements of the other array; returns the new count.
    int Append(const CSHArray& other) {
        if (&other == this) {
            const int nCount = m_nElementCount;
            GrowTo(nCount * 2);
            std::memcpy(m_pData + nCount, m_pData, sizeof(T) * nCount);
            m_nElementCount = nCount * 2;
            return m_nElementCount;
        }
        if (other.m_nElementCount > 0) {
            GrowTo(m_nElementCount + other.m_nElementCount);
            std::memcpy(m_pData + m_nElementCount, other.m_pData, sizeof(T) * other.m_nElementCount);
            m_nElementCount += other.m_nElementCount;
        }
        return m_nElementCount;
    }

    T& ElementAt(const int nIndex) {
        assert(nIndex >= 0 && nIndex < m_nElementCount);
        return m_pData[nIndex];
    }
    const T& ElementAt(const int nIndex) const {
        assert(nIndex >= 0 && nIndex < m_nElementCount);
        return m_pData[nIndex];
    }
    T& operator[](const int nIndex) { return ElementAt(nIndex); }
    const T& operator[](const int nIndex) const { return ElementAt(nIndex); }

    // Moves the following elements down over the removed ones; capacity is kept.
    void RemoveAt(const int nIndex, const int nCount = 1) {
        if (nIndex < 0 || nCount <= 0 || nIndex >= m_nElementCount) return;
        const int nRemove = nCount > m_nElementCount - nIndex ? m_nElementCount - nIndex : nCount;
        const int nTail = m_nElementCount - nIndex - nRemove;
        if (nTail > 0) std::memmove(m_pData + nIndex, m_pData + nIndex + nRemove, sizeof(T) * nTail);
        m_nElementCount -= nRemove;
        std::memset(static_cast<void*>(m_pData + m_nElementCount), 0, sizeof(T) * nRemove);
    }

    // Zero-fills the used elements; capacity and buffer are kept.
    void RemoveAll() {
        if (m_nElementCount > 0) std::memset(static_cast<void*>(m_pData), 0, sizeof(T) * m_nElementCount);
        m_nElementCount = 0;
    }

    // Stores at the index; an index at or past the count grows the array first.
    void SetAtGrow(const int nIndex, const T& element) {
        if (nIndex < 0) return;
        const T copy = element;
        if (nIndex >= m_nElementCount) SetSize(nIndex + 1);
        m_pData[nIndex] = copy;
    }

    // Grows the buffer if needed; shrinking zero-fills the dropped elements.
    void SetSize(const int nNewCount) {
        if (nNewCount < 0) return;
        if (nNewCount > m_nElementCount) {
            GrowTo(nNewCount);
        } else if (nNewCount < m_nElementCount) {
            std::memset(static_cast<void*>(m_pData + nNewCount), 0,
                        sizeof(T) * (m_nElementCount - nNewCount));
        }
        m_nElementCount = nNewCount;
    }

    // Sorts [nFirst, nLast] in descending order of the element's ">" (pointers
    // compare what they point at). Quicksort with the first element as pivot.
    void Sort(int nFirst, int nLast) {
        if (nFirst < 0) nFirst = 0;
        if (nLast >= m_nElementCount) nLast = m_nElementCount - 1;
        while (nFirst < nLast) {
            int nPivot = nFirst;
            for (int i = nFirst + 1; i <= nLast; ++i) {
                if (Greater(m_pData[i], m_pData[nFirst])) Swap(++nPivot, i);
            }
            Swap(nFirst, nPivot);
            Sort(nFirst, nPivot - 1);
            nFirst = nPivot + 1;
        }
    }

private:
    static bool Greater(const T& a, const T& b) {
        if constexpr (std::is_pointer_v<T>) {
            return *a > *b;
        } else {
            return a > b;
        }
    }

    void Swap(const int a, const int b) {
        if (a == b) return;
        const T tmp = m_pData[a];
        m_pData[a] = m_pData[b];
        m_pData[b] = tmp;
    }

    // Ensures room for nCount elements and zero-fills the slots between the old
    // and the new count.
    void GrowTo(const int nCount) {
        if (nCount > m_nMaxCount) {
            int nStep = m_nGrowCount;
            if (nStep == 0) {
                nStep = m_nElementCount / 8;
                if (nStep < 4) nStep = 4;
                if (nStep > 1024) nStep = 1024;
            }
            const int nNewMax = nCount + nStep;
            T* pNew = static_cast<T*>(std::calloc(static_cast<size_t>(nNewMax), sizeof(T)));
            if (pNew == nullptr) std::abort();  // out of memory: nothing sane is left to do
            if (m_nElementCount > 0) std::memcpy(pNew, m_pData, sizeof(T) * m_nElementCount);
            std::free(m_pData);
            m_pData = pNew;
            m_nMaxCount = nNewMax;
        }
    }

    T* m_pData = nullptr;
    int m_nMaxCount = 0;
    int m_nGrowCount = 0;
    int m_nElementCount = 0;
};
