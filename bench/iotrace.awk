# Sums what one traced command did to each kind of file, from the output of
#   strace -f -ttt -T -k -y -qq -s 0 -e trace=... -o TRACE COMMAND
# Usage: awk -v mxf=/abs/path.mxf -f bench/iotrace.awk TRACE
# Prints one line of key=value figures (bytes read and written per kind of file, the MXF bytes
# read through the host's opens and through the plug-in's, opens of the MXF file and which code
# made them, syncs, whether the MXF file was synced before the command's first message after its
# last write, and the seconds spent in system calls on the journal and in syncs).
#
# Kinds: mxf (the file itself), sidecar (files beside it whose name holds ".xmp"), journal
# (beside it, "mxfxmp-journal" or "mxfxmp-backup"), beside (other files named after it),
# plugin (libmxfxmp.so), dict (the dictionaries), other (libraries, locale, /proc, ...).

function kind(path) {
    if (path == mxf) return "mxf"
    if (index(path, mxf) == 1) {
        if (path ~ /mxfxmp-(journal|backup)/) return "journal"
        if (path ~ /\.xmp/) return "sidecar"
        return "beside"
    }
    if (path ~ /libmxfxmp\.so$/) return "plugin"
    if (path ~ /[Dd]ictionaries\// || path ~ /\.bin$/) return "dict"
    return "other"
}

# The path strace -y printed after the first "N<" of `s`.
function fdpath(s,   i, rest, j) {
    i = index(s, "<")
    if (i == 0) return ""
    rest = substr(s, i + 1)
    j = index(rest, ">")
    return j ? substr(rest, 1, j - 1) : ""
}

# The seconds strace -T put at the end of a call ("<0.000123>"), 0 when there are none.
function duration(s,   i) {
    if (s !~ />$/) return 0
    i = match(s, /<[0-9.]+>$/)
    return i ? substr(s, RSTART + 1, RLENGTH - 2) + 0 : 0
}

# The return value: the number after the last " = ".
function retval(s,   i, r) {
    r = s
    while ((i = index(r, " = ")) > 0) r = substr(r, i + 3)
    return r + 0
}
function retpath(s,   i, r) {
    r = s
    while ((i = index(r, " = ")) > 0) r = substr(r, i + 3)
    return fdpath(r)
}

function finishOpen() {
    if (!pendingOpen) return
    if (pendingPlugin) {
        if (pendingFormatCheck) opensPluginCheck++
        else opensPluginWork++
    } else {
        opensHost++
    }
    mxfOwner[pendingFd] = pendingPlugin ? "plugin" : "host"
    pendingOpen = 0
}

BEGIN {
    split("mxf sidecar journal beside plugin dict other", kinds, " ")
    for (k in kinds) { rd[kinds[k]] = 0; wr[kinds[k]] = 0 }
    lastMxfWrite = -1; lastMxfSync = -1; firstMessage = -1
}

# Stack frames of the syscall above (strace -k): who opened the MXF file.
/^ > / {
    if (pendingOpen && !frameSeen) {
        if ($0 ~ /libc\.so|libstdc\+\+|ld-linux|libgcc_s|libm\.so|libpthread/) next
        frameSeen = 1
        pendingPlugin = ($0 ~ /libmxfxmp\.so/)
    }
    if (pendingOpen && ($0 ~ /MatchFileFormat|CheckFileFormat|MatchMXFHeader/)) pendingFormatCheck = 1
    next
}

{
    finishOpen()
    call = $3
    sub(/\(.*/, "", call)
    t = $2 + 0
    line = $0
    args = substr(line, index(line, "(") + 1)
    d = duration(line)
    if (call ~ /sync/) syncSeconds += d
    if (call == "openat" || call == "open" || call == "openat2") {
        p = retpath(line)
        if (p == "") next
        if (kind(p) == "journal") journalSeconds += d
        if (kind(p) == "mxf") {
            opens++
            if (args ~ /O_RDWR|O_WRONLY/) opensForWrite++
            pendingOpen = 1; frameSeen = 0; pendingPlugin = 0; pendingFormatCheck = 0
            pendingFd = retval(line)
        }
        next
    }
    if (call ~ /^(unlink|unlinkat|rename|renameat|renameat2)$/) {
        # Paths, not descriptors: the journal's removal (or its rename into place) is its cost too.
        if (match(args, /"[^"]*"/) && kind(substr(args, RSTART + 1, RLENGTH - 2)) == "journal") journalSeconds += d
        next
    }
    p = fdpath(args)
    k = (p == "") ? "other" : kind(p)
    if (k == "journal" && call !~ /sync/) journalSeconds += d
    n = retval(line)
    if (call ~ /^(read|pread64|readv|preadv|preadv2)$/) {
        if (n > 0) rd[k] += n
        if (n > 0 && k == "mxf") rdMxfBy[mxfOwner[args + 0]] += n
    } else if (call ~ /^(write|pwrite64|writev|pwritev|pwritev2)$/) {
        if (n > 0) wr[k] += n
        if (k == "mxf" && n > 0) { lastMxfWrite = t; mxfWrites++ }
        fd = args + 0
        if ((fd == 1 || fd == 2) && lastMxfWrite >= 0 && firstMessage < 0) firstMessage = t
    } else if (call ~ /^(fsync|fdatasync|sync_file_range)$/) {
        if (k == "mxf") { mxfSyncs++; if (lastMxfWrite >= 0) lastMxfSync = t }
        else if (k == "sidecar") sidecarSyncs++
        else if (k == "journal") journalSyncs++
        else if (p != "" && system("test -d \"" p "\"") == 0) folderSyncs++
        else otherSyncs++
    }
}

END {
    finishOpen()
    totalRead = 0; totalWritten = 0
    for (k in kinds) { totalRead += rd[kinds[k]]; totalWritten += wr[kinds[k]] }
    synced = "n/a"
    if (lastMxfWrite >= 0)
        synced = (lastMxfSync >= lastMxfWrite && (firstMessage < 0 || lastMxfSync <= firstMessage)) ? "yes" : "no"
    printf "read_total=%d read_mxf=%d read_plugin=%d read_dict=%d read_sidecar=%d read_journal=%d read_other=%d ",
        totalRead, rd["mxf"], rd["plugin"], rd["dict"], rd["sidecar"], rd["journal"], rd["other"] + rd["beside"]
    printf "read_mxf_host=%d read_mxf_plugin=%d ", rdMxfBy["host"], rdMxfBy["plugin"]
    printf "written_total=%d written_mxf=%d written_sidecar=%d written_journal=%d written_other=%d mxf_writes=%d ",
        totalWritten, wr["mxf"], wr["sidecar"], wr["journal"], wr["other"] + wr["beside"] + wr["plugin"] + wr["dict"], mxfWrites
    printf "opens=%d opens_for_write=%d opens_host=%d opens_plugin_check=%d opens_plugin_work=%d ",
        opens, opensForWrite, opensHost, opensPluginCheck, opensPluginWork
    printf "syncs_mxf=%d syncs_sidecar=%d syncs_journal=%d syncs_folder=%d synced_before_message=%s ",
        mxfSyncs, sidecarSyncs, journalSyncs, folderSyncs, synced
    printf "journal_seconds=%.6f sync_seconds=%.6f\n", journalSeconds, syncSeconds
}
