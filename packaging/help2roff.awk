# Turns one help text of mxfxmp (CLI11's layout) into man page requests: the option and command
# tables become tagged paragraphs, other lines stay lines.
function esc(s) {
    gsub(/\\/, "\\e", s)
    gsub(/-/, "\\-", s)
    if (s ~ /^[.']/) s = "\\&" s
    return s
}
BEGIN { table = 0; para = 0 }
/^Usage: / { sub(/^Usage: /, ""); print ".PP"; print "\\fBUsage:\\fR " esc($0); para = 0; next }
/^(Positionals|Options|Subcommands):$/ { print ".PP"; print "\\fB" $0 "\\fR"; table = 1; next }
/^$/ { table = 0; para = 0; next }
table && /^  [^ ]/ {
    line = substr($0, 3)
    gap = match(line, /  +/)
    print ".TP"
    if (gap) {
        print "\\fB" esc(substr(line, 1, gap - 1)) "\\fR"
        rest = substr(line, gap); sub(/^ +/, "", rest)
        print esc(rest)
    } else {
        print "\\fB" esc(line) "\\fR"
    }
    next
}
table { sub(/^ +/, ""); print esc($0); next }
{ print (para ? ".br" : ".PP"); print esc($0); para = 1 }
