# Sourced by the scripts that build and test: sets $jobs, the number of
# parallel jobs of the builds and test runs, to JOBS when that is set
# (JOBS=4 scripts/test.sh), else to the number of processors.
if [ -n "${JOBS:-}" ]; then
  if ! [[ $JOBS =~ ^[1-9][0-9]*$ ]]; then
    echo "JOBS must be a whole number of at least 1 (is '$JOBS')" >&2
    exit 2
  fi
  jobs=$JOBS
else
  jobs=$(nproc 2>/dev/null || echo 2)
fi
