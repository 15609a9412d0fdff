#!/usr/bin/env bash
# The Debian packages as a player and an operator meet them: built by scripts/package,
# checked by lintian and the desktop and AppStream validators, installed with dpkg -i, the
# installed game run (a headless race and the scripted start-up), the installed server
# started with its unit's command line and signed in to, then everything removed again.
# Exit 77 (skipped) without root outside CI; in CI it always runs.
set -euo pipefail
root="$1"
if [ "$(id -u)" -ne 0 ]; then
  if [ -n "${CI:-}" ]; then
    echo "packages test: CI must run this as root (it installs packages)" >&2
    exit 1
  fi
  echo "packages test: skipped, installing packages needs root"
  exit 77
fi

work="$(mktemp -d)"
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  dpkg --purge kestrova-services kestrova kestrova-data >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
step() { echo "== $*"; }

step "build the packages"
"$root/scripts/package" "$work/debs"
debs=("$work"/debs/*.deb)
[ ${#debs[@]} -eq 3 ] || { echo "expected 3 packages, got ${debs[*]}" >&2; exit 1; }

step "lintian"
lintian --fail-on error "${debs[@]}"

# Away from the checkout, with a home of its own: the game must find the data beside it.
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_CONFIG_HOME="$work/home/config"
mkdir -p "$HOME"
cd "$work"
cat >"$work/startup.txt" <<'SCRIPT'
wait-for WelcomePanel/ConfirmButton 30
check-text WelcomePanel/MainText "model car"
quit
SCRIPT

step "unpacked under another root"
for deb in "$work"/debs/kestrova_*.deb "$work"/debs/kestrova-data_*.deb; do dpkg-deb -x "$deb" "$work/unpacked"; done
"$work/unpacked/usr/games/kestrova" --headless --profile "$work/unpacked-profile" --script "$work/startup.txt" \
  >"$work/unpacked.log" 2>&1 || { cat "$work/unpacked.log" >&2; exit 1; }
grep -q "$work/unpacked/usr/games/../share/games/kestrova/data/scan" "$work/unpacked.log" \
  || { echo "the unpacked game did not read the data beside it" >&2; exit 1; }

step "dpkg -i"
dpkg -i "${debs[@]}"
desktop-file-validate /usr/share/applications/kestrova.desktop /usr/share/applications/kestrova-replay.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.kestrova.Kestrova.metainfo.xml
for f in /usr/games/kestrova /usr/bin/kestrova-services /usr/share/man/man6/kestrova.6.gz \
  /usr/share/man/man1/kestrova-services.1.gz /usr/share/icons/hicolor/256x256/apps/kestrova.png \
  /usr/share/games/kestrova/data/records/global.json /etc/kestrova/services.json \
  /usr/lib/systemd/system/kestrova-services.service; do
  [ -e "$f" ] || { echo "not installed: $f" >&2; exit 1; }
done

systemd-analyze verify /usr/lib/systemd/system/kestrova-services.service

step "kestrova race"
/usr/games/kestrova race --challenge Q17_Circuit_Race --player-ai --no-save | tee "$work/race.json"
grep -q '"challenge":"Q17_Circuit_Race"' "$work/race.json"
grep -Eq '"outcome":"(won|lost)"' "$work/race.json"

step "kestrova --headless --script (start-up)"
/usr/games/kestrova --headless --profile "$work/profile" --script "$work/startup.txt"

step "kestrova-services with its unit's command line"
command=$(sed -n 's/^ExecStart=//p' /usr/lib/systemd/system/kestrova-services.service)
# The unit's state folder is systemd's to make; here a scratch one stands in for it.
mkdir -p "$work/state"
$command --port 0 --port-file "$work/port" --database "$work/state/services.db" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 100); do
  [ -s "$work/port" ] && break
  kill -0 "$server" 2>/dev/null || { cat "$work/server.log" >&2; exit 1; }
  sleep 0.1
done
port=$(cat "$work/port")
answer=$(curl -sS --max-time 10 -X POST -H 'Content-Type: application/json' \
  -d '{"device": "packaging-test-device"}' "http://127.0.0.1:$port/v1/sign-in")
echo "$answer"
echo "$answer" | grep -q '"token"'
kill "$server"
wait "$server" || true
server=""
grep -q '"event":"stopped"' "$work/server.log"

step "remove"
dpkg --purge kestrova-services kestrova kestrova-data
for f in /usr/games/kestrova /usr/bin/kestrova-services /usr/share/games/kestrova /etc/kestrova/services.json; do
  [ ! -e "$f" ] || { echo "left behind: $f" >&2; exit 1; }
done
echo "packages test: passed"
