// mxfxmp: the command-line host of the MXF metadata plug-in.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include "host/Commands.hpp"
#include "host/HostError.hpp"
#include "host/HostOptions.hpp"
#include "host/RemoteInputs.hpp"
#include "host/StandardOutput.hpp"
#include "sdk/xmp/XMP_Error.hpp"

using namespace mxfxmp::host;

namespace {

// A run's status, made a failure when its output could not be written.
int Finish(int status)
{
    // FinishStdout flushes, so this has to come after the last output of the run. The returned
    // text may be empty when memory ran out, and the loss is still reported.
    if (const auto lost = FinishStdout()) {
        std::cerr << "mxfxmp: standard output: " << (lost->empty() ? "write failed" : *lost) << '\n';
        // A usage error keeps its own status, as the more telling one; any other status, success
        // included, becomes kExitFailure.
        return status == kExitUsage ? status : kExitFailure;
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    UseBinaryStandardStreams();
    // These three are bound by reference to the options and commands below, so they are declared
    // ahead of the app and live until the chosen command has run.
    GlobalOptions global;
    CommandRun chosen;
    bool version = false;

    CLI::App app{"mxfxmp - read and write the XMP metadata of MXF files (AS-11, UK DPP) "
                 "through the mxfxmp plug-in"};
    app.name("mxfxmp");
    // Paths such as /tmp/clip.mxf are arguments on every system, never "/option"s.
    app.allow_windows_style_options(false);
    // A value on the command line wins over the environment variable, which CLI11 consults when
    // the option was not given.
    app.add_option("--plugin", global.plugin,
                   std::string("The plug-in library (default: ") + kPluginFileName +
                       " beside this program)")
        ->envname(kPluginEnvironment);
    app.add_option("--dictionaries", global.dictionaries,
                   "The folder registered as the host's \"dictionaries\" directory (default: "
                   "Dictionaries beside this program)")
        ->envname(kDictionariesEnvironment);
    app.add_option("--s3-endpoint", global.s3Endpoint,
                   "The S3 store of s3:// files (default: AWS_ENDPOINT_URL_S3, AWS_ENDPOINT_URL, ~/.aws/config, "
                   "else AWS in AWS_REGION)")
        ->type_name("URL");
    app.add_flag("--s3-path-style", global.s3PathStyle,
                 "Address buckets as ENDPOINT/BUCKET/KEY (the default for an endpoint given as an address)");
    app.add_option("--ca-bundle", global.caBundle,
                   "CA certificates for HTTPS to a private store or server (default: AWS_CA_BUNDLE, else the system's)")
        ->type_name("FILE");
    app.add_flag("-V,--version", version, "Print the version of this program and of its plug-in");
    app.footer("Every command takes many files: folders with -r (MXF files, told by their content), - "
               "for paths on stdin, -j N files at once.\n"
               "The plug-in is found beside this program unless --plugin or MXFXMP_PLUGIN "
               "names it;\nthe dictionaries folder likewise, overridden by --dictionaries or "
               "MXFXMP_DICTIONARIES.\nExit status: 0 every file done (warnings included), 1 some files "
               "failed, 2 usage error.");
    // Lets the global options also stand after the command's name. Subcommands inherit this and
    // the Windows-style setting when they are created, so both must be set before the Setup calls.
    app.fallthrough();
    // No command is allowed at this point so that --version can stand alone; its absence is dealt
    // with after the parse.
    app.require_subcommand(0, 1);

    // Each command is declared here and handed the shared options and the slot for the run; the
    // work itself waits until the parse has succeeded.
    SetupRead(app, global, chosen);
    SetupWrite(app, global, chosen);
    SetupSet(app, global, chosen);
    SetupInfo(app, global, chosen);
    SetupCheck(app, global, chosen);
    SetupList(app, global, chosen);
    SetupRestore(app, global, chosen);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        // The two help exceptions derive from ParseError, so they must be caught before it, or a
        // request for help would end as a usage error. Help goes to stdout, hence Finish.
        return Finish(app.exit(help));
    } catch (const CLI::CallForAllHelp& help) {
        return Finish(app.exit(help));
    } catch (const CLI::ParseError& error) {
        std::cerr << "mxfxmp: usage: " << error.what() << "\n(run mxfxmp --help)\n";
        return kExitUsage;
    } catch (const XMP_Error& error) {
        // An argument's value checked through the XMP core, which refuses it.
        std::cerr << "mxfxmp: usage: " << error.GetErrMsg() << "\n(run mxfxmp --help)\n";
        return kExitUsage;
    }
    // Needs the parsed values, and comes before the version or a command runs, so that they
    // already find the remote settings in place.
    ApplyRemoteOptions(global.s3Endpoint, global.s3PathStyle, global.caBundle);
    // The version takes precedence: a command given beside it is not run.
    if (version)
        return Finish(ReportFailures([&] { return PrintVersion(global); }));
    // An empty function means that the parse selected no command.
    if (!chosen) {
        std::cerr << "mxfxmp: usage: a command is required\n(run mxfxmp --help)\n";
        return kExitUsage;
    }
    return Finish(ReportFailures(chosen));
}
