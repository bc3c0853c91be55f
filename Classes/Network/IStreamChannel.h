#pragma once
// A byte stream under a GameSocket: a TCP descriptor in the product, anything in tests and
// fuzzing. RecvExact runs on the reader thread; SendAll and Shutdown on the main thread, and
// Shutdown must make a blocked RecvExact return.

#include <cstddef>
#include <cstdint>

class IStreamChannel {
public:
    virtual ~IStreamChannel() = default;

    // Receives exactly dwSize bytes; false on error or end of stream.
    virtual bool RecvExact(uint8_t* pcbBuffer, size_t dwSize) = 0;
    // Writes every byte; false on error.
    virtual bool SendAll(const uint8_t* pcbBuffer, size_t dwSize) = 0;
    // Ends the stream in both directions; further reads and writes fail.
    virtual void Shutdown() = 0;
    // The descriptor, -1 when there is none.
    virtual int GetDescriptor() const { return -1; }
};
