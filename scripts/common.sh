# Sourced by the other scripts: configure and build one build folder.
# usage: kestrova_build DIR BUILD_TYPE [cmake options...]
kestrova_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

kestrova_jobs() {
  local n
  # KESTROVA_JOBS caps the parallelism on a machine shared with other work.
  n=${KESTROVA_JOBS:-$(nproc 2>/dev/null || echo 2)}
  # Sanitized C++ compiles take ~1.5 GiB each; keep headroom on small machines.
  echo "$n"
}

kestrova_build() {
  local dir="$1" type="$2"
  shift 2
  local gen=()
  command -v ninja >/dev/null 2>&1 && gen=(-G Ninja)
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$kestrova_root" -B "$dir" "${gen[@]}" -DCMAKE_BUILD_TYPE="$type" "$@"
  else
    cmake -S "$kestrova_root" -B "$dir" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  fi
  cmake --build "$dir" -j "$(kestrova_jobs)"
}
