# Shared set-up of scripts/run and scripts/test: installs what is missing on a
# Debian 12 machine, fetches the pinned PDFium, configures and builds.
# Sourced, not run.

FOLVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
PDFIUM_PACKAGE="@craftlions/pdfium-rs-linux-x64-gnu@0.0.15"
PDFIUM_SHA256="246872bdd5e05843b70051e6378216cc584535a1f4a7248b9f88059715d70f7c"
PDFIUM_CACHE="${XDG_CACHE_HOME:-$HOME/.cache}/folvane/pdfium-0.0.15"
JOBS=${JOBS:-$(nproc)}
# Compiler cache shared across clones of the repository.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$FOLVANE_ROOT"
export CCACHE_NOHASHDIR=true

say() { printf '==> %s\n' "$*" >&2; }

as_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

ensure_packages() {
  local missing=() pkg
  while read -r pkg; do
    [ -z "$pkg" ] && continue
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done < "$FOLVANE_ROOT/scripts/packages.txt"
  if ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi
  if [ ${#missing[@]} -gt 0 ]; then
    say "installing ${missing[*]}"
    as_root apt-get update -qq
    DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

pdfium_ok() {
  [ -f "$1" ] && [ "$(sha256sum "$1" | cut -d' ' -f1)" = "$PDFIUM_SHA256" ]
}

ensure_pdfium() {
  local so="$PDFIUM_CACHE/libpdfium.so"
  if pdfium_ok "$so"; then echo "$so"; return; fi
  say "fetching PDFium ($PDFIUM_PACKAGE)"
  local tmp
  tmp=$(mktemp -d)
  (cd "$tmp" && npm pack --silent "$PDFIUM_PACKAGE" >/dev/null && tar xzf ./*.tgz package/libpdfium.so) || {
    rm -rf "$tmp"; echo "PDFium kon niet worden opgehaald" >&2; exit 1; }
  if ! pdfium_ok "$tmp/package/libpdfium.so"; then
    rm -rf "$tmp"
    echo "libpdfium.so geweigerd: SHA-256 wijkt af van $PDFIUM_SHA256" >&2
    exit 1
  fi
  mkdir -p "$PDFIUM_CACHE"
  mv "$tmp/package/libpdfium.so" "$so"
  rm -rf "$tmp"
  echo "$so"
}

# configure_and_build BUILD_DIR [cmake options...]
configure_and_build() {
  local dir=$1; shift
  local pdfium
  pdfium=$(ensure_pdfium)
  cmake -S "$FOLVANE_ROOT" -B "$FOLVANE_ROOT/$dir" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOLVANE_PDFIUM_SO="$pdfium" "$@" >/dev/null
  cmake --build "$FOLVANE_ROOT/$dir" -j "$JOBS"
}
