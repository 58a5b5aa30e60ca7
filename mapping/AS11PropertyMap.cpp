#include "mapping/AS11PropertyMap.hpp"

#include "mapping/AS11Namespaces.hpp"

namespace XMP_PLUGIN {

namespace {

using K = AS11ValueKind;

// AS-11 core items: 06.0e.2b.34.01.01.01.01.0d.01.07.01.0b.01.01.NN
constexpr AS11ElementLabel CoreItem(std::uint8_t nn)
{
    return {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01, 0x0D, 0x01, 0x07, 0x01, 0x0B, 0x01, 0x01, nn};
}

// UK DPP items: 06.0e.2b.34.01.01.01.01.0d.0c.01.01.01.01.NN.00
constexpr AS11ElementLabel UKDPPItem(std::uint8_t nn)
{
    return {0x06, 0x0E, 0x2B, 0x34, 0x01, 0x01, 0x01, 0x01, 0x0D, 0x0C, 0x01, 0x01, 0x01, 0x01, nn, 0x00};
}

constexpr AS11PropertyEntry Core(K kind, std::uint8_t nn, const char* path, bool fromPlaceholder = false)
{
    return {kind, CoreItem(nn), kAS11CoreNS, path, fromPlaceholder};
}

constexpr AS11PropertyEntry UKDPP(K kind, std::uint8_t nn, const char* path, bool fromPlaceholder = false)
{
    return {kind, UKDPPItem(nn), kAS11UKDPPNS, path, fromPlaceholder};
}

// The shim version is item 0a although it comes fifth: the register added it after the others.
constexpr std::array kCoreList{
    Core(K::Text, 0x01, "as11c:seriesTitle"),
    Core(K::Text, 0x02, "as11c:programmeTitle"),
    Core(K::Text, 0x03, "as11c:episodeTitleNumber"),
    Core(K::Text, 0x04, "as11c:shimName"),
    Core(K::Version, 0x0A, "as11c:shimVersion", true),
    Core(K::UInt8, 0x05, "as11c:audioTrackLayout"),
    Core(K::AudioLanguage, 0x06, "as11c:primaryAudioLanguage"),
    Core(K::Boolean, 0x07, "as11c:closedCaptionsPresent"),
    Core(K::UInt8, 0x08, "as11c:closedCaptionsType"),
    Core(K::Language, 0x09, "as11c:closedCaptionsLanguage"),
};

// Two names break the camel case of their neighbours ("opencaptionsType", "TextlessElementsExist");
// they are kept because packets already written carry them. Signing and PSE pass are enumerations
// where 0 means yes, hence UInt8 rather than Boolean.
constexpr std::array kUKDPPList{
    UKDPP(K::Text, 0x01, "as11u:productionNumber"),
    UKDPP(K::Text, 0x02, "as11u:synopsis"),
    UKDPP(K::Text, 0x03, "as11u:originator"),
    UKDPP(K::Year, 0x04, "as11u:copyrightYear"),
    UKDPP(K::Text, 0x05, "as11u:otherIdentifier"),
    UKDPP(K::Text, 0x06, "as11u:otherIdentifierType"),
    UKDPP(K::Text, 0x07, "as11u:genre"),
    UKDPP(K::TextList, 0x08, "as11u:distributor"),
    UKDPP(K::Rational, 0x09, "as11u:pictureRatio"),
    UKDPP(K::Boolean, 0x0A, "as11u:threeD"),
    UKDPP(K::UInt8, 0x0B, "as11u:threeDType"),
    UKDPP(K::Boolean, 0x0C, "as11u:productPlacement"),
    UKDPP(K::UInt8, 0x0D, "as11u:psePass"),
    UKDPP(K::Text, 0x0E, "as11u:pseManufacturer"),
    UKDPP(K::Text, 0x0F, "as11u:pseVersion"),
    UKDPP(K::TextList, 0x10, "as11u:videoComments"),
    UKDPP(K::AudioLanguage, 0x11, "as11u:secondaryAudioLanguage"),
    UKDPP(K::AudioLanguage, 0x12, "as11u:tertiaryAudioLanguage"),
    UKDPP(K::UInt8, 0x13, "as11u:compliantAudioStandard"),
    UKDPP(K::TextList, 0x14, "as11u:audioComments"),
    UKDPP(K::Position, 0x15, "as11u:lineUpStart", true),
    UKDPP(K::Position, 0x16, "as11u:identClockStart", true),
    UKDPP(K::UInt16, 0x17, "as11u:totalNoOfParts", true),
    UKDPP(K::Position, 0x18, "as11u:programmeDuration", true),
    UKDPP(K::Boolean, 0x19, "as11u:audioDescriptionPresent"),
    UKDPP(K::UInt8, 0x1A, "as11u:audioDescriptionType"),
    UKDPP(K::Boolean, 0x1B, "as11u:openCaptionsPresent"),
    UKDPP(K::UInt8, 0x1C, "as11u:opencaptionsType"),
    UKDPP(K::Language, 0x1D, "as11u:openCaptionsLanguage"),
    UKDPP(K::UInt8, 0x1E, "as11u:signingPresent"),
    UKDPP(K::UInt8, 0x1F, "as11u:signLanguage"),
    UKDPP(K::Date, 0x20, "as11u:completionDate"),
    UKDPP(K::Boolean, 0x21, "as11u:TextlessElementsExist"),
    UKDPP(K::Boolean, 0x22, "as11u:programmeHasText"),
    UKDPP(K::Language, 0x23, "as11u:programmeTextLanguage"),
    UKDPP(K::Text, 0x24, "as11u:contactEmail"),
    UKDPP(K::Text, 0x25, "as11u:contactTelephoneNumber"),
};

constexpr AS11PropertyMap kMap{kCoreList, kUKDPPList};

} // namespace

const AS11PropertyMap& GetAS11PropertyMap()
{
    return kMap;
}

const AS11PropertyEntry* FindAS11PropertyEntry(std::string_view propertyPath)
{
    for (auto list : {kMap.core, kMap.ukdpp}) {
        for (const AS11PropertyEntry& entry : list) {
            if (propertyPath == entry.propertyPath)
                return &entry;
        }
    }
    return nullptr;
}

} // namespace XMP_PLUGIN
