/*
 * Holds the fixed table that ties each mapped XMP property to an MXF item label and a value kind.
 * Two constexpr lists, one for the core and one for the UK DPP framework, are joined in kMap.
 * Callers either walk the whole map through GetAS11PropertyMap or look up one path with
 * FindAS11PropertyEntry. Everything is constant and built at compile time, so references and
 * pointers handed out stay valid for the whole run and no call order is needed.
 */
#include "mapping/AS11PropertyMap.hpp"

#include "mapping/AS11Namespaces.hpp"
#include "sdk/mxf_as11/CoreMetadataKeys.hpp"
#include "sdk/mxf_as11/UKDPPMetadataKeys.hpp"

namespace XMP_PLUGIN {

namespace {

using K = AS11ValueKind;
using MXF::SDK::Metadata::AS11::CoreMetadataKeys;
using MXF::SDK::Metadata::AS11::UKDPPMetadataKeys;

// Fills in the core namespace so that a row cannot name another by mistake. The path must still
// carry the as11c prefix itself, since lookups compare the whole prefixed text.
constexpr AS11PropertyEntry Core(K kind, const AS11ElementLabel& label, const char* path, bool fromPlaceholder = false)
{
    return {kind, label, kAS11CoreNS, path, fromPlaceholder};
}

// Does the same for the UK DPP namespace, whose paths start with as11u. The last argument is false
// unless a row sets it.
constexpr AS11PropertyEntry UKDPP(K kind, const AS11ElementLabel& label, const char* path, bool fromPlaceholder = false)
{
    return {kind, label, kAS11UKDPPNS, path, fromPlaceholder};
}

// The array's size is deduced, so a new row needs no count changed elsewhere. The kind in a row
// decides how ReadPacketRequest parses the packet's text and which MXF type it builds: shimVersion
// is a Version, so "1.1" becomes two numbers and not a text. Changing a kind therefore changes
// what is written to the item.
constexpr std::array kCoreList{
    Core(K::Text, CoreMetadataKeys::as_11_series_title, "as11c:seriesTitle"),
    Core(K::Text, CoreMetadataKeys::as_11_programme_title, "as11c:programmeTitle"),
    Core(K::Text, CoreMetadataKeys::as_11_episode_title_number, "as11c:episodeTitleNumber"),
    Core(K::Text, CoreMetadataKeys::as_11_shim_name, "as11c:shimName"),
    Core(K::Version, CoreMetadataKeys::as_11_version_name, "as11c:shimVersion", true),
    Core(K::UInt8, CoreMetadataKeys::as_11_audio_track_layout, "as11c:audioTrackLayout"),
    Core(K::AudioLanguage, CoreMetadataKeys::as_11_primary_audio_language, "as11c:primaryAudioLanguage"),
    Core(K::Boolean, CoreMetadataKeys::as_11_closed_captions_present, "as11c:closedCaptionsPresent"),
    Core(K::UInt8, CoreMetadataKeys::as_11_closed_captions_type, "as11c:closedCaptionsType"),
    Core(K::Language, CoreMetadataKeys::as_11_caption_language, "as11c:closedCaptionsLanguage"),
};

// Two names break the camel case of their neighbours ("opencaptionsType", "TextlessElementsExist");
// they are kept because packets already written carry them. Signing and PSE pass are enumerations
// where 0 means yes, hence UInt8 rather than Boolean.
constexpr std::array kUKDPPList{
    UKDPP(K::Text, UKDPPMetadataKeys::ukdpp_production_number, "as11u:productionNumber"),
    UKDPP(K::Text, UKDPPMetadataKeys::ukdpp_synopsis, "as11u:synopsis"),
    UKDPP(K::Text, UKDPPMetadataKeys::ukdpp_originator, "as11u:originator"),
    UKDPP(K::Year, UKDPPMetadataKeys::ukdpp_copyright_year, "as11u:copyrightYear"),
    UKDPP(K::Text, UKDPPMetadataKeys::ukdpp_other_identifier, "as11u:otherIdentifier"),
    UKDPP(K::Text, UKDPPMetadataKeys::ukdpp_other_identifier_type, "as11u:otherIdentifierType"),
    UKDPP(K::Text, UKDPPMetadataKeys::ukdpp_genre, "as11u:genre"),
    UKDPP(K::TextList, UKDPPMetadataKeys::ukdpp_distributor, "as11u:distributor"),
    UKDPP(K::Rational, UKDPPMetadataKeys::ukdpp_picture_ratio, "as11u:pictureRatio"),
    UKDPP(K::Boolean, UKDPPMetadataKeys::ukdpp_3d, "as11u:threeD"),
    UKDPP(K::UInt8, UKDPPMetadataKeys::ukdpp_3d_type, "as11u:threeDType"),
    UKDPP(K::Boolean, UKDPPMetadataKeys::ukdpp_product_placement, "as11u:productPlacement"),
    UKDPP(K::UInt8, UKDPPMetadataKeys::ukdpp_pse_pass, "as11u:psePass"),
    UKDPP(K::Text, UKDPPMetadataKeys::ukdpp_pse_manufacturer, "as11u:pseManufacturer"),
    UKDPP(K::Text, UKDPPMetadataKeys::ukdpp_pse_version, "as11u:pseVersion"),
    UKDPP(K::TextList, UKDPPMetadataKeys::ukdpp_video_comments, "as11u:videoComments"),
    UKDPP(K::AudioLanguage, UKDPPMetadataKeys::ukdpp_secondary_audio_language, "as11u:secondaryAudioLanguage"),
    UKDPP(K::AudioLanguage, UKDPPMetadataKeys::ukdpp_tertiary_audio_language, "as11u:tertiaryAudioLanguage"),
    UKDPP(K::UInt8, UKDPPMetadataKeys::ukdpp_audio_loudness_standard, "as11u:compliantAudioStandard"),
    UKDPP(K::TextList, UKDPPMetadataKeys::ukdpp_audio_comments, "as11u:audioComments"),
    UKDPP(K::Position, UKDPPMetadataKeys::ukdpp_line_up_start, "as11u:lineUpStart", true),
    UKDPP(K::Position, UKDPPMetadataKeys::ukdpp_ident_clock_start, "as11u:identClockStart", true),
    UKDPP(K::UInt16, UKDPPMetadataKeys::ukdpp_total_number_of_parts, "as11u:totalNoOfParts", true),
    UKDPP(K::Position, UKDPPMetadataKeys::ukdpp_total_programme_duration, "as11u:programmeDuration", true),
    UKDPP(K::Boolean, UKDPPMetadataKeys::ukdpp_audio_description_present, "as11u:audioDescriptionPresent"),
    UKDPP(K::UInt8, UKDPPMetadataKeys::ukdpp_audio_description_type, "as11u:audioDescriptionType"),
    UKDPP(K::Boolean, UKDPPMetadataKeys::ukdpp_open_captions_present, "as11u:openCaptionsPresent"),
    UKDPP(K::UInt8, UKDPPMetadataKeys::ukdpp_open_captions_type, "as11u:opencaptionsType"),
    UKDPP(K::Language, UKDPPMetadataKeys::ukdpp_open_captions_language, "as11u:openCaptionsLanguage"),
    UKDPP(K::UInt8, UKDPPMetadataKeys::ukdpp_signing_present, "as11u:signingPresent"),
    UKDPP(K::UInt8, UKDPPMetadataKeys::ukdpp_sign_language, "as11u:signLanguage"),
    UKDPP(K::Date, UKDPPMetadataKeys::ukdpp_completion_date, "as11u:completionDate"),
    UKDPP(K::Boolean, UKDPPMetadataKeys::ukdpp_textless_elements_exist, "as11u:TextlessElementsExist"),
    UKDPP(K::Boolean, UKDPPMetadataKeys::ukdpp_programme_has_text, "as11u:programmeHasText"),
    UKDPP(K::Language, UKDPPMetadataKeys::ukdpp_programme_text_language, "as11u:programmeTextLanguage"),
    UKDPP(K::Text, UKDPPMetadataKeys::ukdpp_contact_email, "as11u:contactEmail"),
    UKDPP(K::Text, UKDPPMetadataKeys::ukdpp_contact_telephone_number, "as11u:contactTelephoneNumber"),
};

// The order matters: core comes first, then UK DPP, matching the members that callers read. Both
// lists must be defined above this line.
constexpr AS11PropertyMap kMap{kCoreList, kUKDPPList};

} // namespace

// Returns a reference to the one shared map; nothing is copied and the caller owns nothing.
const AS11PropertyMap& GetAS11PropertyMap()
{
    return kMap;
}

// Searches by the full prefixed path, exactly and with letter case. "as11u:opencaptionsType" finds
// its row, while "as11u:openCaptionsType" gives null, as does "as11s:afd", which is in neither
// list.
const AS11PropertyEntry* FindAS11PropertyEntry(std::string_view propertyPath)
{
    // Copying the list here does not copy its rows, so the address returned below is that of the
    // entry in the constant table and stays valid after the loop ends.
    for (auto list : {kMap.core, kMap.ukdpp}) {
        for (const AS11PropertyEntry& entry : list) {
            // The string_view on the left makes this a comparison of characters, not of pointers.
            if (propertyPath == entry.propertyPath)
                return &entry;
        }
    }
    // Null is the normal answer for an unmapped name, so callers must test for it before using the
    // entry.
    return nullptr;
}

} // namespace XMP_PLUGIN
