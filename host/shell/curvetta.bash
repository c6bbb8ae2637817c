# Bash completion for curvetta: its commands, each command's options, and file names
# where an option or operand takes a file.

_curvetta() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  local commands="table polynomial query demo run register unregister info"
  local chart="--col --title --graph-back --graph-fore --x-color --y-color --title-color
    --axes-font-size --title-font-size --size -o --snapshot --snapshot-format --scale --verbose --show --close-after-ms --help --version -h -V
    --series --x-title --y-title --ticks --grid --legend --log-x --log-y --time-x --tz --gaps --headroom --view"

  if [[ $COMP_CWORD -eq 1 ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$commands --help --version -h -V" -- "$cur")
    return
  fi
  case $prev in
    -o) mapfile -t COMPREPLY < <(compgen -f -X '!*.[bB][mM][pP]' -- "$cur"); compopt -o plusdirs 2>/dev/null; return ;;
    --snapshot) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
    --snapshot-format) mapfile -t COMPREPLY < <(compgen -W "png svg pdf" -- "$cur"); return ;;
    --scale) mapfile -t COMPREPLY < <(compgen -W "1 2 3 4" -- "$cur"); return ;;
    --ticks) mapfile -t COMPREPLY < <(compgen -W "round fixed" -- "$cur"); return ;;
    --tz) mapfile -t COMPREPLY < <(compgen -W "local utc" -- "$cur"); return ;;
    --series) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
    --sqlite) mapfile -t COMPREPLY < <(compgen -f -- "$cur"); return ;;
    --graph-back | --graph-fore | --x-color | --y-color | --title-color)
      mapfile -t COMPREPLY < <(compgen -W "black white red lime green blue yellow cyan aqua magenta fuchsia silver gray grey maroon olive purple teal navy orange" -- "$cur"); return ;;
    --col)
      # The demo's columns by name; several go separated by commas.
      if [[ ${COMP_WORDS[1]} == demo ]]; then
        local head=${cur%,*}, last=${cur##*,}
        [[ $cur == *,* ]] || head=
        mapfile -t COMPREPLY < <(compgen -P "$head" -W "temperatura presion humedad" -- "$last")
      fi
      return ;;
    --title | --axes-font-size | --title-font-size | --size | --close-after-ms | --coef | --from | --to | \
      --step | --postgresql | --sql | --x-title | --y-title | --headroom | --view | --follow | --notify | --for)
      return ;;
  esac
  local options
  case ${COMP_WORDS[1]} in
    table) options="--reduce $chart" ;;
    polynomial) options="--coef --from --to --step $chart" ;;
    query) options="--sqlite --postgresql --sql --reduce --allow-privileged-role --follow --notify --for $chart" ;;
    demo) options="$chart" ;;
    run) options="--verbose --show --close-after-ms --help --version -h -V" ;;
    register | unregister | info) options="--help --version -h -V" ;;
    *) return ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
  else
    case ${COMP_WORDS[1]} in
      table) mapfile -t COMPREPLY < <(compgen -f -X '!*.[cCtT][sS][vV]' -- "$cur"); compopt -o plusdirs 2>/dev/null ;;
      run | register | unregister | info) mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
    esac
  fi
}
complete -F _curvetta curvetta
