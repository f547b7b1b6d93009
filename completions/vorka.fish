# SPDX-FileCopyrightText: 2026 The Vorka developers
# SPDX-License-Identifier: MIT
# fish completion for vorka: completes the switches /b /o /d /h /? and their
# "-" forms. The value itself is free text, so nothing else is offered, no
# file names either.

function __vorka_switches
    set -l token (commandline -ct)
    set -l lead /
    string match -q -- '-*' $token; and set lead -
    set -l letters b o d h '?'
    # A capital typed after the switch character asks for capitals.
    string match -q -r -- '^[/-][BODH]' $token; and set letters B O D H
    set -l descriptions binary octal decimal hexadecimal
    # Matched by hand, as typed: fish would match "?" as a pattern, and
    # guess at switches for values such as "/x".
    set -l typed '^'(string escape --style=regex -- $token)
    for index in (seq (count $letters))
        set -l switch $lead$letters[$index]
        string match -q -r -- $typed $switch; or continue
        if test $index -le (count $descriptions)
            printf '%s\tthe value is %s\n' $switch $descriptions[$index]
        else
            printf '%s\tshow the usage text\n' $switch
        end
    end
end

complete -c vorka -f -a '(__vorka_switches)'
