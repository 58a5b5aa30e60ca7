#!/usr/bin/env python3
"""Completion as a user meets it: a real interactive bash on a pseudo-terminal, the installed
completion file sourced, keystrokes typed with TAB, and the line bash shows afterwards read back.
Bash cuts words at ":" (COMP_WORDBREAKS), which every property name holds.

Usage: completion_pty.py COMPLETION_FILE PROGRAM_DIR WORK_DIR
Exit status 0 when every case completes as expected; 1 otherwise, naming the case."""
import os
import pty
import select
import sys
import time

completion, program_dir, work = (os.path.abspath(a) for a in sys.argv[1:4])
os.makedirs(os.path.join(work, 'files'), exist_ok=True)
for name in ('clip0.mxf', 'clip1.mxf', 'notes.txt'):
    open(os.path.join(work, 'files', name), 'w').close()

pid, fd = pty.fork()
if pid == 0:
    env = {'PATH': program_dir + ':/usr/bin:/bin', 'TERM': 'dumb', 'PS1': 'READY$ ', 'HOME': work,
           'INPUTRC': '/dev/null', 'LC_ALL': 'C.UTF-8'}
    os.chdir(work)
    os.execvpe('bash', ['bash', '--norc', '--noprofile', '-i'], env)


def read_for(seconds, quiet=0.25):
    """What the terminal shows within `seconds`: done once it has said something and then
    nothing for `quiet` seconds (a completion calls the program, which takes a moment)."""
    out = b''
    end = time.time() + seconds
    last = None
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                chunk = os.read(fd, 65536)
            except OSError:
                break
            if not chunk:
                break
            out += chunk
            last = time.time()
        elif last is not None and time.time() - last >= quiet:
            break
    return out.decode('utf-8', 'replace')


def line_after(keys):
    """What bash shows after the keys: everything it echoed, the prompt left out."""
    os.write(fd, keys.encode())
    shown = read_for(5.0, quiet=0.4)
    os.write(fd, b'\x15')  # Ctrl-U: the next case starts on an empty line
    read_for(0.5, quiet=0.1)
    return shown


read_for(1.0)
os.write(fd, ("source '%s'\n" % completion).encode())
read_for(1.0)

failures = []
cases = [
    # (what, keys, text the line must end with after the completion)
    ('a property name after its prefix', 'mxfxmp set files/clip0.mxf as11c:prog\t', 'as11c:programmeTitle='),
    ('a list property', 'mxfxmp set files/clip0.mxf as11u:distr\t', 'as11u:distributor='),
    ('a name to delete', 'mxfxmp set files/clip0.mxf --delete as11u:gen\t', '--delete as11u:genre '),
    ('a name to list, its letter case kept', 'mxfxmp list as11u:opencapt\t', 'list as11u:opencaptionsType '),
    ('a command', 'mxfxmp rea\t', 'mxfxmp read '),
    ('an option', 'mxfxmp set --dr\t', 'set --dry-run '),
    ('an option of a command', 'mxfxmp read --cs\t', 'read --csv '),
    ("an option's value", 'mxfxmp check --format ht\t', '--format html '),
    ('a file', 'mxfxmp read files/clip1\t', 'read files/clip1.mxf '),
]
for what, keys, expected in cases:
    shown = line_after(keys)
    if not shown.rstrip('\x07').endswith(expected):
        failures.append('%s: typed %r, the line shows %r, expected it to end in %r' % (what, keys, shown, expected))

# Two TABs after a bare prefix list the names that can follow it.
shown = line_after('mxfxmp set files/clip0.mxf as11u:\t\t')
for name in ('genre=', 'synopsis=', 'opencaptionsType='):
    if name not in shown:
        failures.append('the list after as11u: lacks %s: %r' % (name, shown[-600:]))

os.write(fd, b'exit\n')
read_for(0.5)
for failure in failures:
    print('FAILED: completion: ' + failure)
sys.exit(1 if failures else 0)
