# shellcheck shell=sh
# Sourced by the benchmarks once $root is the checkout. $data is the folder of
# the genomes they read: $QUARN_DATA when set, else shared/data beside the
# checkout ($root/../shared/data). need_data NAME...: stops the benchmark with
# a message unless $data holds each file (NAME may be a pattern).
data=${QUARN_DATA:-$root/../shared/data}
need_data() {
  for _name in "$@"; do
    for _path in "$data"/$_name; do
      if [ ! -f "$_path" ]; then
        echo "$(basename "$0"): no $data/$_name; set QUARN_DATA to the folder of the genomes" >&2
        exit 1
      fi
    done
  done
}
