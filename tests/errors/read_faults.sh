#!/usr/bin/env bash
# A failed read is an error, never an answer: every read call that `mxfxmp read`, `set` and
# `check` make on the files of one job (the MXF file, its sidecar, a journal, the dictionaries,
# the plug-in library) is failed in turn with EIO (strace fault injection, in a real process).
# Each run must either succeed exactly as without the fault (same output, same files) or exit 1
# with a message naming what failed: "Input/output error" or "... at offset N" for the plug-in's
# own reads. After `set` the MXF file and its sidecar are the old ones or the new ones, byte for
# byte (a run that exits 1 leaves the old ones), and no journal is left beside them.
#
# usage: read_faults.sh MXFXMP FIXTURE-WRITER LAYOUT [all]
#   LAYOUT: ukdpp, kag512, single-pass, delivery (4 MiB + 8 KiB reserve), or interop:FILE
# By default the calls on the MXF file, its sidecar and its journal are failed; with "all" (or
# MXFXMP_READ_FAULTS=all) also those on the plug-in library and the dictionaries, which do not
# depend on the layout. MXFXMP_READ_FAULTS=wide fails lseek, the stat calls and the reads of
# extended attributes as well (the message then names Host_IO's operation). KEEP=1 keeps the
# work folder and prints its path.
set -u
MXFXMP=$1
FIXTURE=$2
LAYOUT=$3
SCOPE=${4:-${MXFXMP_READ_FAULTS:-}}

command -v strace >/dev/null || { echo "SKIP: strace is not installed"; exit 77; }
# LeakSanitizer cannot run under ptrace; the sanitizer tree's other checks still do.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

WORK=$(mktemp -d)
trap "rm -rf $WORK" EXIT; [ -n "${KEEP:-}" ] && trap "echo $WORK" EXIT
cd "$WORK" || exit 1

BIN=$(dirname "$(readlink -f "$MXFXMP")")
PLUGIN=${MXFXMP_PLUGIN:-$BIN/libmxfxmp.so}
DICTS=(${MXFXMP_DICTIONARIES:-$BIN/Dictionaries}/*.bin)

case $LAYOUT in
ukdpp) "$FIXTURE" --quiet --preset ukdpp orig.mxf || exit 1 ;;
kag512) "$FIXTURE" --quiet --preset delivery-kag512 --fill 64KiB --frames 3 orig.mxf || exit 1 ;;
single-pass) "$FIXTURE" --quiet --preset delivery-single-pass --frames 3 orig.mxf || exit 1 ;;
delivery) "$FIXTURE" --quiet --preset delivery --frames 3 orig.mxf || exit 1 ;;
interop:*)
    src=${LAYOUT#interop:}
    [ -e "$src" ] || { echo "SKIP: no $src"; exit 77; }
    cp "$src" orig.mxf && chmod u+w orig.mxf || exit 1
    ;;
*) echo "unknown layout $LAYOUT"; exit 2 ;;
esac
# A sidecar, so that its read is failed too.
"$MXFXMP" set -q orig.mxf dc:description="a sidecar of this file" || exit 1

READS=read,pread64,readv,preadv,preadv2
[ "$SCOPE" = wide ] && READS=$READS,lseek,fstat,newfstatat,statx,fgetxattr,getxattr,lgetxattr
PATHS=(-P f.mxf -P f.mxf.xmp -P f.mxf.mxfxmp-journal)
if [ -n "$SCOPE" ]; then
    PATHS+=(-P "$PLUGIN")
    for d in "${DICTS[@]}"; do PATHS+=(-P "$d"); done
fi
EDIT=(as11c:programmeTitle="Title after the fault" as11u:synopsis="$(printf 'S%.0s' $(seq 120))")

passed=0
failed=0
fail() {
    echo "FAIL: $*"
    failed=$((failed + 1))
}

# Runs one command in DIR on f.mxf under strace: trace only the calls on the job's files, and
# fail the Nth call of SYSCALL among them (strace counts each system call apart) unless N is 0.
# Prints nothing; leaves DIR/out, DIR/err, DIR/rc.
run() { # DIR SYSCALL N COMMAND...
    local dir=$1 syscall=$2 n=$3
    shift 3
    local inject=()
    [ "$n" -gt 0 ] && inject=(-e "inject=$syscall:error=EIO:when=$n")
    (cd "$dir" && strace -f -qq -y -o calls.trace "${PATHS[@]}" -e trace=$READS "${inject[@]}" \
        "$MXFXMP" "$@" >out 2>err.raw)
    echo $? >"$dir/rc"
    # strace's notes on the paths it resolved are not the program's.
    grep -v '^strace: ' "$dir/err.raw" >"$dir/err"
}

fresh() { # DIR: a copy of the original files
    rm -rf "$1"
    mkdir "$1"
    cp orig.mxf "$1/f.mxf"
    cp orig.mxf.xmp "$1/f.mxf.xmp"
}

# The system call of each traced call (a call another thread interrupted is traced twice: its
# start names it, its "resumed" end does not count).
call_names() { # TRACE
    grep -v 'resumed>' "$1" | sed -E 's/^[0-9]+ +([a-z0-9_]+)\(.*/\1/'
}

sweep() { # NAME COMMAND...
    local name=$1
    shift
    fresh "clean-$name"
    run "clean-$name" none 0 "$@"
    local cleanRc
    cleanRc=$(cat "clean-$name/rc")
    # check exits 1 when a rule fails; that is its answer, not a failure of the run.
    case $cleanRc in 0 | 1) ;; *) fail "$name: without a fault: exit $cleanRc: $(cat "clean-$name/err")"; return ;; esac
    [ "$cleanRc" = 0 ] || [ "${name%-folder}" = check ] || { fail "$name: without a fault: $(cat "clean-$name/err")"; return; }
    local calls
    calls=$(grep -vc 'resumed>' "clean-$name/calls.trace")
    [ "$calls" -gt 0 ] || { fail "$name: no read call was traced"; return; }
    local syscall count n dir rc
    while read -r count syscall; do
      for n in $(seq 1 "$count"); do
        dir=t-$name-$syscall-$n
        fresh "$dir"
        run "$dir" "$syscall" "$n" "$@"
        rc=$(cat "$dir/rc")
        local call
        call=$(grep 'INJECTED' "$dir/calls.trace" | head -1 | cut -c1-120)
        local what="$name: $syscall call $n of $count (${call:-not reached})"
        if [ "$rc" = "$cleanRc" ] && cmp -s "$dir/out" "clean-$name/out" && cmp -s "$dir/err" "clean-$name/err"; then
            rc=0 # as without the fault
        elif [ "$rc" = 1 ]; then
            if [ "${syscall#*read}" = "$syscall" ]; then
                # A failed seek, stat or attribute read is named by Host_IO's fixed texts; it must
                # not pass for a property of the file.
                # check may report it as a verdict of its report.
                cat "$dir/err" "$dir/out" >"$dir/said"
                grep -q 'Host_IO::\|Input/output error\|Open, other failure\|at offset [0-9]' "$dir/said" &&
                    ! grep -q 'no AS-11\|not an MXF\|does not accept\|no such file' "$dir/err" ||
                    fail "$what: exit 1 with a wrong reason: $(head -c 600 "$dir/err")"
            else
                grep -q 'Input/output error\|at offset [0-9]' "$dir/err" ||
                    fail "$what: exit 1 without naming the failed read: $(head -c 600 "$dir/err")"
            fi
        elif [ "$rc" = 0 ]; then
            fail "$what: exit 0 with another result: $(diff "clean-$name/out" "$dir/out" | head -5) $(head -c 300 "$dir/err")"
        else
            fail "$what: exit $rc: $(head -c 600 "$dir/err")"
        fi
        if [ "$name" = set ]; then
            local state=broken
            if cmp -s "$dir/f.mxf" orig.mxf && cmp -s "$dir/f.mxf.xmp" orig.mxf.xmp; then state=old
            elif cmp -s "$dir/f.mxf" "clean-$name/f.mxf" && cmp -s "$dir/f.mxf.xmp" "clean-$name/f.mxf.xmp"; then state=new
            fi
            case $rc/$state in
            0/new | 1/old) ;;
            *) fail "$what: exit $rc and the files are $state" ;;
            esac
            [ -e "$dir/f.mxf.mxfxmp-journal" ] && fail "$what: a journal was left behind"
        fi
        passed=$((passed + 1))
      done
    done < <(call_names "clean-$name/calls.trace" | sort | uniq -c)
    echo "$name: each of $calls calls failed in turn ($(call_names "clean-$name/calls.trace" | sort | uniq -c | tr -s ' ' | tr '\n' ',' | sed 's/,$//'))"
}

sweep read read f.mxf
sweep set set -q f.mxf "${EDIT[@]}"
sweep check check f.mxf
# A file found in a folder first passes a format look of the host's own (the manifest's bytes
# for read, the first key for check): a failed read there fails the file, it is not passed
# over as another kind of file. The look does not depend on the layout.
if [ "$LAYOUT" = ukdpp ]; then
    sweep read-folder read -r .
    sweep check-folder check -r .
fi

echo "$LAYOUT: $passed trials, $failed failures"
[ "$failed" -eq 0 ]
