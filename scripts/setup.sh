#!/usr/bin/env bash
# Installs what building and testing quarn needs, when it is missing.
set -euo pipefail
need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
[ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
command -v dpkg-shlibdeps >/dev/null 2>&1 || need+=(dpkg-dev)
command -v mandoc >/dev/null 2>&1 || need+=(mandoc)
command -v man >/dev/null 2>&1 || need+=(man-db)
[ -e /usr/include/zlib.h ] || need+=(zlib1g-dev)
command -v xmllint >/dev/null 2>&1 || need+=(libxml2-utils)
command -v bedtools >/dev/null 2>&1 || need+=(bedtools)
command -v gt >/dev/null 2>&1 || need+=(genometools)
command -v snakemake >/dev/null 2>&1 || need+=(snakemake)
command -v samtools >/dev/null 2>&1 || need+=(samtools)
command -v jq >/dev/null 2>&1 || need+=(jq)
# The fuzz target: clang with libFuzzer.
command -v clang++ >/dev/null 2>&1 || need+=(clang)
compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null || need+=(libclang-rt-14-dev)
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
fi
