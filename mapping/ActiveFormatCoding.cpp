/*
 * Tests a ratio text for 16:9 with its numbers unreduced, so "16/9" passes and "32:18" does not.
 */
#include "mapping/ActiveFormatCoding.hpp"

#include "mapping/AS11TextForms.hpp"

namespace XMP_PLUGIN {

bool IsWidePictureRatio(std::string_view pictureRatio)
{
    if (pictureRatio.empty())
        return false;
    const auto ratio = ScanRational(pictureRatio);
    return ratio && ratio->numerator == 16 && ratio->denominator == 9;
}

} // namespace XMP_PLUGIN
