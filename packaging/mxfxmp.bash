# bash completion for mxfxmp. Commands and options come from the program's own help, property
# names from `mxfxmp list --names`, so the completion knows what the installed program knows.
_mxfxmp_help_options()
{
    "$1" ${2:+"$2"} --help 2>/dev/null | awk '/^(Options|Positionals):$/ { on = 1; next } /^$/ { on = 0 }
        on && /^  -/ { split($1, names, ","); for (i in names) print names[i] }'
}

# The values an option takes when its help lists them ("--format FORMAT:{text,json,html}").
_mxfxmp_option_choices()
{
    "$1" ${2:+"$2"} --help 2>/dev/null | awk -v want="$3" '/^  -/ { n = split($1, names, ",")
        for (i = 1; i <= n; i++) if (names[i] == want && match($2, /:\{[^}]*\}/)) {
            s = substr($2, RSTART + 2, RLENGTH - 3); gsub(",", " ", s); print s } }'
}

# Bash cuts the words at every character of COMP_WORDBREAKS, ":" and "=" among them, so that
# COMP_WORDS holds "as11c" ":" "prog" where the user typed as11c:prog. The words are taken again
# from the line as typed, cut at spaces only; _mxfxmp_trim_replies then gives bash the part of
# each reply after the last break character, which is all it replaces.
_mxfxmp_words()
{
    local line=${COMP_LINE:0:COMP_POINT}
    read -ra _mxfxmp_line_words <<<"$line"
    [[ -z $line || $line == *[[:space:]] ]] && _mxfxmp_line_words+=("")
}

_mxfxmp_trim_replies()
{
    local cur=$1 i
    local breaks=${COMP_WORDBREAKS//[[:space:]]/}
    [[ -n $breaks ]] || return
    local kept=${cur%"${cur##*[$breaks]}"}
    [[ -n $kept ]] || return
    for i in "${!COMPREPLY[@]}"; do
        COMPREPLY[i]=${COMPREPLY[i]#"$kept"}
    done
}

_mxfxmp()
{
    local cur
    _mxfxmp_complete
    _mxfxmp_trim_replies "$cur"
}

_mxfxmp_complete()
{
    local -a _mxfxmp_line_words
    _mxfxmp_words
    local cword=$((${#_mxfxmp_line_words[@]} - 1))
    local program=${COMP_WORDS[0]}
    cur=${_mxfxmp_line_words[cword]}
    local prev=""
    ((cword > 0)) && prev=${_mxfxmp_line_words[cword - 1]}
    local command="" i word
    for ((i = 1; i < cword; i++)); do
        word=${_mxfxmp_line_words[i]}
        case $word in
        --plugin | --dictionaries) ((i++)) ;;
        -*) ;;
        *) command=$word; break ;;
        esac
    done
    COMPREPLY=()

    case $prev in
    --plugin | --dictionaries | -o | --output)
        COMPREPLY=($(compgen -f -- "$cur"))
        return ;;
    --output-dir)
        COMPREPLY=($(compgen -d -- "$cur"))
        compopt -o filenames 2>/dev/null
        return ;;
    -j | --jobs | --part | --part-rate) return ;;
    --delete)
        COMPREPLY=($(compgen -W "$("$program" list --names 2>/dev/null)" -- "$cur"))
        return ;;
    esac

    if [[ $prev == -* ]]; then
        local choices
        choices=$(_mxfxmp_option_choices "$program" "$command" "$prev")
        if [[ -n $choices ]]; then
            COMPREPLY=($(compgen -W "$choices" -- "$cur"))
            return
        fi
    fi
    if [[ -z $command ]]; then
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "$(_mxfxmp_help_options "$program")" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "$("$program" --help 2>/dev/null | awk '/^Subcommands:$/ { on = 1; next }
                /^$/ { on = 0 } on && /^  [^ ]/ { print $1 }')" -- "$cur"))
        fi
        return
    fi
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_mxfxmp_help_options "$program" "$command")" -- "$cur"))
        return
    fi
    # A property name, completed up to its "=", where one may be given.
    if [[ ($command == set && $cur == *:* && $cur != *=*) || $command == list ]]; then
        local suffix="="
        [[ $command == list ]] && suffix=""
        local name
        while read -r name; do
            [[ $name == "$cur"* ]] && COMPREPLY+=("$name$suffix")
        done < <("$program" list --names 2>/dev/null)
        [[ $command == set ]] && compopt -o nospace 2>/dev/null
        [[ ${#COMPREPLY[@]} -gt 0 || $command == list ]] && return
    fi
    COMPREPLY=($(compgen -f -- "$cur"))
    compopt -o filenames 2>/dev/null
}
complete -F _mxfxmp mxfxmp
