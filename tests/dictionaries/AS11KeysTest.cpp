// The key constants the AS-11 mapping uses name items the AS-11 dictionary defines, each in
// the framework set its constants say it belongs to.

#include "sdk/mxf/MetaMetadata/Dictionary.hpp"
#include "sdk/mxf_as11/CoreMetadataKeys.hpp"
#include "sdk/mxf_as11/SegmentationMetadataKeys.hpp"
#include "sdk/mxf_as11/UKDPPMetadataKeys.hpp"
#include "sdk/mxf_binaryloader/BinaryLoader.hpp"
#include "tests/support/TestFiles.hpp"

#include <gtest/gtest.h>

namespace mm = MXF::SDK::MetaMetadata;
using namespace MXF::SDK::Metadata::AS11;
using MXF::SDK::Types::UniversalLabel;

// Loads the built AS-11 dictionary, then walks a table that pairs each key constant with the
// framework set it should sit in. Each row goes through two lookups, one for the set and one for
// the property, and then through two comparisons that tie the results together: the property's
// owner must be that very set, and its label must equal the constant byte for byte. A missing
// definition ends the whole test, while a wrong owner or label is reported and the walk goes on. A
// constant is covered only if it has a row here.
TEST(AS11Keys, EveryKeyIsAnItemOfItsFrameworkInTheAS11Dictionary) {
    // Starts empty and is filled by the load below. It has to stay alive for the whole loop,
    // because the set and property pointers found there are used together with references obtained
    // from it.
    mm::Dictionary dict;
    // Reads the dictionary from the build's output folder, not from the source tree, so that file
    // has to be in place before the test runs. The loader is a temporary and is gone after this
    // statement; the lookups below use only `dict`.
    mm::Loading::BinaryLoader().load(mxfxmp::test::binaryDir() / "bin" / "Dictionaries" / "mxf_file_as11.bin", dict);
    // Rows hold the addresses of the constants themselves, so the bytes compared below are the
    // ones the constants carry, with no second copy here that could drift from them.
    const struct {
        // The expected owner, repeated in each row so that every item is checked on its own and
        // the order of rows does not matter.
        const UniversalLabel* framework;
        // Serves twice: as the key for the property lookup and as the expected value of the label
        // that is found.
        const UniversalLabel* item;
        // Used only in failure messages. It is typed separately from the constant, so keep the two
        // in step when a row is added or renamed.
        const char* name;
    } keys[] = {
        {&CoreMetadataKeys::as11coreFramework, &CoreMetadataKeys::as_11_series_title, "as_11_series_title"},
        {&CoreMetadataKeys::as11coreFramework, &CoreMetadataKeys::as_11_programme_title, "as_11_programme_title"},
        {&CoreMetadataKeys::as11coreFramework, &CoreMetadataKeys::as_11_episode_title_number, "as_11_episode_title_number"},
        {&CoreMetadataKeys::as11coreFramework, &CoreMetadataKeys::as_11_shim_name, "as_11_shim_name"},
        {&CoreMetadataKeys::as11coreFramework, &CoreMetadataKeys::as_11_audio_track_layout, "as_11_audio_track_layout"},
        {&CoreMetadataKeys::as11coreFramework, &CoreMetadataKeys::as_11_primary_audio_language, "as_11_primary_audio_language"},
        {&CoreMetadataKeys::as11coreFramework, &CoreMetadataKeys::as_11_closed_captions_present, "as_11_closed_captions_present"},
        {&CoreMetadataKeys::as11coreFramework, &CoreMetadataKeys::as_11_closed_captions_type, "as_11_closed_captions_type"},
        {&CoreMetadataKeys::as11coreFramework, &CoreMetadataKeys::as_11_caption_language, "as_11_caption_language"},
        {&CoreMetadataKeys::as11coreFramework, &CoreMetadataKeys::as_11_version_name, "as_11_version_name"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_production_number, "ukdpp_production_number"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_synopsis, "ukdpp_synopsis"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_originator, "ukdpp_originator"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_copyright_year, "ukdpp_copyright_year"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_other_identifier, "ukdpp_other_identifier"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_other_identifier_type, "ukdpp_other_identifier_type"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_genre, "ukdpp_genre"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_distributor, "ukdpp_distributor"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_picture_ratio, "ukdpp_picture_ratio"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_3d, "ukdpp_3d"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_3d_type, "ukdpp_3d_type"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_product_placement, "ukdpp_product_placement"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_pse_pass, "ukdpp_pse_pass"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_pse_manufacturer, "ukdpp_pse_manufacturer"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_pse_version, "ukdpp_pse_version"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_video_comments, "ukdpp_video_comments"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_secondary_audio_language, "ukdpp_secondary_audio_language"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_tertiary_audio_language, "ukdpp_tertiary_audio_language"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_audio_loudness_standard, "ukdpp_audio_loudness_standard"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_audio_comments, "ukdpp_audio_comments"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_line_up_start, "ukdpp_line_up_start"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_ident_clock_start, "ukdpp_ident_clock_start"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_total_number_of_parts, "ukdpp_total_number_of_parts"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_total_programme_duration, "ukdpp_total_programme_duration"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_audio_description_present, "ukdpp_audio_description_present"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_audio_description_type, "ukdpp_audio_description_type"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_open_captions_present, "ukdpp_open_captions_present"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_open_captions_type, "ukdpp_open_captions_type"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_open_captions_language, "ukdpp_open_captions_language"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_signing_present, "ukdpp_signing_present"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_sign_language, "ukdpp_sign_language"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_completion_date, "ukdpp_completion_date"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_textless_elements_exist, "ukdpp_textless_elements_exist"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_programme_has_text, "ukdpp_programme_has_text"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_programme_text_language, "ukdpp_programme_text_language"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_contact_email, "ukdpp_contact_email"},
        {&UKDPPMetadataKeys::ukdpp_framework, &UKDPPMetadataKeys::ukdpp_contact_telephone_number, "ukdpp_contact_telephone_number"},
        {&SegmentationMetadataKeys::as11_segmentation_framework, &SegmentationMetadataKeys::as_11_part_number, "as_11_part_number"},
        {&SegmentationMetadataKeys::as11_segmentation_framework, &SegmentationMetadataKeys::as_11_part_total, "as_11_part_total"},
    };
    // The terms are the rows per framework: 10 core, 37 UK DPP and 2 segmentation, 49 together.
    // Adding or removing a row means changing the matching term, otherwise the test stops here
    // before any key is looked up.
    ASSERT_EQ(std::size(keys), 10u + 37u + 2u);
    // The ASSERT checks in the body return from the test function, not just from this pass, so
    // after a missing set or item the later rows are not checked. The EXPECT checks let the loop
    // continue.
    for (const auto& k : keys) {
        // The same framework is looked up again for each of its rows, so a missing framework set
        // is reported under the name of its first item in the table.
        const mm::SetDefinition* set = dict.findSet(k.framework->bytes());
        ASSERT_NE(set, nullptr) << k.name;
        // This search is given no framework, so finding the item does not yet say which set it
        // belongs to; the owner check below does.
        const mm::PropertyDefinition* item = dict.findProperty(k.item->bytes());
        // Has to be fatal, since `item` is dereferenced right after.
        ASSERT_NE(item, nullptr) << k.name;
        // Compares addresses, so the owner must be the same set object in `dict` that the
        // framework key led to, not merely one that looks alike. If the part number row named the
        // core framework, for example, both lookups could succeed and this line would fail,
        // printing the name of the set that really owns the item.
        EXPECT_EQ(&dict.set(item->owner), set) << k.name << " is defined in " << dict.set(item->owner).name;
        // The constants carry the register's version byte exactly as the dictionary does.
        EXPECT_EQ(item->label, k.item->bytes()) << k.name;
    }
}
