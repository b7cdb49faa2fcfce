#!/usr/bin/env bash
# Installs what quarn needs, when it is missing, with apt-get.
#   scripts/setup.sh build   what building and running quarn needs: a C++
#                            compiler, CMake, make, zlib, htslib and pkg-config
#   scripts/setup.sh         that, and what the tests and checks need: GoogleTest,
#                            the tools that read the outputs, the workflow's
#                            tools, the package and manual page checks,
#                            clang with libFuzzer for the fuzz target, and
#                            pybind11 and the system Python's headers, pytest,
#                            setuptools, pip and venv for the Python module
set -euo pipefail
case "${1:-all}" in
  build | all) ;;
  *) echo "usage: $0 [build]" >&2; exit 2 ;;
esac
need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
[ -e /usr/include/zlib.h ] || need+=(zlib1g-dev)
[ -e /usr/include/htslib/hts.h ] || need+=(libhts-dev)
command -v pkg-config >/dev/null 2>&1 || need+=(pkg-config)
if [ "${1:-all}" = all ]; then
  [ -e /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  command -v dpkg-shlibdeps >/dev/null 2>&1 || need+=(dpkg-dev)
  command -v lintian >/dev/null 2>&1 || need+=(lintian)
  command -v mandoc >/dev/null 2>&1 || need+=(mandoc)
  command -v man >/dev/null 2>&1 || need+=(man-db)
  command -v xmllint >/dev/null 2>&1 || need+=(libxml2-utils)
  command -v bedtools >/dev/null 2>&1 || need+=(bedtools)
  command -v gt >/dev/null 2>&1 || need+=(genometools)
  command -v snakemake >/dev/null 2>&1 || need+=(snakemake)
  command -v samtools >/dev/null 2>&1 || need+=(samtools)
  command -v tabix >/dev/null 2>&1 || need+=(tabix)
  command -v jq >/dev/null 2>&1 || need+=(jq)
  # The fuzz target: clang with libFuzzer.
  command -v clang++ >/dev/null 2>&1 || need+=(clang)
  compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null ||
    need+=(libclang-rt-14-dev)
  # The Python module, its tests, and its routes to install (Debian's
  # interpreter /usr/bin/python3: the one on PATH may be another).
  [ -e /usr/include/pybind11/pybind11.h ] || need+=(pybind11-dev)
  [ -e /usr/lib/python3/dist-packages/pybind11/__init__.py ] || need+=(python3-pybind11)
  [ -e /usr/bin/python3-config ] || need+=(python3-dev)
  [ -e /usr/lib/python3/dist-packages/pytest/__init__.py ] || need+=(python3-pytest)
  [ -e /usr/lib/python3/dist-packages/setuptools/__init__.py ] || need+=(python3-setuptools)
  [ -e /usr/lib/python3/dist-packages/pip/__init__.py ] || need+=(python3-pip)
  /usr/bin/python3 -c 'import ensurepip' >/dev/null 2>&1 || need+=(python3-venv)
fi
if [ ${#need[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}"
fi
