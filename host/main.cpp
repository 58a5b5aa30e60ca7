// mxfxmp: the command-line host of the MXF metadata plug-in.

#include <CLI/CLI.hpp>

#include <iostream>

#include "host/Commands.hpp"
#include "host/HostError.hpp"
#include "host/HostOptions.hpp"

using namespace mxfxmp::host;

int main(int argc, char** argv)
{
    GlobalOptions global;
    CommandRun chosen;

    CLI::App app{"mxfxmp - read and write the XMP metadata of MXF files (AS-11, UK DPP) "
                 "through the mxfxmp plug-in"};
    app.name("mxfxmp");
    // Paths such as /tmp/clip.mxf are arguments on every system, never "/option"s.
    app.allow_windows_style_options(false);
    app.add_option("--plugin", global.plugin,
                   std::string("The plug-in library (default: ") + kPluginFileName +
                       " beside this program)")
        ->envname(kPluginEnvironment);
    app.add_option("--dictionaries", global.dictionaries,
                   "The folder registered as the host's \"dictionaries\" directory (default: "
                   "Dictionaries beside this program)")
        ->envname(kDictionariesEnvironment);
    app.footer("The plug-in is found beside this program unless --plugin or MXFXMP_PLUGIN "
               "names it;\nthe dictionaries folder likewise, overridden by --dictionaries or "
               "MXFXMP_DICTIONARIES.\nExit status: 0 success, 1 the operation failed, 2 usage "
               "error.");
    app.fallthrough();
    app.require_subcommand(1);

    SetupRead(app, global, chosen);
    SetupWrite(app, global, chosen);
    SetupSet(app, global, chosen);
    SetupInfo(app, global, chosen);
    SetupCheck(app, global, chosen);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help);
    } catch (const CLI::ParseError& error) {
        std::cerr << "mxfxmp: usage: " << error.what() << "\n(run mxfxmp --help)\n";
        return kExitUsage;
    }
    if (!chosen)
        return kExitUsage;
    return ReportFailures(chosen);
}
