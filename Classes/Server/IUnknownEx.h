#pragma once
// Root of the component model of the local service. Objects are reached only
// through interfaces, asked for by a 16-byte id, and destroyed through Release.
// Interfaces declare no virtual destructor; their destructors are protected so
// that nobody deletes through an interface pointer.

#include <cstdint>
#include <cstring>

struct _GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];

    // First 32-bit word, the next 32-bit word (Data2 and Data3), then the last 8 bytes.
    constexpr bool operator==(const _GUID& other) const {
        if (Data1 != other.Data1 || Data2 != other.Data2 || Data3 != other.Data3) return false;
        for (int i = 0; i < 8; ++i) {
            if (Data4[i] != other.Data4[i]) return false;
        }
        return true;
    }
    constexpr bool operator!=(const _GUID& other) const { return !(*this == other); }
};
static_assert(sizeof(_GUID) == 16);

// Maps an interface type to its id and version (specialised beside each interface).
template <typename I>
struct InterfaceTraits;

class IUnknownEx {
public:
    // Destroys the object.
    virtual void Release() = 0;
    // The object as the requested interface, or null. The version is not checked.
    virtual void* QueryInterface(const _GUID& guid, uint32_t dwQueryVer) = 0;

protected:
    ~IUnknownEx() = default;
};

inline constexpr _GUID IID_IUnknownEx = {
    0x5feec21e, 0xdbf3, 0x46f0, {0x9f, 0x57, 0xd1, 0xcd, 0x71, 0x1c, 0x46, 0xde}};
inline constexpr uint32_t VER_IUnknownEx = 1;

template <>
struct InterfaceTraits<IUnknownEx> {
    static constexpr const _GUID& kId = IID_IUnknownEx;
    static constexpr uint32_t kVersion = VER_IUnknownEx;
};

// Asks an object for an interface; null for a null object or an unknown id.
template <typename I>
I* QueryInterfaceAs(IUnknownEx* const pObject) {
    if (pObject == nullptr) return nullptr;
    return static_cast<I*>(
        pObject->QueryInterface(InterfaceTraits<I>::kId, InterfaceTraits<I>::kVersion));
}

// Releases an object through any of its interfaces and clears the pointer; null is a no-op.
template <typename I>
void SafeRelease(I*& pObject) {
    if (pObject != nullptr) {
        I* const pRelease = pObject;
        pObject = nullptr;
        pRelease->Release();
    }
}

// Declares the id, the version and the traits of an interface.
#define ZEVAD_DECLARE_INTERFACE_ID(Interface, d1, d2, d3, b0, b1, b2, b3, b4, b5, b6, b7)    \
    inline constexpr _GUID IID_##Interface = {d1, d2, d3, {b0, b1, b2, b3, b4, b5, b6, b7}}; \
    inline constexpr uint32_t VER_##Interface = 1;                                           \
    template <>                                                                              \
    struct InterfaceTraits<Interface> {                                                      \
        static constexpr const _GUID& kId = IID_##Interface;                                 \
        static constexpr uint32_t kVersion = VER_##Interface;                                \
    }
