#include "engine/processor/StateValidation.h"

#include <cstdint>
#include <cstring>

namespace
{
constexpr int maxDepth = 32;

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool isValidUtf8 (const uint8_t* text, size_t length)
{
    static constexpr uint32_t lowest[] = { 0, 0x80, 0x800, 0x10000 }; // by continuation bytes
    const auto* end = text + length;
    while (text < end)
    {
        const uint32_t lead = *text++;
        if (lead < 0x80)
            continue;

        const int extra = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : 0;
        if (extra == 0 || lead > 0xf4 || end - text < extra)
            return false;

        uint32_t c = lead & (0x3fu >> extra);
        for (int k = 0; k < extra; ++k, ++text)
        {
            if ((*text & 0xc0) != 0x80)
                return false;
            c = (c << 6) | (*text & 0x3fu);
        }
        if (c < lowest[extra] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff))
            return false;
    }
    return true;
}

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t pos = 0;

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
        if (numBytes > 4 || remaining() < (size_t) numBytes)
            return false;
        uint32_t magnitude = 0;
        for (int i = 0; i < numBytes; ++i)
            magnitude |= (uint32_t) data[pos++] << (8 * i);
        value = (sizeByte & 0x80) != 0 ? -(int64_t) (int32_t) magnitude : (int64_t) (int32_t) magnitude;
        return true;
    }

    // A type or property name: non-empty UTF-8. JUCE sizes and copies its strings
    // assuming valid UTF-8; anything else can overrun its buffers, hang its path
    // handling or be written back without its terminator.
    bool readName()
    {
        const auto* start = data + pos;
        const auto length = readString();
        return length > 0 && isValidUtf8 (start, (size_t) length);
    }

    // One property value as juce::var reads it: a size, then a type byte and its
    // payload. The payload must fill the size exactly so that this walk and JUCE's
    // reader stay in step; an array's element count is read from the stream and must
    // fit too, or JUCE would add elements for billions of rounds.
    bool readValue (int depth)
    {
        int64_t declared = 0;
        if (! readCompressedInt (declared) || declared < 0 || (uint64_t) declared > remaining())
            return false;
        if (declared == 0)
            return true;

        const auto end = pos + (size_t) declared;
        const auto fixedSize = [&] (int64_t payload) { pos = end; return declared == 1 + payload; };

        switch (data[pos++])
        {
            case 1: return fixedSize (4); // int
            case 2: case 3: return fixedSize (0); // bools
            case 4: case 6: return fixedSize (8); // double, int64
            case 5: // string
            {
                const auto* text = data + pos;
                pos = end;
                return isValidUtf8 (text, (size_t) (data + end - text));
            }
            case 7: // array
            {
                int64_t count = 0;
                if (depth > maxDepth || ! readCount (count, 1))
                    return false;
                for (int64_t i = 0; i < count; ++i)
                    if (! readValue (depth + 1))
                        return false;
                return pos == end;
            }
            default: // binary and unknown types are read or skipped by size
                pos = end;
                return true;
        }
    }

    // A count of items that each take at least minBytes must fit in what is left.
    bool readCount (int64_t& count, size_t minBytes)
    {
        return readCompressedInt (count) && count >= 0 && (uint64_t) count * minBytes <= remaining();
    }

    bool readTree (int depth)
    {
        if (depth > maxDepth || ! readName())
            return false;

        int64_t numProperties = 0;
        if (! readCount (numProperties, 3))
            return false;

        for (int64_t i = 0; i < numProperties; ++i)
        {
            if (! readName() || ! readValue (depth))
                return false;
        }

        int64_t numChildren = 0;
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
    if (size < typeLength + 1 || std::memcmp (data, expectedType, typeLength + 1) != 0)
        return false;

    Reader reader { static_cast<const uint8_t*> (data), size };
    return reader.readTree (0);
}
