/*
 * Walks a serialised value tree without building anything, to decide whether its names, counts and
 * lengths fit the bytes given. The entry point compares the root type first, then a cursor
 * descends through properties and children recursively. Each read checks the remaining bytes
 * before moving the cursor, and the first failure ends the whole walk.
 */
#include "engine/StateValidation.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr int maxDepth = 32;

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

    // Relies on pos never exceeding size; otherwise the unsigned subtraction would wrap to a huge
    // value.
    size_t remaining() const { return size - pos; }

    // A NUL-terminated string; returns its length or -1 when it runs past the end.
    long readString()
    {
        const auto* start = data + pos;
        const auto* nul = static_cast<const uint8_t*> (std::memchr (start, 0, remaining()));
        if (nul == nullptr)
            return -1;
        const auto length = (size_t) (nul - start);
        pos += length + 1;
        return (long) length;
    }

    // The stream's compressed int: a size byte (bit 7 = negative) then up to 4 bytes.
    bool readCompressedInt (int64_t& value)
    {
        if (remaining() < 1)
            return false;
        const auto sizeByte = data[pos++];
        const int numBytes = sizeByte & 0x7f;
        // The bytes are little-endian: 02 2C 01 reads as 0x012C, or 300. A lone 00 is a valid
        // zero.
        if (numBytes > 4 || remaining() < (size_t) numBytes)
            return false;
        uint32_t magnitude = 0;
        for (int i = 0; i < numBytes; ++i)
            magnitude |= (uint32_t) data[pos++] << (8 * i);
        // Widening to 64 bits before negating keeps the most negative 32-bit value from
        // overflowing.
        value = (sizeByte & 0x80) != 0 ? -(int64_t) (int32_t) magnitude : (int64_t) (int32_t) magnitude;
        return true;
    }

    bool skip (int64_t count)
    {
        if (count < 0 || (uint64_t) count > remaining())
            return false;
        pos += (size_t) count;
        return true;
    }

    // A count of items that each take at least minBytes must fit in what is left.
    bool readCount (int64_t& count, size_t minBytes)
    {
        return readCompressedInt (count) && count >= 0 && (uint64_t) count * minBytes <= remaining();
    }

    bool readTree (int depth)
    {
        // Empty type names are refused as well as unterminated ones. The root is depth 0, so 33
        // nested levels pass and a 34th fails.
        if (depth > maxDepth || readString() <= 0)
            return false;

        int64_t numProperties = 0;
        // The smallest property takes 3 bytes: a one-letter name, its NUL and a size byte of zero.
        if (! readCount (numProperties, 3))
            return false;

        for (int64_t i = 0; i < numProperties; ++i)
        {
            int64_t valueBytes = 0;
            if (readString() <= 0 || ! readCompressedInt (valueBytes) || ! skip (valueBytes))
                return false;
        }

        int64_t numChildren = 0;
        // The smallest child takes 4 bytes: a one-letter type, its NUL and two zero counts.
        if (! readCount (numChildren, 4))
            return false;

        for (int64_t i = 0; i < numChildren; ++i)
            if (! readTree (depth + 1))
                return false;

        return true;
    }
};
} // namespace

bool isWellFormedValueTree (const void* data, size_t size, const char* expectedType)
{
    if (data == nullptr)
        return false;

    const auto typeLength = std::strlen (expectedType);
    // Comparing the NUL too rejects a longer type that merely begins with the expected one.
    if (size < typeLength + 1 || std::memcmp (data, expectedType, typeLength + 1) != 0)
        return false;

    Reader reader { static_cast<const uint8_t*> (data), size };
    return reader.readTree (0);
}
