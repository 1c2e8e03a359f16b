# Sourced by the journeys' shells: ends the given background jobs of this shell that still run,
# and waits for them. A job that ended was reaped by the shell while it waited for another
# command, and its number may already be another process's (a window manager another test just
# started): it is never signalled. Between the look and the signal the shell reaps nothing, so
# a job that ends meanwhile is still its own zombie. `jobs_file` names a file to list them in
# (the shell shows its jobs to itself only, not to a command substitution).
end_own_jobs() {
  jobs -l >"$jobs_file" 2>/dev/null || true
  for pid in "$@"; do
    if grep -q "^\[[0-9]*\][ +-]* $pid  *Running" "$jobs_file"; then kill "$pid" 2>/dev/null || true; fi
    wait "$pid" 2>/dev/null || true
  done
}
