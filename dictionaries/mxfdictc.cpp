// mxfdictc: compiles readable dictionary sources into the binary dictionary format.
//   mxfdictc -o OUT.bin SOURCE.dict...
// Sources are read in order into one dictionary; the result is loaded back before it
// is written, so a file the loader would refuse is never produced.

#include "dictionaries/DictionarySource.hpp"
#include "sdk/mxf/Exceptions/BaseException.hpp"
#include "sdk/mxf_binaryloader/BinaryLoader.hpp"
#include "sdk/mxf_binaryloader/BinaryWriter.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace mm = MXF::SDK::MetaMetadata;

int main(int argc, char** argv) {
    std::string output;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (arg == "-h" || arg == "--help") {
            std::cout << "usage: mxfdictc -o OUT.bin SOURCE.dict...\n";
            return 0;
        } else {
            sources.push_back(arg);
        }
    }
    if (output.empty() || sources.empty()) {
        std::cerr << "usage: mxfdictc -o OUT.bin SOURCE.dict...\n";
        return 2;
    }
    try {
        mm::Dictionary dictionary;
        for (const std::string& source : sources) {
            std::ifstream in(source, std::ios::binary);
            if (!in) {
                std::cerr << "mxfdictc: " << source << ": cannot be opened\n";
                return 1;
            }
            std::ostringstream text;
            text << in.rdbuf();
            mxfxmp::dictionaries::parseDictionarySource(text.str(), source, dictionary);
        }
        const std::vector<std::uint8_t> bytes = mm::Loading::BinaryWriter::write(dictionary);
        mm::Dictionary check;
        mm::Loading::BinaryLoader().load(std::span<const std::uint8_t>(bytes), check);

        // Write beside the target and rename, so a failed run leaves no half file.
        const std::string temp = output + ".tmp";
        {
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out) {
                std::cerr << "mxfdictc: " << temp << ": cannot be written\n";
                return 1;
            }
        }
        std::filesystem::rename(temp, output);
    } catch (const MXF::SDK::Exceptions::BaseException& e) {
        std::cerr << "mxfdictc: " << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "mxfdictc: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
