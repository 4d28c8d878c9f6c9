#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test;
# with the argument "fuzz" also clang and its libFuzzer runtime (`make fuzz`).
# Idempotent: quiet when everything is present; refreshes the package index only
# when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake pkg-config git
  # Qt 6 and the editor component
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev libqscintilla2-qt6-dev
  # the keyboard's lock-key indicators (X11)
  libx11-dev
  # network, crypto, text and archive libraries
  libssh-dev libcurl4-openssl-dev libssl-dev openssl libpcre2-dev libzip-dev libpugixml-dev libexpat1-dev
  # tests
  libgtest-dev libgmock-dev googletest
  # test peers on loopback
  openssh-server openssh-client python3 python3-asyncssh python3-pyftpdlib python3-openssl
  python3-aiosmtpd nginx-light libnginx-mod-http-dav-ext proftpd-core proftpd-mod-crypto
  apache2 python3-botocore python3-cryptography
  # benchmarks
  libbenchmark-dev lua5.4 lftp hyperfine
  # zip tool used by tests to read archives back
  unzip zip
  # an X display of their own for the tests that look at windows, keys through it,
  # a window manager that raises what is clicked, and xprop to read the stacking
  xvfb xdotool openbox x11-utils
)
# npm for the S3 peer, unless a node installation brought its own
if ! command -v npm >/dev/null 2>&1; then
  packages+=(npm)
fi
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The S3 test peer comes from npm, at the one version the tests know.
s3rver_version=3.7.1
if [ "$(npm ls -g --depth=0 --parseable s3rver@$s3rver_version 2>/dev/null | grep -c s3rver)" = 0 ]; then
  echo "Installing: s3rver $s3rver_version (npm)"
  $SUDO npm install -g --silent --no-audit --no-fund "s3rver@$s3rver_version" >/dev/null
fi
