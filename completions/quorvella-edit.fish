# fish completion for quorvella-edit. The commands, their options and each
# option's values are what the program's own --help says: its usage lines
# come from its one table of commands. A usage line reads
# "quorvella-edit --check [--strict] [--format=gcc|github] [--] LEVEL_FILE...".
complete -c quorvella-edit -e
for line in (command quorvella-edit --help 2>/dev/null | string match -r '^(?:Usage:| ) +quorvella-edit .*')
    set -l command ''
    for word in (string split -n ' ' -- (string replace -r '^Usage:' '' -- $line))[2..-1]
        switch $word
            case '[--]' '|'
            case '[*]'
                set -l option (string split -m 1 = -- (string trim -c '[]' -- $word))
                set -l name (string replace -r '^--' '' -- $option[1])
                if set -q option[2]
                    complete -c quorvella-edit -n "__fish_seen_argument -l $command" -l $name -x \
                        -a (string join ' ' -- (string split '|' -- $option[2]))
                else
                    complete -c quorvella-edit -n "__fish_seen_argument -l $command" -l $name
                end
            case '--*'
                set command (string replace -r '^--' '' -- $word)
                complete -c quorvella-edit -n __fish_is_first_arg -l $command
        end
    end
end
