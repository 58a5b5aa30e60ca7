#pragma once
// Which dictionary a reader needs: the index into the dictionary cache and the file it
// is loaded from.

namespace XMP_PLUGIN {

enum DictionaryKind : int {
    kDictionaryMXF = 0,  // "mxf_file.bin": structural metadata
    kDictionaryAS11 = 1, // "mxf_file_as11.bin": structural metadata and the AS-11 frameworks
};

inline constexpr int kDictionaryKindCount = 2;

// The file name of a kind; nullptr for any other value.
constexpr const char16_t* DictionaryFileName(DictionaryKind kind) noexcept {
    switch (kind) {
    case kDictionaryMXF: return u"mxf_file.bin";
    case kDictionaryAS11: return u"mxf_file_as11.bin";
    }
    return nullptr;
}

} // namespace XMP_PLUGIN
