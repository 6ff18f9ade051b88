# Sourced by the scripts whose set-up steps need root. Such a step runs as root directly, or
# through sudo when sudo works without asking for a password; otherwise the caller prints the
# commands for root to run, since a refused or prompting sudo would stop a build half-way.
can_run_as_root() {
    [ "$(id -u)" -eq 0 ] || { command -v sudo >/dev/null && sudo -n true 2>/dev/null; }
}
as_root() { # COMMAND...
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo -n "$@"; fi
}
