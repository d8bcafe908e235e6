#!/usr/bin/env bash
# Makes the certificates of the web tests: a test authority, a server certificate for 127.0.0.1
# signed by it, one for another host name signed by it, and one signed by an authority that the
# tests never trust. Run from anywhere; writes next to this script. Valid for 100 years, so the
# committed files do not need renewing. Needs the openssl command.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
days=36500

authority() {  # name subject
  openssl ecparam -name prime256v1 -genkey -noout -out "$work/$1.key"
  openssl req -x509 -new -key "$work/$1.key" -subj "/CN=$2" -days "$days" -sha256 \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" \
    -out "$work/$1.pem"
}

server() {  # name authority subjectAltName
  openssl ecparam -name prime256v1 -genkey -noout -out "$work/$1.key"
  openssl req -new -key "$work/$1.key" -subj "/CN=Tarnivolator test server" -out "$work/$1.csr"
  printf 'subjectAltName=%s\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' "$3" \
    > "$work/$1.ext"
  openssl x509 -req -in "$work/$1.csr" -CA "$work/$2.pem" -CAkey "$work/$2.key" \
    -CAcreateserial -days "$days" -sha256 -extfile "$work/$1.ext" -out "$work/$1.pem"
}

authority test-ca "Tarnivolator test authority"
authority stranger-ca "Untrusted test authority"
server server test-ca "IP:127.0.0.1,DNS:localhost"
server other-host test-ca "DNS:other-host.example"
server stranger stranger-ca "IP:127.0.0.1,DNS:localhost"

cp "$work/test-ca.pem" test-ca.pem
for name in server other-host stranger; do
  cp "$work/$name.pem" "$name.pem"
  openssl pkcs8 -topk8 -nocrypt -in "$work/$name.key" -out "$name.key"
done
