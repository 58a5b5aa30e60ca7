#!/bin/sh
# Writes mxfxmp's man page from its help: the program's, then every command's.
# Usage: make-man.sh PROGRAM VERSION OUTPUT
set -eu
program=$1 version=$2 out=$3
here=$(dirname "$0")
roff() { awk -f "$here/help2roff.awk"; }
commands=$("$program" --help | awk '/^Subcommands:$/ { on = 1; next } /^$/ { on = 0 } on && /^  [^ ]/ { print $1 }')
[ -n "$commands" ] || { echo "make-man.sh: $program --help lists no commands" >&2; exit 1; }
{
    printf '.TH MXFXMP 1 "" "mxfxmp %s" "User Commands"\n' "$version"
    printf '.SH NAME\nmxfxmp \\- read and write the XMP metadata of MXF files (AS\\-11, UK DPP)\n'
    printf '.SH SYNOPSIS\n.B mxfxmp\n[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIARGUMENTS\\fR]\n.br\n'
    printf '.B mxfxmp\n\\fICOMMAND\\fR \\-\\-help\n.br\n.B mxfxmp \\-\\-version\n'
    printf '.SH DESCRIPTION\n'
    "$program" --help | roff
    printf '.SH COMMANDS\n'
    for command in $commands; do
        printf '.SS %s\n' "$command"
        "$program" "$command" --help | roff
    done
    cat <<'ROFF'
.SH ENVIRONMENT
.TP
.B MXFXMP_PLUGIN
The plug-in library, instead of the one beside the program.
.TP
.B MXFXMP_DICTIONARIES
The dictionaries folder, instead of the one beside the program.
.SH FILES
.TP
.I /usr/lib/mxfxmp/
The program, its plug-in \fIlibmxfxmp.so\fR and the \fIDictionaries\fR folder;
\fI/usr/bin/mxfxmp\fR links to the program there.
.TP
.IR FILE .xmp
The sidecar that holds the XMP of \fIFILE\fR beyond its AS\-11 metadata.
.TP
.IR FILE .mxfxmp\-backup
The metadata bytes an update made with \fB\-\-backup\fR replaced; \fBmxfxmp restore\fR puts them back.
.TP
.IR FILE .mxfxmp\-journal
Left only by an interrupted update; the next open of \fIFILE\fR rolls it back.
.SH SEE ALSO
.BR mediainfo (1),
.BR exiftool (1),
.BR ffprobe (1)
ROFF
} >"$out.tmp"
mv "$out.tmp" "$out"
