# Shared by compare_flows.sh and render_speed.sh; sourced, not executed.
# Reads [BASE_COMMIT] [--runs N] into `base` (default cd7e39f, the engine
# before the speed work), `runs` (default: the first argument) and `head`.
# Both commits are resolved once: a commit made while the runs go on must not
# change the labels.
parse_compare_arguments() {
    runs=$1
    shift
    base=cd7e39f
    while [ $# -gt 0 ]; do
        case "$1" in
            --runs) runs=${2:?--runs needs a number}; shift 2 ;;
            --runs=*) runs=${1#--runs=}; shift ;;
            -*) echo "usage: $0 [BASE_COMMIT] [--runs N]" >&2; exit 2 ;;
            *) base=$1; shift ;;
        esac
    done
    [[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "$0: --runs needs a positive number" >&2; exit 2; }
    base=$(git -C "$here/.." rev-parse --verify --short=12 "$base^{commit}")
    head=$(git -C "$here/.." rev-parse --short=12 HEAD)
}
