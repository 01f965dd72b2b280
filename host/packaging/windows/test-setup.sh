#!/usr/bin/env bash
# The setup program under wine (WINEPREFIX set by the caller): installs silently for this user,
# the files, shortcuts, uninstall record and uninstaller are where they should be; the installed
# host, with no WebView2 runtime here, ends with the message naming the missing runtime (logged,
# no dialog); the uninstaller removes what was installed. Ends with 'N passed, N failed'.
#   test-setup.sh BUILD_FOLDER
set -uo pipefail
build=$1
setup=$(ls "$build"/package/tav-cbt_*_x64-setup.exe | head -n 1)
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\velbo.tervanmirel.cbt'

passed=0
failed=0
check() { # check NAME COMMAND...
  local name=$1
  shift
  if "$@"; then
    echo "ok   $name"
    passed=$((passed + 1))
  else
    echo "FAIL $name"
    failed=$((failed + 1))
  fi
}
windows_folder() { winepath -u "$(wine cmd /c echo "$1" 2> /dev/null | tr -d '\r')" 2> /dev/null; }
# Waits for a condition the uninstaller brings about on its own (it runs from a copy of itself
# and ends after the caller), up to a bound far beyond its run.
wait_for() {
  local deadline=$((SECONDS + 60))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}

install_dir="$(windows_folder '%LOCALAPPDATA%')/Programs/TAV CBT"
start_menu="$(windows_folder '%APPDATA%')/Microsoft/Windows/Start Menu/Programs/TAV CBT.lnk"
desktop="$(windows_folder '%USERPROFILE%')/Desktop/TAV CBT.lnk"
rm -rf "$install_dir"

check "the setup program ends with code 0 (silent, per user)" wine "$setup" /S
for file in tav-cbt.exe WebView2Loader.dll uninstall.exe; do
  check "installed $file" test -f "$install_dir/$file"
done
check "Start menu shortcut" test -f "$start_menu"
check "desktop shortcut" test -f "$desktop"
check "uninstall record names version 1.0.2" sh -c "wine reg query '$key' /v DisplayVersion 2> /dev/null | grep -q '1\.0\.2'"

log=$(mktemp)
CBT_NO_DIALOG=1 wine "$install_dir/tav-cbt.exe" > /dev/null 2> "$log"
status=$?
check "the installed host without a WebView2 runtime ends with code 1 (status $status)" test "$status" -eq 1
check "its message names the missing runtime" grep -q "TAV CBT: The Microsoft Edge WebView2 Runtime is not installed on this computer" "$log"
grep -q "TAV CBT:" "$log" || sed 's/^/  host: /' "$log"
rm -f "$log"

# What the uninstaller removes is checked only after the install put it there: a failed install
# would otherwise leave nothing to remove and pass.
if [ -f "$install_dir/uninstall.exe" ] && [ -f "$start_menu" ]; then
  check "the uninstaller starts (silent)" wine "$install_dir/uninstall.exe" /S
  check "the uninstaller removed the program folder" wait_for test ! -e "$install_dir"
  check "the shortcuts are gone" wait_for sh -c "test ! -e '$start_menu' && test ! -e '$desktop'"
  check "the uninstall record is gone" wait_for sh -c "! wine reg query '$key' > /dev/null 2>&1"
else
  check "an installed copy to uninstall" false
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
