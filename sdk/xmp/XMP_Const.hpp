#pragma once
// Types, option bits and the date record shared by the XMP core, its client class and callers.

#include <cstdint>

using XMP_Int8 = std::int8_t;
using XMP_Uns8 = std::uint8_t;
using XMP_Int32 = std::int32_t;
using XMP_Int64 = std::int64_t;
using XMP_Uns32 = std::uint32_t;
using XMP_Index = std::int32_t;
using XMP_StringLen = std::uint32_t;
using XMP_StringPtr = const char*;
using XMP_OptionBits = std::uint32_t;
using XMP_Bool = std::uint8_t;

// A calendar date and time as the core reads and writes it. Coarser precision is expressed by
// zero fields: month 0 is a year-only date, day 0 a year-month date.
struct XMPDateValue {
    XMP_Int32 year = 0;
    XMP_Int32 month = 0;
    XMP_Int32 day = 0;
    XMP_Int32 hour = 0;
    XMP_Int32 minute = 0;
    XMP_Int32 second = 0;
    XMP_Bool hasDate = 0;
    XMP_Bool hasTime = 0;
    XMP_Bool hasTimeZone = 0;
    XMP_Int8 tzSign = 0; // -1 west of UTC, 0 UTC, +1 east of UTC
    XMP_Int32 tzHour = 0;
    XMP_Int32 tzMinute = 0;
    XMP_Int32 nanoSecond = 0;
};

enum : XMP_Int8 { kXMP_TimeWestOfUTC = -1, kXMP_TimeIsUTC = 0, kXMP_TimeEastOfUTC = +1 };

// Property options: what a node is, reported by the read operations and taken by the writes.
enum : XMP_OptionBits {
    kXMP_NoOptions = 0,
    kXMP_PropValueIsURI = 0x00000002UL,
    kXMP_PropHasQualifiers = 0x00000010UL,
    kXMP_PropIsQualifier = 0x00000020UL,
    kXMP_PropHasLang = 0x00000040UL,
    kXMP_PropValueIsStruct = 0x00000100UL,
    kXMP_PropValueIsArray = 0x00000200UL,
    kXMP_PropArrayIsUnordered = kXMP_PropValueIsArray,
    kXMP_PropArrayIsOrdered = 0x00000400UL,
    kXMP_PropArrayIsAlternate = 0x00000800UL,
    kXMP_PropArrayIsAltText = 0x00001000UL,
    kXMP_DeleteExisting = 0x20000000UL,

    kXMP_PropArrayFormMask = kXMP_PropValueIsArray | kXMP_PropArrayIsOrdered |
                             kXMP_PropArrayIsAlternate | kXMP_PropArrayIsAltText,
    kXMP_PropCompositeMask = kXMP_PropValueIsStruct | kXMP_PropArrayFormMask,
};

// Serialisation options.
enum : XMP_OptionBits {
    kXMP_OmitPacketWrapper = 0x0010UL,
    kXMP_ReadOnlyPacket = 0x0020UL,
    kXMP_UseCompactFormat = 0x0040UL,
    kXMP_ExactPacketLength = 0x0200UL,
};

// Index of the last item of an array in an array path ("ns:arr[last()]").
enum : XMP_Index { kXMP_ArrayLastItem = -1 };
