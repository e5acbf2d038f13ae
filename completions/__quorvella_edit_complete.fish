# fish completion for quorvella-edit. The commands, their options and each
# option's values are what the program typed lists itself with
# --commands, a line each, from its one table of commands: "--check",
# "--check --strict", "--check --format gcc".
# Autoloaded from vendor_functions.d by the completion of quorvella-edit,
# by its name or by its path.
function __quorvella_edit_complete
    set -l tokens (commandline -opc)
    set -l current (commandline -ct)
    set -l program (string replace -r '^~' -- $HOME $tokens[1])
    set -l listing ($program --commands 2>/dev/null)
    # The first argument: a command, or the editor's level file.
    if not set -q tokens[2]
        if string match -q -- '-*' $current
            echo --
            string match -r -- '^\S+$' $listing
        else
            __fish_complete_path $current
        end
        return
    end
    # The editor takes a level file and ignores the rest, and after "--"
    # come only files.
    set -l command $tokens[2]
    set -l command_pattern (string escape --style=regex -- $command)
    if not string match -q -- '--?*' $command; or contains -- -- $tokens[3..-1]
        __fish_complete_path $current
        return
    end
    # A value, after --format= or --format.
    if string match -rq -- '^(?<option>--[^=]+)=' $current
        string replace -rf -- "^$command_pattern "(string escape --style=regex -- $option)" (\S+)\$" "$option=\$1" $listing
        return
    end
    set -l values (string replace -rf -- "^$command_pattern "(string escape --style=regex -- $tokens[-1])" (\S+)\$" '$1' $listing)
    if set -q values[1]
        printf '%s\n' $values
        return
    end
    if string match -q -- '-*' $current
        string replace -rf -- "^$command_pattern (--\S+)\$" '$1' $listing
        string replace -rf -- "^$command_pattern (--\S+) \S+\$" '$1=' $listing | sort -u
        echo --
        return
    end
    __fish_complete_path $current
end
