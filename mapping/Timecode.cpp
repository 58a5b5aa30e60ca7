/*
 * Turns frame counts into timecode text and back. Both directions work on integers in the given
 * base, and drop-frame counting applies only when the flag is set and the base is a multiple of
 * 30. Formatting first renumbers the frames so that the skipped labels are counted, then splits
 * the result into fields; parsing builds the label number from the fields and takes the skipped
 * labels off again. Counts that cannot be shown as a timecode become "frame N" text, while text
 * that cannot be parsed gives nothing.
 */
#include "mapping/Timecode.hpp"

#include <cstdio>
#include <limits>

namespace XMP_PLUGIN {

namespace {

// Frame counts in drop-frame timecode skip the first few frame numbers of every minute except
// each tenth: 2 at a base of 30, 4 at 60.
std::int64_t DropFrameNumbering(std::int64_t frames, std::int64_t base)
{
    // At 30 this gives 2 dropped numbers, 1798 frames in a shortened minute and 17982 in ten
    // minutes, whose first minute keeps all its numbers.
    const std::int64_t dropped = base / 15;
    const std::int64_t perMinute = base * 60 - dropped;
    const std::int64_t perTenMinutes = perMinute * 10 + dropped;
    const std::int64_t tens = frames / perTenMinutes;
    std::int64_t rest = frames % perTenMinutes;
    std::int64_t extra = dropped * 9 * tens;
    // The first minute of each ten is longer by the dropped numbers, so they are subtracted before
    // dividing. At 30, frame 1799 adds nothing (00:00:59;29), while frame 1800 gives 1798 / 1798 =
    // 1 and becomes 1802, which reads 00:01:00;02.
    if (rest >= dropped)
        extra += dropped * ((rest - dropped) / perMinute);
    return frames + extra;
}

std::string Format(std::int64_t frames, TimecodeBase base, bool wrapDay)
{
    const std::int64_t fps = base.framesPerSecond;
    if (fps == 0)
        return "frame " + std::to_string(frames);
    const bool negative = frames < 0;
    // |INT64_MIN| does not fit: such a count is shown as the frame number it is.
    if (frames == std::numeric_limits<std::int64_t>::min())
        return "frame " + std::to_string(frames);
    // The fields are computed from the magnitude and the sign is put in front, since / and % on a
    // negative count would give negative fields.
    std::int64_t n = negative ? -frames : frames;
    const bool drop = base.dropFrame && fps % 30 == 0;
    // Renumbering adds about one part in a thousand, so a count below half the range cannot
    // overflow.
    if (drop && n < std::numeric_limits<std::int64_t>::max() / 2)
        n = DropFrameNumbering(n, fps);
    const std::int64_t ff = n % fps;
    const std::int64_t totalSeconds = n / fps;
    std::int64_t hours = totalSeconds / 3600;
    // Wrapping follows the renumbering, so a drop-frame day ends where its labels do: at 30,
    // 2589408 frames become 2592000, exactly 24 hours, and show as 00:00:00;00.
    if (wrapDay)
        hours %= 24;
    char text[64];
    std::snprintf(text, sizeof text, "%s%02lld:%02lld:%02lld%c%02lld", negative ? "-" : "",
                  static_cast<long long>(hours), static_cast<long long>(totalSeconds / 60 % 60),
                  static_cast<long long>(totalSeconds % 60), drop ? ';' : ':', static_cast<long long>(ff));
    return text;
}

} // namespace

std::string FormatTimecode(std::int64_t frames, TimecodeBase base) { return Format(frames, base, false); }

std::string FormatTimecodeAt(std::int64_t start, std::int64_t offset, TimecodeBase base)
{
    std::int64_t at = 0;
    if (__builtin_add_overflow(start, offset, &at))
        return "frame " + std::to_string(start) + "+" + std::to_string(offset);
    // A frame before zero keeps its minus sign and is not wrapped into the previous day.
    if (at < 0 || base.framesPerSecond == 0)
        return Format(at, base, false);
    return Format(at, base, true);
}

namespace {

// Digits up to the next separator: at least one, at most `maxDigits`.
std::optional<std::int64_t> Field(std::string_view& text, std::size_t maxDigits)
{
    std::size_t n = 0;
    std::int64_t value = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') {
        // Checked before the digit is added, so an overlong field fails before its value can
        // overflow. The text is shortened only on success.
        if (++n > maxDigits)
            return std::nullopt;
        value = value * 10 + (text[n - 1] - '0');
    }
    if (n == 0)
        return std::nullopt;
    text.remove_prefix(n);
    return value;
}

bool Separator(std::string_view& text, bool framesNext)
{
    if (text.empty() || !(text.front() == ':' || (framesNext && text.front() == ';')))
        return false;
    text.remove_prefix(1);
    return true;
}

} // namespace

std::optional<std::int64_t> ParseTimecode(std::string_view text, TimecodeBase base, TimecodeForm form)
{
    const std::int64_t fps = base.framesPerSecond;
    if (fps == 0)
        return std::nullopt;
    // Nine digits of hours keep every product below in 64 bits at any 16-bit base.
    const auto h = Field(text, form == TimecodeForm::Duration ? 9 : 2);
    if (!h || !Separator(text, false))
        return std::nullopt;
    const auto m = Field(text, 2);
    if (!m || !Separator(text, false))
        return std::nullopt;
    const auto s = Field(text, 2);
    if (!s || !Separator(text, true))
        return std::nullopt;
    // Five digits cover every frame number below a 16-bit base.
    const auto f = Field(text, 5);
    if (!f || !text.empty())
        return std::nullopt;
    if (*m > 59 || *s > 59 || *f >= fps || (form == TimecodeForm::TimeOfDay && *h > 23))
        return std::nullopt;
    const std::int64_t minutes = *h * 60 + *m;
    std::int64_t frames = (minutes * 60 + *s) * fps + *f;
    if (base.dropFrame && fps % 30 == 0) {
        const std::int64_t dropped = fps / 15;
        // At 30, 00:01:00;00 and 00:01:00;01 are labels that do not exist, but 00:10:00;00 does.
        if (*s == 0 && *f < dropped && *m % 10 != 0)
            return std::nullopt;
        // Undoes DropFrameNumbering: 00:01:00;02 is label 1802, less 2 * (1 - 0), which gives
        // frame 1800. For 00:10:00;00 it is 18000 - 2 * (10 - 1) = 17982.
        frames -= dropped * (minutes - minutes / 10);
    }
    return frames;
}

} // namespace XMP_PLUGIN
