# bash completion for veltrix-cli                                  -*- shell-script -*-
# shellcheck disable=SC2207,SC2034  # the bash-completion idioms: COMPREPLY=($(compgen ...)), cword
#
# The option names come from the program's own --help at completion time (read once per shell),
# so options added to the program complete without a change here; only the values of options
# that take a fixed set of words are listed below.

_veltrix_cli_help()
{
    local program=$1
    if [[ ${_veltrix_cli_help_of-} != "$program" ]]; then
        # --in-process spares the analyzer launcher that the program starts otherwise.
        _veltrix_cli_help_text=$(LC_ALL=C LANGUAGE='' "$program" --in-process --help 2>/dev/null)
        _veltrix_cli_help_of=$program
    fi
}

_veltrix_cli()
{
    local cur prev words cword split
    _init_completion -s || return

    local program=${words[0]}
    [[ $program == */* ]] || program=$(type -P "$program") || program=veltrix-cli
    _veltrix_cli_help "$program"

    case $prev in
        -f | --format)
            COMPREPLY=($(compgen -W 'txt html csv xml json plist summary' -- "$cur"))
            return
            ;;
        --engine)
            COMPREPLY=($(compgen -W 'mediainfo exiftool' -- "$cur"))
            return
            ;;
        --dump)
            COMPREPLY=($(compgen -W 'mediainfo mediainfo-complete mediainfo-trace exiv2 exiv2-structure xmp
                exiftool mp4' -- "$cur"))
            return
            ;;
        --threads)
            COMPREPLY=($(compgen -W '1 2 4 8 auto' -- "$cur"))
            return
            ;;
        --remove-metadata)
            # A comma-separated list: complete the word after the last comma.
            local done=${cur%"${cur##*,}"}
            COMPREPLY=($(compgen -P "$done" -W 'exif makernote gps iptc xmp' -- "${cur##*,}"))
            compopt -o nospace
            return
            ;;
        -o | --output)
            _filedir
            return
            ;;
        -d | --output-dir | --extract-*)
            _filedir -d
            return
            ;;
        --legacy-encoding)
            COMPREPLY=($(compgen -W "$(iconv -l 2>/dev/null | tr -d ',/' )" -- "$cur"))
            return
            ;;
    esac
    # Any other option that takes a value (shown as "--name <VALUE>" in the help): free text.
    if [[ $prev == -* && $_veltrix_cli_help_text =~ (^|[[:space:],])$prev\ \< ]]; then
        return
    fi
    $split && return

    if [[ $cur == -* ]]; then
        local options
        options=$(grep -oE -- '(^|[[:space:]])--?[[:alnum:]][[:alnum:]-]*' <<<"$_veltrix_cli_help_text" | tr -d ' \t')
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi
    _filedir
} &&
    complete -F _veltrix_cli veltrix-cli

# ex: filetype=sh
